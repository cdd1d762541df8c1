// Image files as other programs write them, through the library's public queries: BMP files with
// the 108- and 124-byte information headers (ImageMagick's and GIMP's default) and with rows
// stored from the top down are described like the others; TIFF files whose samples are not 8
// bits (16-bit samples, 1-bit samples by the absent BitsPerSample) or that carry an alpha sample
// are refused instead of being described as 8-bit grey or RGB.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "format_fixtures.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

bool magick(const std::string& arguments) {
    return std::system(("convert " + arguments + " 2>/dev/null").c_str()) == 0;
}

struct described {
    int16_t status = -1;
    jpeg_control ctl{};
    int16_t file_query = -1;
    file_info info{};
    int first_byte = -1;  // at the pixels JDLL_SEEKFILEPIXELS finds
};

described describe(const std::string& path) {
    described d;
    d.ctl.src_type = SourceFile;
    d.ctl.src = const_cast<char*>(path.c_str());
    d.status = jpeg_dll_query(&d.ctl);
    d.file_query = jdll_QZFileQuery(path.c_str(), &d.info);
    HFILE file = JDLL_SEEKFILEPIXELS(path.c_str());
    if (file != HFILE_ERROR && file != 0) {
        uint8_t byte;
        if (_lread(file, &byte, 1) == 1) d.first_byte = byte;
        _lclose(file);
    }
    return d;
}

// A 24-bit BMP of 3 x 2 pixels with an information header of `header_size` bytes; the stored
// rows begin with `first` (bottom-up, or top-down for a negative height).
bytes bmp_with_header(uint32_t header_size, int32_t height, uint8_t first) {
    bytes b = bmp_file(3, height, 24, 0, 0, 2 * 12);
    b.insert(b.begin() + 54, header_size - 40, 0);
    put32le(b, 14, header_size);
    put32le(b, 10, 14 + header_size);
    put32le(b, 2, uint32_t(b.size()));
    b[14 + header_size] = first;
    return b;
}

TEST(ForeignFiles, LaterAndTopDownBmpHeadersAreDescribed) {
    TempDir dir;
    struct row {
        const char* name;
        bytes file;
        uint16_t row_order;  // 0 bottom-up, 2 top-down
    } rows[] = {
        {"v4.bmp", bmp_with_header(108, 2, 0x11), 0},
        {"v5.bmp", bmp_with_header(124, 2, 0x22), 0},
        {"top_down.bmp", bmp_with_header(40, -2, 0x33), 2},
        {"top_down_v5.bmp", bmp_with_header(124, -2, 0x44), 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = dir.file(r.name);
        write_file(path, r.file);
        described d = describe(path);
        ASSERT_EQ(d.status, JPEG_OK) << jdll_GetLastMessage();
        EXPECT_EQ(d.ctl.file_type, FILE_BMP_24);
        EXPECT_EQ(d.ctl.pixel_format, BGR_888 | (r.row_order == 0 ? PIXEL_BOTTOM_UP : 0));
        EXPECT_EQ(d.ctl.width, 3);
        EXPECT_EQ(d.ctl.height, 2);
        ASSERT_EQ(d.file_query, 0);
        EXPECT_EQ(d.info.row_order, r.row_order);
        EXPECT_EQ(d.info.height, 2u);
        EXPECT_EQ(d.info.data_offset, 14u + get32le(r.file, 14));
        EXPECT_EQ(d.first_byte, r.file[d.info.data_offset]);
    }
}

// What ImageMagick writes by default: a 124-byte header for colour, 108 bytes for grey.
TEST(ForeignFiles, ImageMagickBmpsAreDescribed) {
    TempDir dir;
    std::string colour = dir.file("colour.bmp"), grey = dir.file("grey.bmp");
    if (!magick("-size 9x4 gradient:red-blue " + colour) ||
        !magick("-size 9x4 gradient:black-white -colorspace gray " + grey))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    for (const std::string& path : {colour, grey}) {
        SCOPED_TRACE(path);
        bytes file = read_file(path);
        ASSERT_GT(file.size(), 18u);
        EXPECT_GT(get32le(file, 14), 40u);
        described d = describe(path);
        ASSERT_EQ(d.status, JPEG_OK) << jdll_GetLastMessage();
        EXPECT_EQ(d.ctl.width, 9);
        EXPECT_EQ(d.ctl.height, 4);
        EXPECT_EQ(d.info.data_offset, get32le(file, 10));
    }
}

TEST(ForeignFiles, TiffSamplesOtherThan8BitsAndAlphaAreRefused) {
    TempDir dir;
    // A bilevel image: no BitsPerSample entry, so 1 bit per sample.
    tiff_builder bilevel;
    bilevel.add(256, tiff_short, 1, 8).add(257, tiff_short, 1, 2).add(259, tiff_short, 1, 1);
    bilevel.add(262, tiff_short, 1, 0).add(273, tiff_long, 1, 0).add(277, tiff_short, 1, 1);
    bilevel.entries[4].value = bilevel.block(bytes(2, 0x5A));
    std::string one_bit = dir.file("bilevel.tif");
    write_file(one_bit, bilevel.build());
    described d = describe(one_bit);
    EXPECT_NE(d.status, JPEG_OK);
    EXPECT_EQ(d.file_query, -1);

    std::string sixteen = dir.file("sixteen.tif"), alpha = dir.file("alpha.tif"),
                grey16 = dir.file("grey16.tif"), eight = dir.file("eight.tif");
    if (!magick("-size 7x5 gradient:red-blue -depth 16 " + sixteen) ||
        !magick("-size 7x5 gradient:red-blue -alpha on -depth 8 " + alpha) ||
        !magick("-size 7x5 gradient:black-white -colorspace gray -depth 16 " + grey16) ||
        !magick("-size 7x5 gradient:red-blue -depth 8 " + eight))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    for (const std::string& path : {sixteen, alpha, grey16}) {
        SCOPED_TRACE(path);
        described r = describe(path);
        EXPECT_NE(r.status, JPEG_OK);
        EXPECT_EQ(r.file_query, -1);
    }
    described ok = describe(eight);
    EXPECT_EQ(ok.status, JPEG_OK) << jdll_GetLastMessage();
    EXPECT_EQ(ok.ctl.file_type, FILE_TIFF_RGB);
    EXPECT_EQ(ok.ctl.pixel_format & 0xFF, RGB_888);
}

}  // namespace
