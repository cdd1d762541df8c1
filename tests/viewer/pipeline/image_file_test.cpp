// Reading BMP, TIFF and Targa files into the viewer's DIB: headers and colour tables, pixels
// padded, swapped, widened and flipped into bottom-up rows, the Windows 3.0 read path, and the
// headers that must be refused or cut before anything is allocated from them.
#include "image_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "image_headers.h"
#include "pipeline_support.h"
#include "pixel_conversions.h"
#include "platform/kernel.h"
#include "viewer_dib.h"
#include "viewer_state.h"

namespace pipeline_test {
namespace {

using qzk::read_image_header;
using qzk::viewer;

class ImageFile : public PipelineTest {};

// Rows of `row` bytes given top-down, as bottom-up rows padded to multiples of 4.
Bytes bottom_up_padded(const Bytes& top_down, uint32_t row, uint32_t height) {
    const uint32_t padded = (row + 3) / 4 * 4;
    Bytes out(size_t(padded) * height, 0);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(&out[size_t(height - 1 - y) * padded], &top_down[size_t(y) * row], row);
    return out;
}

// The header of `name` as read_image_header makes it from the library's description of a file
// that is then replaced by `replacement` (for headers the library's query already refuses).
HGLOBAL header_of_replaced_file(const std::string& original, const Bytes& replacement,
                                file_info* info) {
    EXPECT_EQ(jdll_QZFileQuery(original.c_str(), info), 0) << original;
    EXPECT_TRUE(fixtures::write_file(original, replacement));
    OFSTRUCT opened;
    HFILE file = OpenFile(original.c_str(), &opened, OF_READ);
    HGLOBAL dib = read_image_header(file, *info);
    _lclose(file);
    return dib;
}

TEST_F(ImageFile, Bmp24PixelsAreReadAsTheyStand) {
    const Bytes pixels = pattern(16 * 3, 1);  // 5 pixels: 15 bytes padded to 16
    bmp_layout layout;
    layout.width = 5;
    layout.height = 3;
    const loaded_image got = load_like_viewer(write("rgb.bmp", bmp_file(layout, {}, pixels)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biSize, 40u);
    EXPECT_EQ(got.header.biBitCount, 24);
    EXPECT_EQ(got.header.biClrUsed, 0u);
    EXPECT_EQ(got.header.biSizeImage, 48u);
    EXPECT_EQ(got.bytes, 48u);
    EXPECT_EQ(got.pixels, pixels);
    EXPECT_EQ(viewer.pixel_data_offset, 54u);
}

TEST_F(ImageFile, Bmp8WithoutColourCountReads256Colours) {
    const Bytes colours = pattern(1024, 2);
    const Bytes pixels = pattern(4 * 2, 3);  // 3 pixels padded to 4, 2 rows
    bmp_layout layout;
    layout.width = 3;
    layout.height = 2;
    layout.bits = 8;
    layout.clr_used = 0;
    const loaded_image got = load_like_viewer(write("map.bmp", bmp_file(layout, colours, pixels)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biBitCount, 8);
    EXPECT_EQ(got.header.biClrUsed, 256u);
    EXPECT_EQ(got.header.biClrImportant, 256u);
    EXPECT_EQ(got.colours, colours);
    EXPECT_EQ(got.pixels, pixels);
    EXPECT_EQ(viewer.pixel_data_offset, 14u + 40u + 1024u);
}

TEST_F(ImageFile, CoreHeaderBmp24BecomesAnInformationHeader) {
    const Bytes pixels = pattern(12 * 2, 4);  // 3 pixels: 9 bytes padded to 12
    bmp_layout layout;
    layout.width = 3;
    layout.height = 2;
    layout.core = true;
    layout.gap = 6;  // the pixels are found through the file header's offset
    const loaded_image got = load_like_viewer(write("core.bmp", bmp_file(layout, {}, pixels)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biSize, 40u);
    EXPECT_EQ(got.header.biWidth, 3);
    EXPECT_EQ(got.header.biHeight, 2);
    EXPECT_EQ(got.header.biPlanes, 1);
    EXPECT_EQ(got.header.biCompression, 0u);
    EXPECT_EQ(got.header.biClrUsed, 0u);
    EXPECT_EQ(got.header.biXPelsPerMeter, 0);
    EXPECT_EQ(got.pixels, pixels);
    EXPECT_EQ(viewer.pixel_data_offset, 14u + 12u + 6u);
}

// The information headers image editors write by default (108 and 124 bytes) are read like the
// 40-byte one, and rows stored from the top down (a negative height) are turned over into the
// DIB's bottom-up rows.
TEST_F(ImageFile, LaterHeadersAndTopDownBmpsAreRead) {
    const Bytes colours = pattern(1024, 20);
    const struct {
        const char* name;
        uint32_t header_size;
        uint16_t bits;
        bool top_down;
    } cases[] = {
        {"v5_24.bmp", 124, 24, false},
        {"v4_8.bmp", 108, 8, false},
        {"top_down_24.bmp", 40, 24, true},
        {"top_down_v5_8.bmp", 124, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t row = c.bits == 24 ? 16 : 8;  // 5 pixels, padded
        const Bytes stored = pattern(row * 3, 21);
        bmp_layout layout;
        layout.width = 5;
        layout.height = c.top_down ? -3 : 3;
        layout.bits = c.bits;
        layout.header_size = c.header_size;
        const Bytes table = c.bits == 8 ? colours : Bytes{};
        const loaded_image got = load_like_viewer(write(c.name, bmp_file(layout, table, stored)));
        ASSERT_EQ(got.outcome, load_outcome::loaded);
        EXPECT_EQ(got.header.biSize, 40u);
        EXPECT_EQ(got.header.biHeight, 3);
        EXPECT_EQ(got.header.biBitCount, c.bits);
        if (c.bits == 8) {
            EXPECT_EQ(got.colours, colours);
        }
        EXPECT_EQ(viewer.pixel_data_offset, 14u + c.header_size + table.size());
        Bytes expected = stored;
        for (uint32_t y = 0; c.top_down && y < 3; ++y)
            std::memcpy(&expected[y * row], &stored[(2 - y) * row], row);
        EXPECT_EQ(got.pixels, expected);
    }
}

TEST_F(ImageFile, LibraryQueryRefusesBmpsTheViewerDoesNotRead) {
    const struct {
        const char* name;
        uint16_t bits;
        bool core;
        size_t colours;
    } cases[] = {
        {"one_bit.bmp", 1, false, 8},
        {"four_bit.bmp", 4, false, 64},
        {"core_eight_bit.bmp", 8, true, 768},
    };
    for (const auto& c : cases) {
        bmp_layout layout;
        layout.width = 8;
        layout.height = 2;
        layout.bits = c.bits;
        layout.core = c.core;
        const std::string p =
            write(c.name, bmp_file(layout, pattern(c.colours, 5), pattern(16, 6)));
        file_info info{};
        EXPECT_EQ(jdll_QZFileQuery(p.c_str(), &info), -1) << c.name;
        EXPECT_NE(std::strstr(jdll_GetLastMessage(), "unsupported file format"), nullptr)
            << c.name << ": " << jdll_GetLastMessage();
        EXPECT_EQ(load_like_viewer(p).outcome, load_outcome::query_refused) << c.name;
    }
}

TEST_F(ImageFile, TiffRgbRowsArePaddedSwappedAndFlipped) {
    // 3 pixels of red, green and blue samples per row: 9 bytes become 12 in the DIB.
    const Bytes rgb = pattern(9 * 4, 7);
    const loaded_image got = load_like_viewer(write("rgb.tif", tiff_file(3, 4, 3, rgb)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biBitCount, 24);
    EXPECT_EQ(got.header.biSizeImage, 48u);
    EXPECT_EQ(got.bytes, 36u);
    Bytes bgr = rgb;
    for (size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
    EXPECT_EQ(got.pixels, bottom_up_padded(bgr, 9, 4));
}

TEST_F(ImageFile, TiffGreyGetsAGreyRampAndIsFlipped) {
    const Bytes grey = pattern(5 * 3, 8);
    const loaded_image got = load_like_viewer(write("grey.tif", tiff_file(5, 3, 1, grey)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biBitCount, 8);
    EXPECT_EQ(got.pixels, bottom_up_padded(grey, 5, 3));
    for (int i = 0; i < 256; ++i) {
        const Bytes entry(got.colours.begin() + 4 * i, got.colours.begin() + 4 * i + 4);
        ASSERT_EQ(entry, (Bytes{uint8_t(i), uint8_t(i), uint8_t(i), 0})) << i;
    }
}

TEST_F(ImageFile, Targa16IsWidenedExactlyAndFlippedByItsOrigin) {
    // Every 5-bit level of each channel, with bit 15 set in half of them.
    Bytes pixels;
    for (int v = 0; v < 32; ++v) {
        const uint16_t value =
            uint16_t(v | ((31 - v) << 5) | ((v * 7 % 32) << 10) | (v % 2 ? 0x8000 : 0));
        pixels.push_back(uint8_t(value));
        pixels.push_back(uint8_t(value >> 8));
    }
    const uint32_t width = 8, height = 4;  // 24 bytes a row, no padding needed
    Bytes widened;                         // the stored rows as 3-byte pixels
    for (size_t i = 0; i < pixels.size(); i += 2) {
        const uint16_t v = uint16_t(pixels[i] | (pixels[i + 1] << 8));
        widened.push_back(uint8_t((v & 0x1F) * 8));
        widened.push_back(uint8_t(((v >> 5) & 0x1F) * 8));
        widened.push_back(uint8_t(((v >> 10) & 0x1F) * 8));
    }
    const struct {
        const char* name;
        uint8_t descriptor;
        bool flipped;
    } cases[] = {
        {"bottom_left.tga", 0x00, false},
        {"top_left.tga", 0x20, true},
        {"top_right.tga", 0x30, true},
    };
    for (const auto& c : cases) {
        targa_layout layout;
        layout.width = width;
        layout.height = height;
        layout.depth = 16;
        layout.descriptor = c.descriptor;
        const loaded_image got =
            load_like_viewer(write(c.name, targa_file(layout, {9}, {}, pixels)));
        ASSERT_EQ(got.outcome, load_outcome::loaded) << c.name;
        EXPECT_EQ(got.header.biBitCount, 24) << c.name;
        EXPECT_EQ(got.header.biSizeImage, 96u) << c.name;
        EXPECT_EQ(got.bytes, 64u) << c.name;
        EXPECT_EQ(viewer.pixel_data_offset, 19u) << c.name;  // after the 1-byte id
        // Stored bottom-up (bottom left) the rows stand; stored top-down they are flipped.
        const Bytes expected = c.flipped ? bottom_up_padded(widened, 24, height) : widened;
        EXPECT_EQ(got.pixels, expected) << c.name;
    }
}

TEST_F(ImageFile, Targa24PaddedAndGreyTargaWithRamp) {
    targa_layout rgb;
    rgb.width = 3;
    rgb.height = 2;
    const Bytes bgr = pattern(18, 9);
    const loaded_image colour = load_like_viewer(write("rgb.tga", targa_file(rgb, {}, {}, bgr)));
    ASSERT_EQ(colour.outcome, load_outcome::loaded);
    // Bottom-up already: each 9-byte row padded to 12 in place.
    Bytes expected(24, 0);
    std::memcpy(&expected[0], &bgr[0], 9);
    std::memcpy(&expected[12], &bgr[9], 9);
    EXPECT_EQ(colour.pixels, expected);

    targa_layout grey;
    grey.image_type = 3;
    grey.depth = 8;
    grey.width = 6;
    grey.height = 2;
    grey.descriptor = 0x20;
    const Bytes levels = pattern(12, 10);
    const loaded_image g = load_like_viewer(write("grey.tga", targa_file(grey, {}, {}, levels)));
    ASSERT_EQ(g.outcome, load_outcome::loaded);
    EXPECT_EQ(g.pixels, bottom_up_padded(levels, 6, 2));
    EXPECT_EQ(g.colours[4 * 200], 200);
}

TEST_F(ImageFile, ColourCountsAbove256AreCutToTheTable) {
    // A grey Targa with a colour map of 300 entries of 24 bits: the ramp has 256 entries and
    // the pixels are found after the whole map.
    targa_layout grey;
    grey.image_type = 3;
    grey.depth = 8;
    grey.width = 4;
    grey.height = 2;
    grey.map_length = 300;
    grey.map_entry_bits = 24;
    const Bytes levels = pattern(8, 11);
    const loaded_image got =
        load_like_viewer(write("map300.tga", targa_file(grey, {}, pattern(900, 12), levels)));
    ASSERT_EQ(got.outcome, load_outcome::loaded);
    EXPECT_EQ(got.header.biClrUsed, 256u);
    EXPECT_EQ(viewer.pixel_data_offset, 18u + 900u);
    EXPECT_EQ(got.pixels, levels);  // bottom-left origin, rows of 4 bytes
    EXPECT_EQ(got.colours[4 * 255], 255);

    // A BMP claiming 300 colours: the library refuses it; the viewer's header reader cuts it.
    bmp_layout layout;
    layout.width = 4;
    layout.height = 1;
    layout.bits = 8;
    layout.clr_used = 256;
    const std::string p = write("claims.bmp", bmp_file(layout, pattern(1024, 13), pattern(4, 14)));
    layout.clr_used = 300;
    const Bytes claimed_colours = pattern(1200, 13);
    const Bytes claim = bmp_file(layout, claimed_colours, pattern(4, 14));
    file_info info{};
    HGLOBAL dib = header_of_replaced_file(p, claim, &info);
    ASSERT_NE(dib, 0);
    EXPECT_EQ(GlobalSize(dib), 40u + 1024u);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(header->biClrUsed, 256u);
    const Bytes table(qzk::dib_colour_area(header), qzk::dib_colour_area(header) + 1024);
    EXPECT_EQ(table, Bytes(claimed_colours.begin(), claimed_colours.begin() + 1024));
    GlobalUnlock(dib);
    GlobalFree(dib);
    file_info refused{};
    EXPECT_EQ(jdll_QZFileQuery(p.c_str(), &refused), -1);
}

TEST_F(ImageFile, HeadersThatCannotBeAreRefused) {
    bmp_layout good;
    good.width = 4;
    good.height = 2;
    const Bytes pixels = pattern(24, 15);
    struct Case {
        const char* name;
        Bytes file;
    };
    bmp_layout compressed = good;
    compressed.compression = 1;
    bmp_layout wide = good;
    wide.width = 70000;
    Bytes short_header = bmp_file(good, {}, pixels);
    short_header.resize(14 + 30);
    Bytes odd_header_size = bmp_file(good, {}, pixels);
    odd_header_size[14] = 64;  // neither 12 nor one of the information headers
    const Case cases[] = {
        {"compressed", bmp_file(compressed, {}, pixels)},
        {"wider than 65535", bmp_file(wide, {}, pixels)},
        {"header cut short", short_header},
        {"header of 64 bytes", odd_header_size},
    };
    for (const Case& c : cases) {
        const std::string p = write("refused.bmp", bmp_file(good, {}, pixels));
        file_info info{};
        HGLOBAL dib = header_of_replaced_file(p, c.file, &info);
        EXPECT_EQ(dib, 0) << c.name;
        if (dib) GlobalFree(dib);
    }
    // The library's own query refuses the compression before loading.
    const std::string rle = write("rle.bmp", bmp_file(compressed, {}, pixels));
    EXPECT_EQ(load_like_viewer(rle).outcome, load_outcome::query_refused);
}

TEST_F(ImageFile, TruncatedAndOversizedFilesGetNoPixelArea) {
    // Fewer pixel bytes than the header needs: no pixel area is allocated; read anyway, the
    // pixels come short.
    bmp_layout layout;
    layout.width = 20;
    layout.height = 10;
    const Bytes whole = bmp_file(layout, {}, pattern(60 * 10, 16));
    const std::string p = write("truncated.bmp", Bytes(whole.begin(), whole.end() - 100));
    EXPECT_EQ(load_like_viewer(p).outcome, load_outcome::no_room);
    file_info info{};
    ASSERT_EQ(jdll_QZFileQuery(p.c_str(), &info), 0);
    OFSTRUCT opened;
    HFILE file = OpenFile(p.c_str(), &opened, OF_READ);
    HGLOBAL dib = read_image_header(file, info);
    ASSERT_NE(dib, 0);
    HGLOBAL grown = GlobalReAlloc(dib, 40 + 1024 + 600, GMEM_MOVEABLE | GMEM_ZEROINIT);
    ASSERT_NE(grown, 0);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(grown));
    EXPECT_EQ(qzk::read_image_pixels(viewer.main_window, &file, header, info, 600), 500u);
    GlobalUnlock(grown);
    GlobalFree(grown);
    _lclose(file);

    // A legitimate header too large for memory: read, but no pixel area.
    layout.width = 60000;
    layout.height = 60000;
    const std::string huge = write("huge.bmp", bmp_file(layout, {}, pattern(64, 17)));
    EXPECT_EQ(load_like_viewer(huge).outcome, load_outcome::no_room);
}

TEST_F(ImageFile, Windows30ReadPathGivesTheSameBytes) {
    // 200 x 150 x 3 bytes: the pixel area crosses a 64 KB boundary of the block.
    bmp_layout layout;
    layout.width = 200;
    layout.height = 150;
    const Bytes pixels = pattern(600 * 150, 18);
    const std::string p = write("big.bmp", bmp_file(layout, {}, pixels));
    const loaded_image current = load_like_viewer(p);
    zivo_set_test_version(0x0003);
    const loaded_image windows30 = load_like_viewer(p);
    zivo_set_test_version(0);
    ASSERT_EQ(current.outcome, load_outcome::loaded);
    ASSERT_EQ(windows30.outcome, load_outcome::loaded);
    EXPECT_EQ(current.pixels, pixels);
    EXPECT_EQ(windows30.pixels, pixels);
    EXPECT_EQ(windows30.bytes, current.bytes);

    const struct {
        uint32_t offset, remaining, size;
    } reads[] = {
        {1064, 90000, 64472},   // up to the boundary
        {65536, 90000, 65472},  // from a boundary: at most 65472
        {65536 + 65472, 5000, 64},
        {100, 10, 10},
    };
    for (const auto& r : reads)
        EXPECT_EQ(qzk::windows30_read_size(r.offset, r.remaining), r.size) << r.offset;
}

}  // namespace
}  // namespace pipeline_test
