// Buffer sizing for a DIB destination, the library's own working buffers, and the empty DIBs
// that JDLL_ALLOCRGBDIB makes.
#include "interface/working_buffers.h"

#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "state/static_input_buffer.h"
#include "zivojpeg.h"

namespace {

// One sizing request and the results it must give. A source_length of 0 sets no cap on the input
// buffer, while a short source does: 1500 gives an input buffer of 1500, below the 2048 it would
// otherwise get.
struct sizing_case {
    const char* name;
    uint16_t width;
    int16_t bytes_per_pixel;
    int16_t sampling;
    uint16_t pixel_format;
    uint32_t source_length;
    uint32_t strip_size, input_size;
    int16_t status;
};

// A strip holds 8 rows, each padded to a multiple of 4 bytes: 99 pixels of 3 bytes are 297, padded
// to 300, so 2400. SAMPLING_LR2 doubles that to 16 rows, so 5000 pixels give 15000 * 16 = 240000.
// The input size follows the strip size, held between 2048 and 12288: 800 gives 2048, 2400 stays,
// 24000 gives 12288. A refused format leaves the strip at 0 but still reports 2048 for input.
const sizing_case sizing_cases[] = {
    {"colour_1000x800", 1000, 3, SAMPLING_HR, 0, 0, 24000, 12288, 0},
    {"grey_100", 100, 1, SAMPLING_MR, 0, 0, 800, 2048, 0},
    {"grey_100_short_source", 100, 1, SAMPLING_MR, 0, 1500, 800, 1500, 0},
    {"colour_5000_sampling_19", 5000, 3, SAMPLING_LR2, 0, 0, 240000, 12288, 0},
    {"odd_width_padded", 99, 3, SAMPLING_HR, BGR_888, 0, 2400, 2400, 0},
    {"rgb565_two_bytes", 101, 0, SAMPLING_MR, RGB_565, 0, 1632, 2048, 0},
    // Rows of 32,765 bytes and more are computed without wrapping.
    {"row_of_36000_bytes", 12000, 3, SAMPLING_MR, 0, 0, 288000, 12288, 0},
    {"grey_format_for_colour", 100, 3, SAMPLING_HR, MONO_8, 0, 0, 2048, JPEG_UNSUPPORTED},
    {"raw_blocks_mcu_row", 100, 3, SAMPLING_LR2, RAW_BLOCKS, 0, 768 * 7, 5376, 0},
    {"raw_blocks_too_wide", 1400, 3, SAMPLING_HR, RAW_BLOCKS, 0, 0, 2048, JPEG_UNSUPPORTED},
};

class buffer_sizing : public ::testing::TestWithParam<sizing_case> {};

// The status is checked both as the return value and in the control block, since callers may read
// either.
TEST_P(buffer_sizing, strip_and_input_sizes_for_a_dib) {
    const sizing_case& c = GetParam();
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestFile;
    ctl.width = c.width;
    ctl.height = 800;
    ctl.bytes_per_pixel = c.bytes_per_pixel;
    ctl.sampling = c.sampling;
    ctl.pixel_format = c.pixel_format;
    ctl.file_type = FILE_JPEG;
    EXPECT_EQ(jdll_CalcExpandBuffers(&ctl, c.source_length), c.status);
    EXPECT_EQ(ctl.status, c.status);
    EXPECT_EQ(ctl.strip_buf_size, c.strip_size);
    EXPECT_EQ(ctl.in_buf_size, c.input_size);
    EXPECT_EQ(ctl.dst_type, DestFile) << "the destination kind is restored";
}

// Test names may hold just letters, digits and underscores, so the name of a new case must keep to
// these and be unique.
INSTANTIATE_TEST_SUITE_P(cases, buffer_sizing, ::testing::ValuesIn(sizing_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The strip pointer changes meaning with the size. Up to 65530 bytes it points at the samples
// themselves; above that it points at a table of eight pointers, and code that treats it as
// samples would overwrite the table.
TEST(working_buffers, one_block_up_to_65530_bytes_then_eight) {
    ASSERT_TRUE(zj::allocate_working_buffers(12288, 65530));
    EXPECT_EQ(zj::work.strip_blocks, 1);
    EXPECT_EQ(zj::work.strip, zj::work.strip_block[0]);
    EXPECT_EQ(zj::work.strip_total, 65530u);
    EXPECT_EQ(zj::work.input_size, 12288u);
    EXPECT_NE(zj::work.input, nullptr);

    // Asks again without freeing, so the second call has to replace the first set of buffers.
    // 240000 bytes split into 8 blocks of 30000.
    ASSERT_TRUE(zj::allocate_working_buffers(12288, 240000));
    EXPECT_EQ(zj::work.strip_blocks, 8);
    EXPECT_EQ(zj::work.strip, static_cast<void*>(zj::work.strip_table));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(zj::work.strip_block_size[i], 30000u);
        EXPECT_EQ(zj::work.strip_table[i], zj::work.strip_block[i]);
        EXPECT_EQ(GlobalSize(zj::work.strip_handle[i]), 30000u);
    }
    EXPECT_EQ(zj::work.strip_total, 240000u);
    // The handle is copied before the free so that the block itself can be queried afterwards.
    HGLOBAL first = zj::work.strip_handle[0];
    zj::free_working_buffers();
    EXPECT_EQ(zj::work.strip, nullptr);
    EXPECT_EQ(zj::work.strip_total, 0u);
    EXPECT_EQ(GlobalSize(first), 0u) << "the blocks are freed";
}

TEST(working_buffers, failures_leave_nothing_allocated) {
    EXPECT_FALSE(zj::allocate_working_buffers(0, 0));

    ASSERT_TRUE(zj::allocate_working_buffers(2048, 800));
    // Both handles are saved because the next call replaces the ones held in work.
    HGLOBAL earlier_strip = zj::work.strip_handle[0];
    HGLOBAL earlier_input = zj::work.input_handle;
    zivo_fail_next_allocations(1);  // the first strip block of the next allocation
    // 100000 is above 65530, so this request takes the split path and fails on the first of its
    // eight blocks.
    EXPECT_FALSE(zj::allocate_working_buffers(2048, 100000));
    // Clears the failure count, which would otherwise carry over into later allocations and tests.
    zivo_fail_next_allocations(0);
    EXPECT_EQ(GlobalSize(earlier_strip), 0u) << "the previous buffers are freed first";
    EXPECT_EQ(GlobalSize(earlier_input), 0u);
    EXPECT_EQ(zj::work.strip_blocks, 0);
    EXPECT_EQ(zj::work.strip, nullptr);
    EXPECT_EQ(zj::work.input, nullptr);
}

// A failed input block is not an error: the call still succeeds, but with the static buffer's size
// instead of the 2048 asked for. The zero handle marks that there is no global block to free.
TEST(working_buffers, static_input_buffer_when_the_input_block_fails) {
    zivo_fail_next_allocations(1);  // with no strip, the only allocation is the input block
    ASSERT_TRUE(zj::allocate_working_buffers(2048, 0));
    zivo_fail_next_allocations(0);
    EXPECT_EQ(zj::work.input, zj::static_input_buffer);
    EXPECT_EQ(zj::work.input_size, uint32_t(JPEG_STATIC_BUFFER_SIZE));
    EXPECT_EQ(zj::work.input_handle, 0);
    zj::free_working_buffers();
    EXPECT_EQ(zj::work.input, nullptr);
}

// One request for an empty DIB. When made is false the call must return 0 and the remaining
// expectations are not looked at.
struct dib_case {
    const char* name;
    uint32_t width, height;
    uint16_t bit_count;
    uint32_t colours;
    bool made;
    uint32_t block_size, colours_used;
};

// The block size is 40 bytes of header, 4 per colour and the padded rows. For 17x2 at 24 bits a
// row is 51 bytes, padded to 52, so 40 + 104 = 144. For 5x3 with 16 colours it is 40 + 64 + 3 * 8
// = 128.
const dib_case dib_cases[] = {
    {"colour_17x2", 17, 2, 24, 0, true, 144, 0},
    {"grey_default_256_colours", 3, 2, 8, 0, true, 40 + 1024 + 8, 256},
    {"grey_colours_capped_at_256", 4, 1, 8, 1000, true, 40 + 1024 + 4, 256},
    {"grey_16_colours", 5, 3, 8, 16, true, 40 + 64 + 24, 16},
    {"bit_count_16_refused", 17, 2, 16, 0, false, 0, 0},
    {"bit_count_1_refused", 17, 2, 1, 2, false, 0, 0},
};

class alloc_rgb_dib : public ::testing::TestWithParam<dib_case> {};

TEST_P(alloc_rgb_dib, header_colour_table_and_size) {
    const dib_case& c = GetParam();
    HGLOBAL dib = JDLL_ALLOCRGBDIB(c.width, c.height, c.bit_count, c.colours);
    if (!c.made) {
        EXPECT_EQ(dib, 0);
        return;
    }
    ASSERT_NE(dib, 0);
    EXPECT_EQ(GlobalSize(dib), c.block_size);
    EXPECT_EQ(GlobalFlags(dib) & GMEM_LOCKCOUNT, 0u) << "returned unlocked";
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    EXPECT_EQ(h->biSize, 40u);
    EXPECT_EQ(h->biWidth, LONG(c.width));
    EXPECT_EQ(h->biHeight, LONG(c.height));
    EXPECT_EQ(h->biPlanes, 1);
    EXPECT_EQ(h->biBitCount, c.bit_count);
    EXPECT_EQ(h->biCompression, 0u);
    // Rounds the row up to whole 32-bit words: 3 pixels of 8 bits are 24 bits, and (24 + 31) >> 5
    // is 1 word, or 4 bytes.
    uint32_t row = ((c.width * c.bit_count + 31) >> 5) << 2;
    EXPECT_EQ(h->biSizeImage, row * c.height);
    EXPECT_EQ(h->biClrUsed, c.colours_used);
    EXPECT_EQ(h->biClrImportant, c.colours_used);
    auto* table = reinterpret_cast<const RGBQUAD*>(h + 1);
    for (uint32_t i = 0; i < c.colours_used; ++i) {
        BYTE expect = c.colours_used == 256 ? BYTE(i) : 0;  // the grey ramp only at 256
        EXPECT_EQ(table[i].rgbBlue, expect);
        EXPECT_EQ(table[i].rgbGreen, expect);
        EXPECT_EQ(table[i].rgbRed, expect);
        EXPECT_EQ(table[i].rgbReserved, 0);
    }
    // The pixels start right after the colour table, or right after the header for 24 bits, where
    // the table has no entries.
    const uint8_t* pixels = reinterpret_cast<const uint8_t*>(table + c.colours_used);
    for (uint32_t i = 0; i < h->biSizeImage; ++i) ASSERT_EQ(pixels[i], 0);
    GlobalUnlock(dib);
    EXPECT_EQ(GlobalFree(dib), 0);
}

INSTANTIATE_TEST_SUITE_P(cases, alloc_rgb_dib, ::testing::ValuesIn(dib_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(alloc_rgb_dib_failures, no_memory_gives_0) {
    zivo_fail_next_allocations(1);
    EXPECT_EQ(JDLL_ALLOCRGBDIB(17, 2, 24, 0), 0);
    zivo_fail_next_allocations(0);
}

}  // namespace
