// Streams as other encoders write them, which are legal JPEG and were once decoded with wrong
// pixels and status 0 or refused: an abbreviated image whose tables came in a stream of tables
// alone, a third quantisation table for Cr, table pairs chosen by the scan header, fill bytes
// before markers, and frames stored as RGB (refused). Only the library's public entries are
// used; djpeg is the oracle.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

using fixtures::Bytes;
using fixtures::EncoderSettings;
using fixtures::Image;
using fixtures::Piece;

struct scratch {
    std::string dir = fixtures::make_temp_dir("foreign");
    int count = 0;
    ~scratch() { fixtures::remove_temp_dir(dir); }
    std::string write(const Bytes& stream) {
        std::string path = dir + "/s" + std::to_string(count++) + ".jpg";
        EXPECT_TRUE(fixtures::write_file(path, stream));
        return path;
    }
};

// The pixels of a JPEG file expanded into a new DIB, top-down, or nothing when it fails.
std::optional<Image> expand(const std::string& path, int components) {
    HGLOBAL dib = JDLL_EXPNFILETODIB(path.c_str(), components == 1 ? 256 : 0);
    if (!dib) return std::nullopt;
    auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
    Image image = fixtures::blank_image(header->biWidth, header->biHeight, components);
    const uint8_t* rows =
        reinterpret_cast<const uint8_t*>(header) + header->biSize + 4 * header->biClrUsed;
    const size_t stride = (size_t(header->biWidth) * components + 3) / 4 * 4;
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = rows + size_t(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < components; ++c)  // DIB pixels are blue, green, red
                image.at(x, y, c) = row[x * components + (components - 1 - c)];
    }
    GlobalUnlock(dib);
    GlobalFree(dib);
    return image;
}

Image djpeg_of(const Bytes& stream) {
    fixtures::DjpegResult r = fixtures::djpeg(stream);
    EXPECT_TRUE(r.clean()) << r.messages;
    return r.image.value_or(Image{});
}

// The library's query of a file: its status.
int16_t query(const std::string& path) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    return jpeg_dll_query(&ctl);
}

// An expansion of a file to a memory DIB with buffers of its own; its status and content.
struct expanded {
    int16_t status;
    int16_t content;
};
expanded expand_with_buffers(const std::string& path) {
    std::vector<uint8_t> input(JPEG_STATIC_BUFFER_SIZE), strip(65530), dib(1 << 20);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    header->biSize = 40;
    header->biClrUsed = 256;
    header->biSizeImage = uint32_t(dib.size() - 40 - 1024);
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(path.c_str());
    ctl.dst = header;
    ctl.in_buf = input.data();
    ctl.in_buf_size = uint32_t(input.size());
    ctl.strip_buf = strip.data();
    ctl.strip_buf_size = uint32_t(strip.size());
    int16_t status = jpeg_dll_expand(&ctl);
    return {status, ctl.content};
}

EncoderSettings colour_settings(int quality) {
    EncoderSettings s = fixtures::baseline_settings(3);
    fixtures::set_quality(s, quality);
    return s;
}

// ---- Tables from a stream of tables alone ---------------------------------------------------

// An abbreviated image (B.5) is decoded with the tables a tables-only stream loaded before it,
// its quantisation tables as well as its Huffman tables, whether that stream was queried or
// expanded.
TEST(ForeignStreams, AbbreviatedImageUsesTheTablesOfATablesOnlyStream) {
    scratch dir;
    const Image picture = fixtures::photo(48, 32, 3, 11);
    const EncoderSettings settings = colour_settings(60);
    const fixtures::Encoded encoded = fixtures::encode(picture, settings);
    const Bytes full = fixtures::assemble(encoded, fixtures::default_layout(encoded));
    const std::string tables = dir.write(fixtures::tables_only_stream(settings));
    const std::string abbreviated = dir.write(
        fixtures::assemble(encoded, {Piece::kSoi, Piece::kSof, Piece::kScans, Piece::kEoi}));
    // Another image with tables of its own comes first, so that nothing is left over.
    const std::string other = dir.write(fixtures::make_jpeg(picture, colour_settings(95)));

    std::optional<Image> expected = expand(dir.write(full), 3);
    ASSERT_TRUE(expected);
    EXPECT_GE(fixtures::psnr(*expected, djpeg_of(full)), 40);
    struct loader {
        const char* name;
        bool by_query;
    } loaders[] = {{"query", true}, {"expansion", false}};
    for (const loader& l : loaders) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(expand(other, 3));
        if (l.by_query) {
            EXPECT_EQ(query(tables), JPEG_OK);
        } else {
            expanded e = expand_with_buffers(tables);
            EXPECT_EQ(e.status, JPEG_OK);
            EXPECT_EQ(e.content, CONTENT_TABLES_ONLY);
        }
        std::optional<Image> got = expand(abbreviated, 3);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->pixels, expected->pixels);
    }
}

