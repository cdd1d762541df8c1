// Compact JPEG files: the header rebuilt from the templates in the working buffer, the
// tables-only file ZIVOJPEG.DAT written beside the file, the quality factors' tables, and a
// directory that cannot take the tables-only file. The fixture toolkit lays out the same
// templates independently; its bytes are the oracle.
#include "compact_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "decode/quant_tables.h"
#include "fixtures.h"
#include "formats/header_templates.h"
#include "formats/jpeg_header_parser.h"
#include "formats/jpeg_header_writer.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

using fixtures::Bytes;
using fixtures::CompactParams;

struct scratch_dir {
    std::string path = fixtures::make_temp_dir("compact");
    ~scratch_dir() {
        // A test may have made the directory read-only, and its entries could then not be removed,
        // so write permission comes back first.
        chmod(path.c_str(), 0755);
        fixtures::remove_temp_dir(path);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
    std::string write(const std::string& name, const Bytes& data) const {
        // The temporary stream closes at the end of this statement, so the data has left its
        // buffer before the name is handed to a reader.
        std::ofstream(file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return file(name);
    }
};

// A file that is missing or cannot be opened gives an empty result, so callers check the size
// before they index into it.
Bytes read_all(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What one parse left behind. The status starts at -1, which is not the success value 0, and head
// is a copy that later parses cannot change.
struct parsed {
    int16_t status = -1;
    bool ok() const { return status == 0; }
    file_info info{};
    jpeg_control ctl{};
    zj::jpeg_header header;
    Bytes head;  // the working buffer's valid bytes after the parse
};

// Parses a compact file through a caller's buffer large enough for the whole rebuilt stream.
parsed parse_compact(const std::string& path) {
    zj::init_guard();
    // One static buffer serves all parses, so the in_buf pointer in a returned result stays valid
    // but shows the bytes of the latest parse. Filling it with 0xEE first keeps a head left by an
    // earlier parse from passing for the new one.
    static std::vector<uint8_t> buffer(65535);
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    parsed p;
    p.ctl.src_type = SourceFile;
    // The control block borrows the characters of the caller's string, so ctl.src in the result
    // must not be used after that string is gone.
    p.ctl.src = const_cast<char*>(path.c_str());
    p.ctl.in_buf = buffer.data();
    p.ctl.in_buf_size = uint32_t(buffer.size());
    zj::message_clear();
    zj::source_reader reader;
    p.status = zj::parse_jpeg_header(reader, &p.ctl, path.c_str(), 0, zj::quant_tables, &p.header,
                                     &p.info);
    p.head.assign(buffer.begin(), buffer.end());
    return p;
}

// Gives the fixture the comment text the library itself puts into its templates; without it the
// byte comparison with the rebuilt stream would fail in the COM segment. Two components take the
// colour text, as three do.
CompactParams with_library_comment(CompactParams p) {
    p.comment = p.components == 1 ? zj::grey_comment_text : zj::colour_comment_text;
    return p;
}

// Reads a big-endian 16-bit field of a marker segment, for example 0x00 0x94 as 148. The result is
// signed, so values from 0x8000 up come out negative.
int16_t be16(const uint8_t* at) {
    return int16_t((at[0] << 8) | at[1]);
}

// One compact file and what its rebuilt head must hold. The restart interval is counted in MCUs
// and covers one MCU row: width 100 with sampling byte 0x41 has MCUs 32 pixels wide, and 100 / 32
// rounded up gives 4. It is 0 for a file without restarts.
struct compact_case {
    const char* name;
    int width, height;
    CompactParams params;
    int restart_interval;   // in the rebuilt DRI
    uint8_t sampling_byte;  // component 1 in the rebuilt SOF0
    size_t tables_size;     // ZIVOJPEG.DAT
};

// Both quality factors default to 0, which leaves the base quantisation tables as they are.
CompactParams params(uint16_t components, uint16_t sampling, bool restart, int16_t yq = 0,
                     int16_t cq = 0) {
    CompactParams p;
    p.components = components;
    p.sampling = sampling;
    p.restart = restart;
    p.luma_quality = yq;
    p.chroma_quality = cq;
    return p;
}

class CompactFile : public ::testing::TestWithParam<compact_case> {};

// The rebuilt stream in the working buffer is byte for byte the ordinary stream the compact file
// stands for, and the tables-only file beside it is the abbreviated stream of its tables.
TEST_P(CompactFile, RebuildsTheHeadAndWritesTheTablesOnlyFile) {
    const compact_case& c = GetParam();
    scratch_dir dir;
    CompactParams p = with_library_comment(c.params);
    // A file with two components is still made from a three-component picture, and the checks
    // below expect it to be reported as three-component 24-bit colour.
    fixtures::Image picture = fixtures::photo(c.width, c.height, p.components == 1 ? 1 : 3, 5);
    fixtures::CompactFile made = fixtures::make_compact(picture, p);
    std::string path = dir.write("picture.cmp", made.file);

    parsed r = parse_compact(path);
    ASSERT_EQ(r.status, 0) << zj::message_text();
    EXPECT_EQ(r.ctl.image_kind, STREAM_COMPACT);
    EXPECT_EQ(r.info.image_kind, uint32_t(STREAM_COMPACT));
    // The coded data of a compact file starts right after its 16-byte header.
    EXPECT_EQ(r.info.data_offset, 16u);
    EXPECT_EQ(r.info.width, uint32_t(c.width));
    EXPECT_EQ(r.info.height, uint32_t(c.height));
    EXPECT_EQ(r.info.components, p.components == 1 ? 1u : 3u);
    EXPECT_EQ(r.info.pixel_type, p.components == 1 ? JPG_8 : JPG_24);
    EXPECT_EQ(r.header.restart_interval, c.restart_interval);
    EXPECT_EQ(r.status, JPEG_OK);

    // The rebuilt head takes the place of the 16-byte compact header, so the equivalent stream is
    // longer than the file by 480 - 16 = 464 bytes for grey and 763 - 16 = 747 for colour.
    size_t head_size = p.components == 1 ? 480 : 763;
    ASSERT_EQ(made.equivalent.size(), head_size + made.file.size() - 16);
    // Compares as many bytes as the equivalent stream has, so the rest of the buffer does not
    // matter. That stream must fit into the 65535 bytes of head, which is why the pictures are
    // small.
    EXPECT_TRUE(std::equal(made.equivalent.begin(), made.equivalent.end(), r.head.begin()))
        << "the rebuilt stream differs from the equivalent ordinary stream";

    // The parse patches these shared templates in place, so they now hold this file's values. In
    // DRI the interval follows the marker and the length, at byte 4; in SOF0 the sampling byte of
    // the first component is byte 11, after its identifier.
    const uint8_t* tmpl = p.components == 1 ? zj::grey_header_template : zj::colour_header_template;
    const zj::template_segment* seg =
        p.components == 1 ? zj::grey_template_segments : zj::colour_template_segments;
    EXPECT_EQ(be16(tmpl + seg[zj::seg_dri].offset + 4), c.restart_interval);
    EXPECT_EQ(tmpl[seg[zj::seg_sof0].offset + 11], c.sampling_byte);

    Bytes tables = read_all(dir.file("ZIVOJPEG.DAT"));
    EXPECT_EQ(tables.size(), c.tables_size);
    EXPECT_EQ(tables, fixtures::compact_tables_only(p, c.width, c.height));
}

// The name of each case becomes part of the test's name, so it must be unique and made of letters
// and digits. The intervals follow from the widths: 640 / 8 = 80 for grey, 24 / 8 = 3 for 0x11,
// and 50 / 16 rounded up to 4 for 0x21.
INSTANTIATE_TEST_SUITE_P(
    Files, CompactFile,
    ::testing::Values(compact_case{"Grey640Restarts", 640, 24,
                                   params(1, fixtures::kCompactMR, true), 80, 0x11, 435},
                      compact_case{"GreyNoRestarts", 40, 8,
                                   params(1, fixtures::kCompactHR, false, 4, 9), 0, 0x11, 435},
                      compact_case{"ColourLr1Width100Restarts", 100, 16,
                                   params(3, fixtures::kCompactLR1, true), 4, 0x41, 708},
                      compact_case{"ColourHr", 24, 16,
                                   params(3, fixtures::kCompactHR, true, -8, 20), 3, 0x11, 708},
                      compact_case{"ColourMr3", 50, 10,
                                   params(3, fixtures::kCompactMR3, true, 2, 2), 4, 0x21, 708},
                      compact_case{"TwoComponentsAsColour", 48, 16,
                                   params(2, fixtures::kCompactMR, false), 0, 0x21, 708}),
    [](const auto& info) { return std::string(info.param.name); });

// The two texts share their first 38 characters and differ in what follows. The second half checks
// that the grey text reaches the tables-only file, although these parameters do not pass through
// with_library_comment.
TEST(CompactFileComment, NoticeThenWhatTheTablesAreFor) {
    const std::string grey = zj::grey_comment_text, colour = zj::colour_comment_text;
    const std::string mono = " - Abbrev. format tables:Monochrome";
    ASSERT_EQ(grey.size(), 38 + mono.size());
    EXPECT_EQ(grey.substr(38), mono);
    EXPECT_EQ(colour.substr(0, 38), grey.substr(0, 38));
    EXPECT_NE(grey.find("Zivo JPEG"), std::string::npos);
    EXPECT_EQ(colour.substr(38), " - Abbrev. format tables:Color");

    scratch_dir dir;
    fixtures::CompactFile made = fixtures::make_compact(fixtures::gradient(640, 8, 1),
                                                        params(1, fixtures::kCompactHR, true));
    parse_compact(dir.write("g.cmp", made.file));
    Bytes tables = read_all(dir.file("ZIVOJPEG.DAT"));
    // Stops here on a missing or short file, since the checks below index up to byte 434.
    ASSERT_EQ(tables.size(), 435u);
    // SOI, COM of 148 bytes, DQT with one table, DHT with two tables, EOI.
    const uint8_t expected_markers[][2] = {{0xFF, 0xD8}, {0xFF, 0xFE}, {0xFF, 0xDB}, {0xFF, 0xC4}};
    // Each segment takes its length field plus two marker bytes: COM ends at 2 + 150 = 152, DQT at
    // 152 + 69 = 221 and DHT at 221 + 212 = 433, where EOI begins.
    const size_t at[] = {0, 2, 152, 221};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(0, std::memcmp(&tables[at[i]], expected_markers[i], 2));
    EXPECT_EQ(be16(&tables[4]), 148);
    // Reads the comment as a C string, so it must be ended by a zero byte inside its segment; the
    // bytes after that zero are not compared.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tables[6])), grey);
    EXPECT_EQ(be16(&tables[154]), 67);
    EXPECT_EQ(be16(&tables[223]), 210);
    EXPECT_EQ(tables[433], 0xFF);
    EXPECT_EQ(tables[434], 0xD9);
}

// The quality factors scale K.1 and K.2 into the template's DQT tables (zig-zag order).
TEST(CompactFileQuality, DqtTablesFollowTheFactors) {
    struct {
        const char* name;
        int16_t y, c;
    } cases[] = {{"base tables", 0, 0},
                 {"finest", -8, -8},
                 {"coarse, low 8 bits", 20, 20},
                 {"mixed", 3, 100},
                 {"clamped", -30, 400}};
    scratch_dir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh block for each case, because the writer changes data_offset.
        file_info info{};
        info.components = 3;
        info.width = 16;
        info.height = 8;
        info.sampling = SAMPLING_MR;
        info.y_quality = c.y;
        info.c_quality = c.c;
        ASSERT_EQ(zj::write_jpeg_header(dir.file("ZIVOJPEG.DAT").c_str(), nullptr, &info), 0);
        // After a successful write data_offset holds the size of the colour tables-only file, 708
        // bytes.
        EXPECT_EQ(info.data_offset, 708u);
        const uint8_t* dqt =
            zj::colour_header_template + zj::colour_template_segments[zj::seg_dqt].offset;
        // The segment starts with marker and length, four bytes, then holds two tables of one
        // identifier byte and 64 values each: identifiers at 4 and 69, values from 5 and 70.
        ASSERT_EQ(dqt[4], 0x00);
        ASSERT_EQ(dqt[69], 0x01);
        fixtures::QuantTable luma = fixtures::zivo_scaled(fixtures::annex_k_luma_quant(), c.y);
        fixtures::QuantTable chroma = fixtures::zivo_scaled(fixtures::annex_k_chroma_quant(), c.c);
        for (int k = 0; k < 64; ++k) {
            // k is the zig-zag position in the segment, while the fixture's table is in row order,
            // so kZigzag translates between them.
            EXPECT_EQ(dqt[5 + k], luma.values[fixtures::kZigzag[k]]) << "luma " << k;
            EXPECT_EQ(dqt[70 + k], chroma.values[fixtures::kZigzag[k]]) << "chroma " << k;
        }
    }
    // Spot values: K.1 starts 16, 11; K.2's 99 at factor 20 is 346, whose low 8 bits are 90.
    const uint8_t* dqt =
        zj::colour_header_template + zj::colour_template_segments[zj::seg_dqt].offset;
    // The loop's last case left the templates scaled by -30 and 400. The values below come out
    // right only if the writer starts again from the base tables and not from what the templates
    // hold.
    file_info info{};
    info.components = 3;
    info.y_quality = -8;
    info.c_quality = 20;
    zj::write_jpeg_header(dir.file("ZIVOJPEG.DAT").c_str(), nullptr, &info);
    EXPECT_EQ(dqt[5], 1);  // (16 + 8) / 16
    EXPECT_EQ(dqt[6], 1);  // (11 + 8) / 16
    EXPECT_EQ(dqt[70 + 63], 90);
    // A factor f above -8 scales an entry by (f + 8) / 8 with the fraction dropped: 17 * 28 / 8 is
    // 59.5 and gives 59. At -8 that would be zero, so (entry + 8) / 16 is used there.
    EXPECT_EQ(dqt[70], 17 * 28 / 8);
}

// A directory that cannot take ZIVOJPEG.DAT: the parse still succeeds with a head rebuilt from
// this file's own compact header, not from the values the templates held before.
TEST(CompactFileUnwritableDirectory, ParseSucceedsWithThisFilesHeader) {
    // Fills the shared templates with another picture's size, sampling and quality, so that a head
    // rebuilt from stale values would differ from the expected stream.
    scratch_dir earlier_dir;
    fixtures::CompactFile earlier = fixtures::make_compact(
        fixtures::photo(200, 40, 3, 1), params(3, fixtures::kCompactMR, true, 30, 30));
    ASSERT_EQ(parse_compact(earlier_dir.write("e.cmp", earlier.file)).status, 0);

    struct {
        const char* name;
        bool read_only;  // else ZIVOJPEG.DAT is taken by a directory
    } cases[] = {{"read-only directory", true}, {"name taken by a directory", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        CompactParams p = with_library_comment(params(3, fixtures::kCompactLR1, true, -4, 6));
        fixtures::CompactFile made = fixtures::make_compact(fixtures::photo(64, 16, 3, 2), p);
        std::string path = dir.write("p.cmp", made.file);
        if (c.read_only) {
            // The picture is already written by now, as the directory takes no new files after
            // this.
            chmod(dir.path.c_str(), 0555);
            if (access(dir.path.c_str(), W_OK) == 0) {
                // Running with privileges that ignore the mode: nothing to show here.
                chmod(dir.path.c_str(), 0755);
                continue;
            }
        } else {
            // A directory cannot be opened for writing whatever the privileges, so this case also
            // runs where the read-only one is skipped.
            std::filesystem::create_directory(dir.file("ZIVOJPEG.DAT"));
        }
        unsigned open_before = zivo_open_file_count();
        parsed r = parse_compact(path);
        ASSERT_EQ(r.status, 0) << zj::message_text();
        // The failed attempt to write the tables must not leave a file counted as open.
        EXPECT_EQ(zivo_open_file_count(), open_before);
        EXPECT_EQ(r.ctl.image_kind, STREAM_COMPACT);
        EXPECT_EQ(r.info.width, 64u);
        EXPECT_EQ(r.info.height, 16u);
        EXPECT_EQ(r.info.sampling, uint32_t(SAMPLING_LR1));
        EXPECT_EQ(r.status, JPEG_OK);
        EXPECT_TRUE(std::equal(made.equivalent.begin(), made.equivalent.end(), r.head.begin()));
        if (c.read_only)
            EXPECT_FALSE(std::filesystem::exists(dir.file("ZIVOJPEG.DAT")));
        else
            EXPECT_TRUE(std::filesystem::is_directory(dir.file("ZIVOJPEG.DAT")));
    }
}

// The writer alone: a file it cannot create gives status 7 and the message, and the
// templates are completed all the same.
TEST(HeaderWriter, UncreatableFileStillCompletesTheTemplates) {
    scratch_dir dir;
    std::filesystem::create_directory(dir.file("ZIVOJPEG.DAT"));
    file_info info{};
    info.components = 1;
    info.width = 320;
    info.height = 7;
    // One MCU row between restarts; at width 320 the grey template must then say 320 / 8 = 40 MCUs
    // in its DRI.
    info.restart_interval = 1;
    info.data_offset = 16;
    zj::message_clear();
    std::string path = dir.file("ZIVOJPEG.DAT");
    EXPECT_EQ(zj::write_jpeg_header(path.c_str(), nullptr, &info), JPEG_FILE_ACCESS);
    EXPECT_EQ(std::string(zj::message_text()),
              "  abort - unable to open JPEG output file: " + path + "\n");
    // The offset set above stays, unlike after a successful write, where it becomes the size of
    // the file written.
    EXPECT_EQ(info.data_offset, 16u);
    const uint8_t* sof = zj::grey_header_template + zj::grey_template_segments[zj::seg_sof0].offset;
    EXPECT_EQ(be16(sof + 5), 7);
    EXPECT_EQ(be16(sof + 7), 320);
    EXPECT_EQ(be16(zj::grey_header_template + zj::grey_template_segments[zj::seg_dri].offset + 4),
              40);
    EXPECT_EQ(0, std::memcmp(zj::header_prefix, zj::built_in_header_prefix, 20));
}

}  // namespace

namespace {

// The pixels of a DIB the library made, freed afterwards.
Bytes dib_pixels(HGLOBAL h) {
    // Takes over the handle and frees it, so the caller must not use it again; a null handle gives
    // an empty result. The pixels follow the header and a palette of four bytes per entry: a
    // 40-byte header with 256 colours puts them at 40 + 1024 = 1064.
    Bytes out;
    if (!h) return out;
    auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(h));
    const uint8_t* at =
        reinterpret_cast<const uint8_t*>(header) + header->biSize + 4 * header->biClrUsed;
    out.assign(at, at + header->biSizeImage);
    GlobalUnlock(h);
    GlobalFree(h);
    return out;
}

// A compact file expands to the same pixels as the ordinary JPEG stream it stands for.
TEST(CompactFileExpansion, SamePixelsAsTheEquivalentStream) {
    struct {
        const char* name;
        int width, height;
        CompactParams params;
    } cases[] = {
        {"grey with restarts", 70, 20, params(1, fixtures::kCompactHR, true, 2, 0)},
        {"colour 2x1", 45, 19, params(3, fixtures::kCompactMR, false, -8, 4)},
        {"colour 4x1 with restarts", 100, 12, params(3, fixtures::kCompactLR1, true, 10, 30)},
        {"two components", 33, 17, params(2, fixtures::kCompactHR, true)},
    };
    // Both files hold the same coded data, so a difference in the pixels comes from the head or
    // from how the compact file is read. Sizes such as 45 by 19 do not fill the last MCU, which
    // brings the picture's edges into the comparison.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        CompactParams p = with_library_comment(c.params);
        fixtures::CompactFile made = fixtures::make_compact(
            fixtures::photo(c.width, c.height, p.components == 1 ? 1 : 3, 9), p);
        std::string compact = dir.write("p.cmp", made.file);
        std::string ordinary = dir.write("p.jpg", made.equivalent);
        Bytes from_compact = dib_pixels(JDLL_EXPNFILETODIB(compact.c_str(), 0));
        Bytes from_ordinary = dib_pixels(JDLL_EXPNFILETODIB(ordinary.c_str(), 0));
        // Without this check two failed expansions would both give no pixels and count as equal.
        ASSERT_FALSE(from_ordinary.empty()) << jdll_GetLastMessage();
        EXPECT_EQ(from_compact, from_ordinary);
    }
}

}  // namespace
