// The working-buffer sizes of an expansion (jdll_CalcExpandBuffers) and the strip-size rules.
#include "expansion/buffer_sizes.h"

#include <gtest/gtest.h>

namespace {

// Fills a control record from each table row, runs the size calculation and compares the returned
// status and both buffer sizes. The record keeps DestFile and FILE_JPEG throughout, yet rows are
// expected padded as in a DIB. A separate test calls the strip rule directly, where that padding
// depends on the file type.
struct size_case {
    const char* name;
    uint16_t width;
    int16_t bytes_per_pixel;
    uint16_t pixel_format;
    int16_t sampling;
    uint32_t source_length;
    uint32_t strip, input;
    int16_t status;
};

class CalcExpandBuffers : public ::testing::TestWithParam<size_case> {};

TEST_P(CalcExpandBuffers, SizesForADibDestination) {
    const size_case& c = GetParam();
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestFile;
    ctl.file_type = FILE_JPEG;
    ctl.width = c.width;
    ctl.bytes_per_pixel = c.bytes_per_pixel;
    ctl.pixel_format = c.pixel_format;
    ctl.sampling = c.sampling;
    EXPECT_EQ(jdll_CalcExpandBuffers(&ctl, c.source_length), c.status);
    EXPECT_EQ(ctl.strip_buf_size, c.strip);
    EXPECT_EQ(ctl.in_buf_size, c.input);
    EXPECT_EQ(ctl.dst_type, DestFile);  // restored
}

// The strip is the row's bytes rounded up to a multiple of 4, times 8 lines, or 16 for LR2: 101
// pixels of 3 bytes make 303, padded to 304, times 8 is 2432. The input size is the strip held
// between 2048 and 12288, then cut to a shorter non-zero source length, hence 1500. RAW_BLOCKS
// counts whole MCUs: width 100 in LR2 takes 7 of 768 bytes. Refused rows expect strip 0 but still
// input 2048.
INSTANTIATE_TEST_SUITE_P(
    Sizes, CalcExpandBuffers,
    ::testing::Values(
        size_case{"Colour1000", 1000, 3, JPG_24, SAMPLING_HR, 0, 24000, 12288, 0},
        size_case{"Grey100", 100, 1, JPG_8, SAMPLING_MR, 0, 800, 2048, 0},
        size_case{"Grey100ShortSource", 100, 1, JPG_8, SAMPLING_MR, 1500, 800, 1500, 0},
        size_case{"Colour5000Lr2", 5000, 3, BGR_888, SAMPLING_LR2, 0, 240000, 12288, 0},
        size_case{"PaddedRows", 101, 3, BGR_888, SAMPLING_HR, 0, 304 * 8, 2432, 0},
        size_case{"Rgb565DefaultsToTwo", 100, 0, RGB_565, SAMPLING_HR, 0, 1600, 2048, 0},
        size_case{"Mono8WithThreeBytes", 100, 3, MONO_8, SAMPLING_HR, 0, 0, 2048, 8},
        size_case{"Rgb888WithOneByte", 100, 1, RGB_888 | PIXEL_BOTTOM_UP, SAMPLING_HR, 0, 0, 2048,
                  8},
        size_case{"NoWidth", 0, 3, JPG_24, SAMPLING_HR, 0, 0, 2048, 8},
        size_case{"FourBytesPerPixel", 10, 4, JPG_24, SAMPLING_HR, 0, 0, 2048, 8},
        size_case{"RawBlocksMcuRow", 100, 3, RAW_BLOCKS, SAMPLING_LR2, 0, 768 * 7, 5376, 0},
        size_case{"RawBlocksHr", 100, 3, RAW_BLOCKS, SAMPLING_HR, 0, 384 * 13, 4992, 0},
        size_case{"RawBlocksTooWide", 3000, 3, RAW_BLOCKS, SAMPLING_LR1, 0, 0, 2048, 8},
        size_case{"WidestImage", 65535, 3, BGR_888, SAMPLING_LR2, 0, 196608u * 16, 12288, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StripSize, FileRowsAreNotPaddedUnlessBmpOrDib) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestFile;
    ctl.width = 101;
    ctl.bytes_per_pixel = 3;
    ctl.pixel_format = BGR_888;
    ctl.sampling = SAMPLING_HR;
    EXPECT_EQ(zj::strip_size(&ctl), 303u * 8);
    // Only the file type changes, and the same record's row grows from 303 to 304 bytes.
    ctl.file_type = FILE_BMP_24;
    EXPECT_EQ(zj::strip_size(&ctl), 304u * 8);
    EXPECT_EQ(ctl.status, 0);
}

}  // namespace
