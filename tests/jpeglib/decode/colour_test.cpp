// Colour conversion, upsampling, packing and placement into strip rows: described cases, and
// the product against the block-set reference on random blocks and every sampling and format.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "decode/colour_conversion.h"
#include "decode/cpu_features.h"
#include "decode/mcu_writer.h"
#include "decode/table_memory.h"
#include "decode/upsampling.h"
#include "reference_forms.h"
#include "zivojpeg.h"

namespace {

using namespace zj;
using namespace zj_test;

// Fixture for tests that need the decoder's conversion tables. They live in memory that is
// allocated, then locked, then filled, and table_base() is handed to the reference functions, so
// both sides work while the lock is held.
class Colour : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(allocate_tables());
        lock_tables();
        fill_decoder_tables();
        ASSERT_NE(table_base(), nullptr);
    }
    // Only the lock is given up here. The next test's SetUp calls allocate_tables again and
    // refills the tables.
    void TearDown() override { unlock_tables(); }

    // Reference conversion of one sample through set 0 of a scratch copy of the block sets.
    void reference_pixel(int16_t y, int16_t cb, int16_t cr, uint8_t rgb[3]) {
        // Four sets of six 64-sample blocks, all zero at first. In a set, blocks 0 to 2 are the Y,
        // Cb and Cr inputs and blocks 3 to 5 receive R, G and B.
        std::vector<int16_t> sets(4 * 6 * 64);
        set_block(sets.data(), 0, 0)[0] = y;
        set_block(sets.data(), 0, 1)[0] = cb;
        set_block(sets.data(), 0, 2)[0] = cr;
        reference_convert_set(sets.data(), 0, table_base());
        for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(set_block(sets.data(), 0, 3 + c)[0]);
    }
    void product_pixel(int16_t y, int16_t cb, int16_t cr, uint8_t rgb[3]) {
        // The initialisers set the first sample and zero the other 63. Only the first output pixel
        // is read back.
        int16_t ys[64] = {y}, cbs[64] = {cb}, crs[64] = {cr};
        uint8_t r[64], g[64], b[64];
        convert_block_to_rgb(ys, cbs, crs, r, g, b);
        rgb[0] = r[0];
        rgb[1] = g[0];
        rgb[2] = b[0];
    }
};