// ---- Quantisation and Huffman tables named per component --------------------------------------

struct table_case {
    const char* name;
    EncoderSettings settings;
    std::vector<Piece> layout;  // empty: the default layout
};

std::vector<table_case> table_cases() {
    std::vector<table_case> cases;
    // Cr has a table of its own, much finer than Cb's: dequantised with Cb's, Cr would be
    // wildly wrong.
    EncoderSettings third = colour_settings(20);
    third.quant[2] = fixtures::flat_quant(2);
    third.components[2].quant = 2;
    cases.push_back({"third_quant_table_for_cr", third, {}});
    cases.push_back(
        {"one_dqt_segment_per_table",
         third,
         {Piece::kSoi, Piece::kDqtEach, Piece::kSof, Piece::kDht, Piece::kScans, Piece::kEoi}});
    // Every component codes with the first table pair.
    EncoderSettings shared = colour_settings(75);
    for (auto& c : shared.components) c.dc_table = c.ac_table = 0;
    cases.push_back({"all_components_use_table_pair_0", shared, {}});
    // Luminance with the second pair, chrominance with the first.
    EncoderSettings swapped = colour_settings(75);
    swapped.components[0].dc_table = swapped.components[0].ac_table = 1;
    for (int i : {1, 2}) swapped.components[i].dc_table = swapped.components[i].ac_table = 0;
    cases.push_back({"swapped_table_pairs", swapped, {}});
    // Grey with the second pair.
    EncoderSettings grey = fixtures::baseline_settings(1);
    grey.components[0].dc_table = grey.components[0].ac_table = 1;
    grey.components[0].quant = 3;
    grey.quant[3] = fixtures::quality_scaled(fixtures::annex_k_luma_quant(), 40);
    cases.push_back({"grey_with_table_pair_1_and_quant_table_3", grey, {}});
    return cases;
}

void PrintTo(const table_case& c, std::ostream* out) {
    *out << c.name;
}

class NamedTables : public ::testing::TestWithParam<table_case> {};

TEST_P(NamedTables, EachComponentIsDecodedWithTheTablesItNames) {
    const table_case& c = GetParam();
    scratch dir;
    const int components = int(c.settings.components.size());
    const Image picture = fixtures::photo(40, 24, components, 5);
    const fixtures::Encoded encoded = fixtures::encode(picture, c.settings);
    const Bytes stream = fixtures::assemble(
        encoded, c.layout.empty() ? fixtures::default_layout(encoded) : c.layout);
    std::optional<Image> got = expand(dir.write(stream), components);
    ASSERT_TRUE(got);
    EXPECT_GE(fixtures::psnr(*got, djpeg_of(stream)), 40);
}

