// Strip output: rows laid out in contiguous and split strip buffers, and delivered to files
// (top-down and bottom-up), memory DIBs (bottom-up) and write functions (8-row groups). Each
// strip's rows are filled with their image row number, so every delivered row says where it
// came from.
#include "expansion/strip_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expand_fixtures.h"
#include "platform/kernel.h"

namespace {

struct delivery_case {
    const char* name;
    int16_t kind;       // DestFile, DestMemDib, DestFunction
    int16_t file_type;  // decides the row length and padding
    int16_t bytes_per_pixel;
    uint16_t width, height;
    int sampling;
    bool bottom_up;
    bool split;  // strip buffer given as a table of 8 blocks
};

const delivery_case cases[] = {
    // 10 rows to a 24-bit BMP: the second strip's 2 rows come first in the file.
    {"bmp24_ten_rows", DestFile, FILE_BMP_24, 3, 4, 10, SAMPLING_HR, true, false},
    // 99 pixels of 3 bytes: rows of 297 bytes padded to 300 with zeros.
    {"bmp24_width_99_padded", DestFile, FILE_BMP_24, 3, 99, 10, SAMPLING_HR, true, false},
    {"targa_top_down", DestFile, FILE_TARGA_RGB, 3, 7, 13, SAMPLING_MR, false, false},
    {"tiff_bottom_up_request", DestFile, FILE_TIFF_GREY, 1, 5, 9, SAMPLING_MR, true, false},
    {"sixteen_row_strips_to_file", DestFile, FILE_BMP_8, 1, 33, 17, SAMPLING_LR2, true, false},
    {"memdib_grey_width_100", DestMemDib, FILE_BMP_8, 1, 100, 11, SAMPLING_MR, true, false},
    {"memdib_colour_width_99", DestMemDib, FILE_BMP_24, 3, 99, 3, SAMPLING_LR1, true, false},
    {"function_ten_rows", DestFunction, FILE_JPEG, 3, 4, 10, SAMPLING_HR, false, false},
    {"function_sixteen_row_strips", DestFunction, FILE_JPEG, 3, 16, 17, SAMPLING_LR2, false, false},
    // 5000 pixels, 16-row strips: 240,000 bytes in eight 30,000-byte blocks.
    {"split_memdib_5000_wide", DestMemDib, FILE_BMP_24, 3, 5000, 20, SAMPLING_LR2, true, true},
    {"split_file_5000_wide", DestFile, FILE_BMP_24, 3, 5000, 9, SAMPLING_LR2, true, true},
    {"split_function_5000_wide", DestFunction, FILE_JPEG, 3, 5000, 17, SAMPLING_LR2, false, true},
    // Bottom-up rows are gathered before they are written: rows of 66,000 bytes are longer than
    // the gathering area, rows of 21,000 bytes fill it after three.
    {"split_file_rows_beyond_staging", DestFile, FILE_BMP_24, 3, 22000, 10, SAMPLING_HR, true,
     true},
    {"split_file_7000_wide", DestFile, FILE_BMP_24, 3, 7000, 21, SAMPLING_LR2, true, true},
};

uint8_t mark(uint32_t y) {
    return uint8_t(y * 7 + 1);
}

// What the write function received: for each call, the 8 rows it was handed.
std::vector<std::vector<uint8_t>> calls;
uint32_t call_row_length = 0;
bool call_split = false;

void record_rows(void* rows, jpeg_control*) {
    std::vector<uint8_t> got;
    for (int i = 0; i < 8; ++i) {
        const uint8_t* row = call_split ? static_cast<uint8_t**>(rows)[i]
                                        : static_cast<uint8_t*>(rows) + size_t(i) * call_row_length;
        got.insert(got.end(), row, row + call_row_length);
    }
    calls.push_back(got);
}

class strip_delivery : public ::testing::TestWithParam<delivery_case> {};

TEST_P(strip_delivery, every_row_lands_in_its_place) {
    const delivery_case& c = GetParam();
    jpeg_control ctl{};
    ctl.dst_type = c.kind;
    ctl.file_type = c.file_type;
    ctl.bytes_per_pixel = c.bytes_per_pixel;
    ctl.width = c.width;
    ctl.height = c.height;

    uint32_t pixel_row = c.file_type == FILE_BMP_24  ? 3u * c.width
                         : c.file_type == FILE_BMP_8 ? c.width
                                                     : uint32_t(c.width) * c.bytes_per_pixel;
    bool padded = c.file_type == FILE_BMP_24 || c.file_type == FILE_BMP_8;
    uint32_t stride = padded ? (pixel_row + 3) / 4 * 4 : pixel_row;
    int s = c.sampling == SAMPLING_LR2 ? 16 : 8;

    std::vector<uint8_t> strip;
    std::vector<uint8_t*> table(8);
    if (c.split) {
        ctl.strip_buf_size = stride * s;
        ASSERT_GE(ctl.strip_buf_size, JPEG_SPLIT_STRIP_SIZE);
        uint32_t block = (ctl.strip_buf_size + 7) / 8;
        strip.resize(size_t(block) * 8);
        for (int i = 0; i < 8; ++i) table[i] = strip.data() + size_t(i) * block;
        ctl.strip_buf = table.data();
    } else {
        ctl.strip_buf_size = stride * s;
        strip.resize(ctl.strip_buf_size);
        ctl.strip_buf = strip.data();
    }

    zj::strip_destination dest;
    dest.kind = c.kind;
    dest.output_format = c.bytes_per_pixel == 1 ? MONO_8 : BGR_888;
    dest.bottom_up = c.bottom_up;
    std::string file_name = expand_test::temp_dir() + "/" + c.name + ".out";
    std::vector<uint8_t> dib(size_t(stride) * c.height + 64, 0xAB);
    const uint32_t data_offset = 21;
    if (c.kind == DestFile) {
        dest.file = _lcreat(file_name.c_str(), 0);
        ASSERT_NE(dest.file, HFILE_ERROR);
        std::vector<uint8_t> header(data_offset, 0x5A);
        _lwrite(dest.file, header.data(), data_offset);
        dest.data_offset = data_offset;
    } else if (c.kind == DestMemDib) {
        dest.dib_pixels = dib.data();
    } else {
        dest.write = record_rows;
        calls.clear();
        call_row_length = stride;
        call_split = c.split;
    }

    zj::strip_layout layout;
    ASSERT_TRUE(zj::lay_out_strips(&ctl, dest, c.sampling, 0, &layout));
    EXPECT_EQ(layout.row_length, pixel_row);
    EXPECT_EQ(layout.padded_length, stride);
    EXPECT_EQ(layout.split, c.split);
    uint32_t counted = c.kind == DestFunction ? (c.height + 7u) / 8 * 8 : c.height;
    EXPECT_EQ(layout.strips, (counted + s - 1) / s);

    for (uint32_t k = 0; k < layout.strips; ++k) {
        zj::aim_strip_rows(dest, &layout, k);
        for (int i = 0; i < s; ++i) {
            // A colour memory DIB's rows are written in place; the rows beyond the image, and
            // every other destination's, in the strip buffer.
            bool in_dib = layout.row[i] >= dib.data() && layout.row[i] < dib.data() + dib.size();
            EXPECT_EQ(in_dib,
                      c.kind == DestMemDib && c.bytes_per_pixel == 3 && k * s + i < c.height)
                << k << "," << i;
        }
        for (int i = 0; i < s; ++i) {  // a decoded strip: pixels marked, stale padding
            std::memset(layout.row[i], mark(k * s + i), pixel_row);
            std::memset(layout.row[i] + pixel_row, 0xEE, stride - pixel_row);
        }
        zj::clear_row_padding(layout);
        int rows = s - (k + 1 == layout.strips ? layout.missing_rows : 0);
        ASSERT_EQ(zj::deliver_strip(&ctl, dest, layout, k, rows), 0);
    }

    auto check_row = [&](const uint8_t* row, uint32_t y) {
        for (uint32_t b = 0; b < pixel_row; ++b)
            if (row[b] != mark(y))
                return ::testing::AssertionFailure() << "row " << y << " byte " << b;
        for (uint32_t b = pixel_row; b < stride; ++b)
            if (row[b] != 0) return ::testing::AssertionFailure() << "padding of row " << y;
        return ::testing::AssertionSuccess();
    };
    if (c.kind == DestFile) {
        _lclose(dest.file);
        std::vector<uint8_t> bytes = expand_test::read_file(file_name);
        ASSERT_EQ(bytes.size(), data_offset + size_t(stride) * c.height);
        for (uint32_t y = 0; y < c.height; ++y) {
            uint32_t place = c.bottom_up ? c.height - 1 - y : y;
            EXPECT_TRUE(check_row(bytes.data() + data_offset + size_t(place) * stride, y));
        }
    } else if (c.kind == DestMemDib) {
        for (uint32_t y = 0; y < c.height; ++y)
            EXPECT_TRUE(check_row(dib.data() + size_t(c.height - 1 - y) * stride, y));
        EXPECT_EQ(dib[size_t(stride) * c.height], 0xAB) << "written past the last row";
    } else {
        // Whole 8-row groups: the rows beyond the image in the last group are delivered too.
        ASSERT_EQ(calls.size(), size_t((c.height + 7) / 8));
        for (size_t g = 0; g < calls.size(); ++g)
            for (uint32_t i = 0; i < 8; ++i)
                EXPECT_TRUE(check_row(calls[g].data() + size_t(i) * stride, uint32_t(g * 8 + i)));
    }
}

INSTANTIATE_TEST_SUITE_P(cases, strip_delivery, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(strip_layout, refuses_a_strip_buffer_too_small_for_the_rows) {
    std::vector<uint8_t> strip(2399);
    jpeg_control ctl{};
    ctl.dst_type = DestFile;
    ctl.file_type = FILE_BMP_24;
    ctl.bytes_per_pixel = 3;
    ctl.width = 99;  // 300-byte padded rows: 2,400 bytes per 8-row strip
    ctl.height = 8;
    ctl.strip_buf = strip.data();
    ctl.strip_buf_size = uint32_t(strip.size());
    zj::strip_destination dest;
    dest.kind = DestFile;
    dest.output_format = BGR_888;
    zj::strip_layout layout;
    EXPECT_FALSE(zj::lay_out_strips(&ctl, dest, SAMPLING_HR, 0, &layout));
    ctl.strip_buf_size = 2400;
    strip.resize(2400);
    ctl.strip_buf = strip.data();
    EXPECT_TRUE(zj::lay_out_strips(&ctl, dest, SAMPLING_HR, 0, &layout));
}

TEST(strip_output, raw_blocks_go_only_to_a_write_function) {
    std::vector<uint8_t> strip(384);
    jpeg_control ctl{};
    ctl.strip_buf = strip.data();
    ctl.strip_buf_size = 384;
    ctl.width = 8;
    ctl.height = 8;
    zj::strip_destination dest;
    dest.kind = DestMemDib;
    dest.output_format = RAW_BLOCKS;
    zj::strip_layout layout;
    ASSERT_TRUE(zj::lay_out_strips(&ctl, dest, SAMPLING_HR, 384, &layout));
    EXPECT_EQ(layout.missing_rows, 0);
    EXPECT_EQ(zj::deliver_strip(&ctl, dest, layout, 0, 8), JPEG_UNSUPPORTED);

    dest.kind = DestFunction;
    dest.write = record_rows;
    calls.clear();
    call_row_length = 48;
    call_split = false;
    ctl.status = 0;
    EXPECT_EQ(zj::deliver_strip(&ctl, dest, layout, 0, 8), 0);
    EXPECT_EQ(calls.size(), 1u);
}

}  // namespace