TEST_F(Colour, ConversionCases) {
    // The first row is the plain offset: luminance 0 becomes 0 + 128 = 128 in all three channels.
    // The rows with chroma 300 and -1000 expect the same colours as 255 and -256, which pins the
    // limits of the chroma range.
    struct {
        const char* name;
        int16_t y, cb, cr;
        uint8_t r, g, b;
    } cases[] = {
        {"grey centre", 0, 0, 0, 128, 128, 128},
        {"red clamped high", 127, 0, 255, 255, 73, 255},
        {"blue clamped low", -128, -256, 0, 0, 88, 0},
        {"chroma beyond the tables is limited to them", 127, 0, 300, 255, 73, 255},
        {"negative chroma beyond the tables", -128, -1000, 0, 0, 88, 0},
        {"white", 127, 0, 0, 255, 255, 255},
        {"black", -128, 0, 0, 0, 0, 0},
        {"16-bit sum wraps for a luminance no image holds", 20000, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t ref[3], out[3];
        reference_pixel(c.y, c.cb, c.cr, ref);
        product_pixel(c.y, c.cb, c.cr, out);
        // The fixed numbers are checked on the reference, and the product is then compared with
        // the reference, so a failure tells which of the two moved.
        EXPECT_EQ(ref[0], c.r);
        EXPECT_EQ(ref[1], c.g);
        EXPECT_EQ(ref[2], c.b);
        EXPECT_EQ(0, std::memcmp(ref, out, 3));
    }
}

TEST_F(Colour, ProductEqualsReferenceOnRandomBlocks) {
    std::mt19937 rng(9);  // 16 random bits per value
    std::vector<int16_t> sets(4 * 6 * 64);
    uint8_t r[64], g[64], b[64];
    for (int block = 0; block < 1100000; ++block) {
        // The three ranges alternate between all 16-bit values, -600 to 599 and -160 to 159, so
        // extreme inputs and values near the usual sample range both get many blocks.
        int range = block % 3 == 0 ? 32768 : block % 3 == 1 ? 600 : 160;
        int16_t* y = set_block(sets.data(), 0, 0);
        int16_t* cb = set_block(sets.data(), 0, 1);
        int16_t* cr = set_block(sets.data(), 0, 2);
        for (int i = 0; i < 64; ++i) {
            // Two 32-bit draws supply three 16-bit fields, one each for Y, Cb and Cr. The top 16
            // bits go unused.
            uint64_t bits = rng() | (uint64_t(rng()) << 32);
            // The remainder is unsigned, so it is cast to int before the range is subtracted;
            // otherwise the negative half would rely on wrapping. With range 600 the remainder 0
            // to 1199 becomes -600 to 599.
            y[i] = int16_t(int(uint16_t(bits) % uint32_t(2 * range)) - range);
            cb[i] = int16_t(int(uint16_t(bits >> 16) % uint32_t(2 * range)) - range);
            cr[i] = int16_t(int(uint16_t(bits >> 32) % uint32_t(2 * range)) - range);
        }
        // Both conversions read the same blocks inside `sets`. The reference writes its result to
        // blocks 3 to 5 and the product to separate byte arrays, so neither overwrites the other's
        // output.
        convert_block_to_rgb(y, cb, cr, r, g, b);
        reference_convert_set(sets.data(), 0, table_base());
        // The samples are folded into one flag, so there is one assertion per block rather than 64
        // in a loop of 1.1 million blocks.
        bool same = true;
        for (int i = 0; i < 64; ++i)
            same &= r[i] == set_block(sets.data(), 0, 3)[i] &&
                    g[i] == set_block(sets.data(), 0, 4)[i] &&
                    b[i] == set_block(sets.data(), 0, 5)[i];
        ASSERT_TRUE(same) << "block " << block;
        chroma_terms terms, portable_terms;
        compute_chroma_terms(cb, cr, terms);
        compute_chroma_terms_portable(cb, cr, portable_terms);
        // The terms are compared as raw bytes, so every form has to write every byte of
        // chroma_terms. A padding gap or a field left unset would make this fail at random.
        ASSERT_EQ(0, std::memcmp(&terms, &portable_terms, sizeof terms)) << "block " << block;
        // The AVX2 form is called directly here, without a dispatcher in between, so the processor
        // check must come first.
        if (cpu_has_avx2()) {
            chroma_terms wide_terms;
            compute_chroma_terms_avx2(cb, cr, wide_terms);
            ASSERT_EQ(0, std::memcmp(&wide_terms, &portable_terms, sizeof terms))
                << "AVX2, block " << block;
        }
        uint8_t r2[64], g2[64], b2[64];
        // Runs the portable second half on the terms from above, so splitting the work into terms
        // and pixels must give the same bytes as the one-call conversion.
        convert_with_terms_portable(y, terms, r2, g2, b2);
        ASSERT_EQ(0, std::memcmp(r, r2, 64));
        ASSERT_EQ(0, std::memcmp(g, g2, 64));
        ASSERT_EQ(0, std::memcmp(b, b2, 64));
    }
}

TEST(Upsampling, ReplicationMatchesTheBlockSets) {
    int16_t in[64];
    // Each sample holds its own index, so an output value names the source row and column it was
    // copied from.
    for (int i = 0; i < 64; ++i) in[i] = int16_t(i);
    // For code 19, block 3 at row 7, column 7 comes from the last source sample, 7 * 8 + 7 = 63.
    // For code 13 each source column is repeated four times: block 2 starts at source column 4, so
    // its column 5 shows column 5, and row 1 gives 1 * 8 + 5 = 13.
    struct {
        int code;
        int blocks;
        // Expected samples at (row, column) of block k: spot checks of the described formulas.
        int k, row, column, value;
    } cases[] = {
        {9, 1, 0, 5, 6, 5 * 8 + 6},  {8, 2, 0, 3, 7, 3 * 8 + 3},  {8, 2, 1, 3, 0, 3 * 8 + 4},
        {8, 2, 1, 7, 7, 7 * 8 + 7},  {13, 4, 2, 1, 5, 1 * 8 + 5}, {13, 4, 3, 0, 3, 6},
        {19, 4, 0, 7, 7, 3 * 8 + 3}, {19, 4, 1, 0, 0, 4},         {19, 4, 2, 1, 1, 4 * 8},
        {19, 4, 3, 7, 7, 7 * 8 + 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        int16_t out[64];
        upsample_chroma(in, c.code, c.k, out);
        EXPECT_EQ(out[8 * c.row + c.column], c.value) << "block " << c.k;
        // Whole blocks against the reference's sets.
        std::vector<int16_t> sets(4 * 6 * 64);
        std::memcpy(set_block(sets.data(), 0, 1), in, sizeof in);
        reference_upsample(sets.data(), c.code);
        // The reference spreads the chroma of set 0 over the sets, so block k of the product is
        // compared with the Cb block of set k.
        EXPECT_EQ(0, std::memcmp(out, set_block(sets.data(), c.k, 1), sizeof out));
        EXPECT_EQ(layout_for(c.code)->blocks, c.blocks);
    }
    // An unknown sampling code yields a null layout, which callers must test for before
    // dereferencing.
    EXPECT_EQ(layout_for(7), nullptr);
}

// A strip of 16 rows of `row_bytes`, filled with a sentinel so unwritten bytes show.
struct strip {
    // `rows` points into the storage of `bytes`, so `bytes` must not be resized, and a copied
    // strip would still point into the original.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t*> rows;
    // Each row has 16 spare bytes behind it that keep the sentinel, so a write just past the row's
    // end is caught when the buffers are compared.
    strip(size_t row_bytes) : bytes(16 * (row_bytes + 16), 0xA5), rows(16) {
        for (int i = 0; i < 16; ++i) rows[i] = bytes.data() + i * (row_bytes + 16);
    }
};

// Every form (portable, SSE2, AVX2) of every format and sampling against the block sets, at
// widths that end within a block, at a block's edge and at an MCU's edge. A form this
// processor cannot run falls back to one it can (and is said to be unchecked).
TEST_F(Colour, McuPlacementMatchesReferenceForEveryFormat) {
    std::mt19937 rng(3);
    const int formats[] = {RGB_565, RGB_555, RGB_888, JPG_24, BGR_888};
    const int codes[] = {9, 8, 13, 19};
    if (!cpu_has_avx2()) std::printf("this processor has no AVX2: its form is not checked here\n");
    for (vector_form form : {vector_form::portable, vector_form::sse2, vector_form::avx2})
        for (int format : formats)
            for (int code : codes)
                for (uint32_t width : {1u, 8u, 17u, 31u, 40u, 64u}) {
                    SCOPED_TRACE(testing::Message() << "form " << int(form) << " format " << format
                                                    << " sampling " << code << " width " << width);
                    const mcu_layout& layout = *layout_for(code);
                    int bpp = output_bytes_per_pixel(format);
                    strip product(width * bpp), reference(width * bpp);
                    // Rounds up to cover a partial last MCU: width 17 with 16-pixel MCUs gives (17
                    // + 15) / 16 = 2.
                    uint32_t mcus = (width + layout.width - 1) / layout.width;
                    for (uint32_t m = 0; m < mcus; ++m) {
                        mcu_samples mcu;
                        std::vector<int16_t> sets(4 * 6 * 64);
                        // All four luminance blocks are filled even when the sampling uses fewer.
                        // Luminance spans -200 to 199 and chroma -300 to 299, wide enough for the
                        // results to need clamping.
                        for (int k = 0; k < 4; ++k)
                            for (int i = 0; i < 64; ++i)
                                mcu.y[k][i] = int16_t(int(rng() % 400) - 200);
                        for (int i = 0; i < 64; ++i) {
                            mcu.cb[i] = int16_t(int(rng() % 600) - 300);
                            mcu.cr[i] = int16_t(int(rng() % 600) - 300);
                        }
                        // Luminance block k belongs to set k, while the chroma goes into set 0
                        // alone, from where the reference upsamples it.
                        for (int k = 0; k < 4; ++k)
                            std::memcpy(set_block(sets.data(), k, 0), mcu.y[k], 128);
                        std::memcpy(set_block(sets.data(), 0, 1), mcu.cb, 128);
                        std::memcpy(set_block(sets.data(), 0, 2), mcu.cr, 128);
                        uint32_t x = m * layout.width;
                        write_colour_mcu_in(form, mcu, code, format, {product.rows.data(), width},
                                            x);
                        // The reference takes the row length and position in bytes, the product
                        // takes them in pixels, hence the factor bpp here.
                        reference_write_mcu(sets.data(), code, format, reference.rows.data(),
                                            width * bpp, x * bpp, table_base());
                    }
                    // Compares the whole buffers including spare bytes and untouched rows, so
                    // writing too much fails as well as writing wrong pixels.
                    ASSERT_EQ(product.bytes, reference.bytes);
                }
}

// Width 17 with 16-pixel MCUs: the second MCU writes only its first pixel.
TEST_F(Colour, SecondMcuOfWidth17WritesOnePixel) {
    strip s(17 * 3);
    mcu_samples mcu{};
    write_colour_mcu(mcu, 8, RGB_888, {s.rows.data(), 17}, 0);
    write_colour_mcu(mcu, 8, RGB_888, {s.rows.data(), 17}, 16);
    for (int row = 0; row < 16; ++row) {
        const uint8_t* p = s.rows[row];
        // With sampling code 8 an MCU is 8 rows high, so rows 8 to 15 keep the sentinel. In the
        // rows above, zero samples give 128 for 51 bytes, and the 16 spare bytes stay untouched.
        int written = row < 8 ? 17 * 3 : 0;
        for (int i = 0; i < 17 * 3 + 16; ++i)
            ASSERT_EQ(p[i], i < written ? 128 : 0xA5) << "row " << row << " byte " << i;
    }
}

TEST(GreyPixels, ByteRule) {
    // The byte is the sample plus 128, limited to 0 to 255: -1 gives 127 and 128 gives 255. The
    // rows at 32767 and -32768 require the sum to saturate instead of wrapping at 16 bits.
    struct {
        int16_t y;
        uint8_t byte;
    } cases[] = {{200, 255}, {-200, 0},  {-1, 127}, {0, 128},     {127, 255},
                 {-128, 0},  {128, 255}, {-129, 0}, {32767, 255}, {-32768, 0}};
    strip s(8);
    for (const auto& c : cases) {
        int16_t block[64];
        for (auto& v : block) v = c.y;
        write_grey_block(block, {s.rows.data(), 8}, 0);
        EXPECT_EQ(s.rows[7][7], c.byte) << c.y;
        std::vector<uint8_t> ref(16);
        uint8_t* rows[8];
        // All eight rows share one buffer. That works because every sample of the block is equal,
        // so each row writes the same bytes.
        for (auto& r : rows) r = ref.data();
        reference_write_grey(block, rows, 8, 0);
        EXPECT_EQ(ref[7], c.byte) << c.y;
    }
}

TEST(GreyPixels, ClippedAtTheRowLength) {
    std::mt19937 rng(4);
    for (uint32_t width : {1u, 7u, 8u, 9u, 20u}) {
        strip product(width), reference(width);
        // The last block may stick out past the row: at width 9 the block at x = 8 may store one
        // pixel per row, and the spare bytes behind it must remain unchanged.
        for (uint32_t x = 0; x < width; x += 8) {
            int16_t block[64];
            for (auto& v : block) v = int16_t(int(rng() % 600) - 300);
            write_grey_block(block, {product.rows.data(), width}, x);
            reference_write_grey(block, reference.rows.data(), width, x);
        }
        EXPECT_EQ(product.bytes, reference.bytes) << width;
    }
}

}  // namespace