INSTANTIATE_TEST_SUITE_P(ForeignStreams, NamedTables, ::testing::ValuesIn(table_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A scan that names different DC and AC table pairs for one component cannot be decoded by the
// block decoder, which takes both codes of a block from one pair: refused, not decoded wrong.
TEST(ForeignStreams, ScanWithMixedTablePairsIsRefused) {
    scratch dir;
    EncoderSettings mixed = colour_settings(75);
    mixed.components[1].dc_table = 1;
    mixed.components[1].ac_table = 0;
    const std::string path = dir.write(fixtures::make_jpeg(fixtures::photo(16, 16, 3, 2), mixed));
    EXPECT_EQ(query(path), JPEG_UNSUPPORTED);
    EXPECT_FALSE(expand(path, 3));
}

// ---- Fill bytes ------------------------------------------------------------------------------

// Any marker may be preceded by 0xFF fill bytes (B.1.1.2): the stream decodes as it does without
// them.
TEST(ForeignStreams, FillBytesBeforeMarkersAreSkipped) {
    scratch dir;
    const Image picture = fixtures::photo(40, 24, 3, 7);
    const fixtures::Encoded encoded = fixtures::encode(picture, colour_settings(80));
    const Bytes plain = fixtures::assemble(encoded, fixtures::default_layout(encoded));
    const Piece one = fixtures::raw_piece(fixtures::fill_bytes(1));
    const Piece some = fixtures::raw_piece(fixtures::fill_bytes(5));
    const Bytes filled = fixtures::assemble(
        encoded, {Piece::kSoi, some, Piece::kJfif, one, Piece::kDqt, some, Piece::kSof, one,
                  Piece::kDht, some, Piece::kScans, Piece::kEoi});
    std::optional<Image> expected = expand(dir.write(plain), 3);
    std::optional<Image> got = expand(dir.write(filled), 3);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(got) << jdll_GetLastMessage();
    EXPECT_EQ(got->pixels, expected->pixels);
    EXPECT_GE(fixtures::psnr(*got, djpeg_of(filled)), 40);
}

// ---- Frames stored as RGB -----------------------------------------------------------------------

Bytes adobe_segment(uint8_t transform) {
    Bytes payload = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, transform};
    return fixtures::app_segment(14, payload);
}

// A colour frame whose components are R, G and B as they are (an Adobe segment with transform
// 0, or the component identifiers 'R', 'G', 'B') is refused with status 8 by the query and the
// expansion; shown as YCbCr it would have wrong colours. An Adobe segment with transform 1, or a
// JFIF marker, says YCbCr whatever the identifiers.
TEST(ForeignStreams, FramesStoredAsRgbAreRefused) {
    scratch dir;
    const Image picture = fixtures::photo(24, 16, 3, 3);
    EncoderSettings rgb = fixtures::baseline_settings(3, {1, 1});
    rgb.ycbcr = false;
    EncoderSettings rgb_ids = rgb;
    const uint8_t ids[3] = {'R', 'G', 'B'};
    for (int i = 0; i < 3; ++i) rgb_ids.components[i].id = ids[i];
    EncoderSettings ycc_ids = fixtures::baseline_settings(3, {1, 1});
    for (int i = 0; i < 3; ++i) ycc_ids.components[i].id = ids[i];

    auto stream = [&](const EncoderSettings& s, const Bytes& adobe) {
        const fixtures::Encoded e = fixtures::encode(picture, s);
        std::vector<Piece> layout = {Piece::kSoi};
        if (!adobe.empty()) layout.push_back(fixtures::raw_piece(adobe));
        for (Piece::Kind k : {Piece::kDqt, Piece::kSof, Piece::kDht, Piece::kScans, Piece::kEoi})
            layout.push_back(k);
        return fixtures::assemble(e, layout);
    };
    const Bytes refused[] = {stream(rgb, adobe_segment(0)), stream(rgb_ids, {})};
    for (const Bytes& s : refused) {
        const std::string path = dir.write(s);
        EXPECT_EQ(query(path), JPEG_UNSUPPORTED);
        const std::string out = path + ".bmp";
        EXPECT_EQ(JDLL_EXPNFILETOFILE(path.c_str(), out.c_str()), 0u);
        EXPECT_FALSE(fixtures::read_file(out)) << "no output is left";
    }
    // YCbCr: an Adobe segment with transform 1, or a JFIF marker, whatever the identifiers.
    const fixtures::Encoded jfif = fixtures::encode(picture, ycc_ids);
    const Bytes ycc[] = {stream(ycc_ids, adobe_segment(1)),
                         fixtures::assemble(jfif, fixtures::default_layout(jfif))};
    for (const Bytes& s : ycc) {
        std::optional<Image> got = expand(dir.write(s), 3);
        ASSERT_TRUE(got) << jdll_GetLastMessage();
        EXPECT_GE(fixtures::psnr(*got, djpeg_of(s)), 40);
    }
}

}  // namespace
