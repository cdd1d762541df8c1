// Whole images through the decoding stages, driven as the scan loop drives them: strips of MCUs,
// the restart count and check, an input buffer refilled by moving its unread tail. The product's
// stages must give the reference stages' bytes exactly, and stay close to djpeg's decoding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "decode/bit_reader.h"
#include "decode/block_decoder.h"
#include "decode/huffman.h"
#include "decode/inverse_dct.h"
#include "decode/mcu_writer.h"
#include "decode/restart_check.h"
#include "decode/table_memory.h"
#include "decode/upsampling.h"
#include "fixtures.h"
#include "interface/initialisation.h"
#include "reference_forms.h"
#include "state/library_state.h"
#include "zivojpeg.h"

namespace {

using namespace zj;
using namespace zj_test;

// The 16 counts come first and the values follow, the layout of a JPEG DHT segment, so a caller
// gets the number of values as size() - 16.
std::vector<uint8_t> dht_bytes(const fixtures::HuffmanTable& t) {
    std::vector<uint8_t> out(t.counts.begin(), t.counts.end());
    out.insert(out.end(), t.values.begin(), t.values.end());
    return out;
}

// v is tested before h, so 2x2 gives 19 and never reaches the 8 of 2x1. 4x1 gives 13, 1x1 gives 9,
// and 0 marks a grey image, which both decoders test with !code.
int sampling_code(const fixtures::EncoderSettings& s) {
    if (s.components.size() == 1) return 0;
    int h = s.components[0].h, v = s.components[0].v;
    return v == 2 ? 19 : h == 4 ? 13 : h == 2 ? 8 : 9;
}

// Loads the image's tables the way the header parser does: class 0 for Y, class 1 for chroma.
void install_tables(const fixtures::Encoded& e, int16_t luma[64], int16_t chroma[64]) {
    const auto& s = e.settings;
    // One pass for grey, two for colour. Component 1 supplies the tables for both chroma
    // components; the third component's own settings are not looked at.
    for (int cls = 0; cls < int(std::min<size_t>(2, s.components.size())); ++cls) {
        const auto& c = s.components[size_t(cls)];
        auto dc = dht_bytes(s.dc[size_t(c.dc_table)]);
        auto ac = dht_bytes(s.ac[size_t(c.ac_table)]);
        derive_dc_table(dc.data(), int(dc.size() - 16), cls);
        derive_ac_table(ac.data(), int(ac.size() - 16), cls);
        int16_t* q = cls ? chroma : luma;
        // q ends up in zigzag order, as the reference inverse DCT wants it; decode_product
        // reorders it with natural_quant.
        for (int k = 0; k < 64; ++k)
            q[k] = int16_t(s.quant[size_t(c.quant)].values[size_t(fixtures::kZigzag[k])]);
    }
}

struct decoded {
    std::vector<uint8_t> rows;  // height rows of width * bytes-per-pixel bytes
    int bpp;
};

// The input buffer of the scan loop: `size` bytes, refilled before an MCU when fewer than the
// margin remain unread, by moving the unread tail to the front and reading after it.
struct input_buffer {
    std::vector<uint8_t> bytes;
    // Held by reference, so the source must outlive the buffer and keep its size.
    const std::vector<uint8_t>& source;
    // Counts the bytes copied out of source so far, not the bytes decoded.
    size_t read = 0;
    explicit input_buffer(size_t size, const std::vector<uint8_t>& src) : bytes(size), source(src) {
        fill(0);
    }
    void fill(size_t from) {
        // Near the end of the source fewer bytes are copied than there is room for, possibly none;
        // the bytes after them keep what they held before.
        size_t n = std::min(bytes.size() - from, source.size() - read);
        std::memcpy(bytes.data() + from, source.data() + read, n);
        read += n;
    }
};

// Runs the stages under test one strip at a time, carrying predictors, bit position and restart
// count across strips and refills. buffer_size must be larger than the margin computed below,
// because the refill test subtracts the two as unsigned numbers.
decoded decode_product(const fixtures::Encoded& e, int format, size_t buffer_size) {
    int16_t luma[64], chroma[64], luma_natural[64], chroma_natural[64];
    install_tables(e, luma, chroma);
    natural_quant(luma, luma_natural);
    natural_quant(chroma, chroma_natural);
    int code = sampling_code(e.settings);
    // Grey has no layout of its own here and borrows the MCU size of code 9.
    const mcu_layout* layout = code ? layout_for(code) : layout_for(9);
    int mcu_w = layout->width, mcu_h = layout->height;
    int bpp = code ? output_bytes_per_pixel(format) : 1;
    uint32_t width = uint32_t(e.width);
    size_t row_bytes = width * size_t(bpp);
    // Rounds up so that a partial last strip is decoded too: 45 rows with 8-row MCUs give (45 + 7)
    // / 8 = 6 strips, the last with 5 visible rows.
    int strips = (e.height + mcu_h - 1) / mcu_h;
    decoded out{std::vector<uint8_t>(row_bytes * size_t(e.height)), bpp};

    std::vector<uint8_t> data = e.scans[0].data;
    data.push_back(0xFF);
    data.push_back(0xD9);
    input_buffer in(buffer_size, data);
    // Allows 128 bytes for each block of an MCU, the 2 being Cb and Cr: four luma blocks give 128
    // * 6 = 768, so a 2048-byte buffer is refilled once the offset reaches 1280.
    size_t margin = 128 * size_t(code ? layout->blocks + 2 : 1);

    bit_reader r;
    reader_start(r, in.bytes.data(), in.bytes.size(), 0);
    int16_t predictors[3] = {0, 0, 0};
    uint16_t restart_count = 0;
    uint16_t interval = uint16_t(e.settings.restart_interval);

    // A strip row has no room for the columns of an MCU beyond the right edge, so the writers have
    // to stop at the width given in target. At width 61 the last 8-pixel MCU starts at 56 and has
    // 5 visible columns.
    std::vector<uint8_t> strip(size_t(mcu_h) * row_bytes);
    std::vector<uint8_t*> rows(16, nullptr);
    for (int i = 0; i < mcu_h; ++i) rows[size_t(i)] = strip.data() + size_t(i) * row_bytes;
    strip_rows target{rows.data(), width};
    int16_t coefficients[64];
    mcu_samples mcu;
    for (int s = 0; s < strips; ++s) {
        for (uint32_t x = 0; x < width; x += uint32_t(mcu_w)) {
            bool check = advance_restart_count(restart_count, interval);
            bit_position p = reader_position(r);
            if (p.offset >= in.bytes.size() - margin) {
                // The min makes keep 0 when the reader already stands beyond the buffer's end;
                // otherwise keep is the length of the unread tail.
                size_t keep = in.bytes.size() - std::min(p.offset, in.bytes.size());
                std::memmove(in.bytes.data(), in.bytes.data() + p.offset, keep);
                in.fill(keep);
                // An MCU may begin in the middle of a byte, so the bit index is carried over while
                // the offset goes back to 0. Without it, bits already used would be decoded again.
                reader_start(r, in.bytes.data(), in.bytes.size(), 0, p.bit_index);
            }
            // Runs after the refill, so that the bytes it inspects have been loaded, and before
            // the first block, whose DC difference depends on the predictors it may reset.
            if (check) restart_check(r, predictors);
            if (!code) {
                predictors[0] = decode_block_natural(r, predictors[0], 0, coefficients);
                inverse_dct_natural(mcu.y[0], luma_natural, coefficients);
                write_grey_block(mcu.y[0], target, x);
                continue;
            }
            for (int k = 0; k < layout->blocks; ++k) {
                // The luma blocks of an MCU share predictor 0, each DC being a difference from the
                // block before. The one coefficient buffer is reused, so a block is transformed
                // before the next is decoded.
                predictors[0] = decode_block_natural(r, predictors[0], 0, coefficients);
                inverse_dct_natural(mcu.y[k], luma_natural, coefficients);
            }
            predictors[1] = decode_block_natural(r, predictors[1], 1, coefficients);
            inverse_dct_natural(mcu.cb, chroma_natural, coefficients);
            predictors[2] = decode_block_natural(r, predictors[2], 1, coefficients);
            inverse_dct_natural(mcu.cr, chroma_natural, coefficients);
            write_colour_mcu(mcu, code, format, target, x);
        }
        // The second condition drops the rows of the last strip that lie below the image.
        for (int i = 0; i < mcu_h && s * mcu_h + i < e.height; ++i)
            std::memcpy(&out.rows[size_t(s * mcu_h + i) * row_bytes], rows[size_t(i)], row_bytes);
    }
    return out;
}

// The reference stages over the whole stream in one buffer, through the block sets.
decoded decode_reference(const fixtures::Encoded& e, int format) {
    int16_t luma[64], chroma[64];
    install_tables(e, luma, chroma);
    int code = sampling_code(e.settings);
    int blocks = code == 9 ? 1 : code == 8 ? 2 : code ? 4 : 1;
    int mcu_w = code == 13 ? 32 : code == 8 || code == 19 ? 16 : 8;
    int mcu_h = code == 19 ? 16 : 8;
    int bpp = !code ? 1 : (format == RGB_565 || format == RGB_555) ? 2 : 3;
    uint32_t row_length = uint32_t(e.width * bpp);
    decoded out{std::vector<uint8_t>(size_t(row_length) * size_t(e.height)), bpp};

    std::vector<uint8_t> data = e.scans[0].data;
    data.push_back(0xFF);
    data.push_back(0xD9);
    // The reader looks ahead of the bits it consumes; past the end marker it finds these zeros.
    data.resize(data.size() + 4096, 0);
    reference_reader r{data.data(), data.size()};
    int16_t predictors[3] = {0, 0, 0};
    int interval = e.settings.restart_interval, count = 0;

    // Four sets of six 64-value blocks: Y, Cb and Cr in blocks 0 to 2, the converted colours in 3
    // to 5.
    std::vector<int16_t> sets(4 * 6 * 64);
    std::vector<uint8_t> strip(16 * size_t(row_length));
    uint8_t* rows[16];
    for (int i = 0; i < 16; ++i) rows[i] = strip.data() + size_t(i) * row_length;
    int16_t c[64];
    for (int y0 = 0; y0 < e.height; y0 += mcu_h) {
        for (int x = 0; x < e.width; x += mcu_w) {
            // With interval 3 the count runs 1, 2, 3, 1, so the check comes before MCUs 0, 3, 6
            // and so on. With interval 0 no check is made, unlike in decode_product.
            if (++count > interval) count = 1;
            if (interval && count == 1) reference_restart_check(r, predictors);
            for (int k = 0; k < blocks; ++k) {
                predictors[0] = reference_decode_block(r, predictors[0], 0, c);
                reference_inverse_dct(set_block(sets.data(), k, 0), luma, c, table_base());
            }
            if (!code) {
                reference_write_grey(set_block(sets.data(), 0, 0), rows, row_length, uint32_t(x));
                continue;
            }
            predictors[1] = reference_decode_block(r, predictors[1], 1, c);
            // Chroma goes into set 0 only; reference_write_mcu spreads it over the other sets.
            reference_inverse_dct(set_block(sets.data(), 0, 1), chroma, c, table_base());
            predictors[2] = reference_decode_block(r, predictors[2], 1, c);
            reference_inverse_dct(set_block(sets.data(), 0, 2), chroma, c, table_base());
            reference_write_mcu(sets.data(), code, format, rows, row_length, uint32_t(x * bpp),
                                table_base());
        }
        for (int i = 0; i < mcu_h && y0 + i < e.height; ++i)
            std::memcpy(&out.rows[size_t(y0 + i) * row_length], rows[i], row_length);
    }
    return out;
}

class ImageDecode : public ::testing::Test {
  protected:
    // The tables must be allocated and locked before they are filled, and the reference stages
    // read them through table_base() during the test.
    void SetUp() override {
        ASSERT_TRUE(allocate_tables());
        lock_tables();
        fill_decoder_tables();
    }
    void TearDown() override { unlock_tables(); }
};

struct image_case {
    const char* name;
    int width, height, components;
    const char* sampling;  // nullptr for grey
    int quality;
    // Counted in MCUs; 0 means no restart interval.
    int restart_interval;
    bool optimise;
    size_t buffer_size;
};

// The odd sizes leave partial MCUs at the right and bottom edges: 17x9 with 16x8 MCUs shows one
// column of the second MCU and one row of the second strip.
const image_case image_cases[] = {
    {"1x1, odd size", 61, 45, 3, "1x1,1x1,1x1", 75, 0, false, 2048},
    {"2x1, width 17", 17, 9, 3, "2x1,1x1,1x1", 75, 0, false, 2048},
    {"4x1, restart every MCU", 70, 20, 3, "4x1,1x1,1x1", 90, 1, false, 2048},
    {"2x2, restart every 3 MCUs", 45, 33, 3, "2x2,1x1,1x1", 60, 3, false, 2048},
    {"2x2, quality 100 (many 0xFF bytes)", 64, 48, 3, "2x2,1x1,1x1", 100, 0, false, 2048},
    {"2x1, own Huffman tables", 40, 24, 3, "2x1,1x1,1x1", 85, 2, true, 4096},
    {"grey", 37, 19, 1, nullptr, 80, 0, false, 2048},
    {"grey, restart every 2 MCUs", 100, 16, 1, nullptr, 95, 2, false, 2048},
    {"grey, quality 100", 64, 64, 1, nullptr, 100, 0, true, 2048},
    {"2x2, large, many refills", 320, 200, 3, "2x2,1x1,1x1", 98, 0, false, 2048},
    {"grey, large, many refills", 256, 128, 1, nullptr, 100, 0, false, 2048},
};

fixtures::Encoded encode_case(const image_case& c, fixtures::Image& picture) {
    // The last argument comes from the size alone, 61 * 31 + 45 = 1936 for the first case, so both
    // tests ask for the same picture.
    picture = fixtures::photo(c.width, c.height, c.components, uint32_t(c.width * 31 + c.height));
    auto s = fixtures::baseline_settings(c.components);
    if (c.sampling) fixtures::set_sampling(s, fixtures::parse_sampling(c.sampling));
    fixtures::set_quality(s, c.quality);
    s.restart_interval = c.restart_interval;
    s.optimise_huffman = c.optimise;
    return fixtures::encode(picture, s);
}

TEST_F(ImageDecode, ProductEqualsReferenceForEveryFormat) {
    for (const auto& c : image_cases) {
        SCOPED_TRACE(c.name);
        fixtures::Image picture;
        auto e = encode_case(c, picture);
        const int grey[] = {MONO_8};
        const int colour[] = {RGB_565, RGB_555, RGB_888, JPG_24, BGR_888};
        for (int format : c.components == 1 ? std::vector<int>(grey, grey + 1)
                                            : std::vector<int>(colour, colour + 5)) {
            SCOPED_TRACE(format);
            auto reference = decode_reference(e, format);
            EXPECT_EQ(decode_product(e, format, c.buffer_size).rows, reference.rows);
            // A megabyte holds the whole stream of every case, so this run never refills. A
            // mismatch in the small-buffer run alone points to the refill code.
            EXPECT_EQ(decode_product(e, format, 1 << 20).rows, reference.rows);
        }
    }
}

TEST_F(ImageDecode, CloseToDjpeg) {
    for (const auto& c : image_cases) {
        SCOPED_TRACE(c.name);
        fixtures::Image picture;
        auto e = encode_case(c, picture);
        auto stream = fixtures::make_jpeg(picture, e.settings);
        auto oracle = fixtures::djpeg(stream);
        // Ends the whole test at the first case, not just this case.
        if (!oracle.image) GTEST_SKIP() << "djpeg not available";
        ASSERT_TRUE(oracle.clean()) << oracle.messages;
        auto ours = decode_product(e, c.components == 1 ? MONO_8 : RGB_888, c.buffer_size);
        fixtures::Image image{e.width, e.height, c.components, ours.rows};
        double db = fixtures::psnr(image, *oracle.image);
        RecordProperty(c.name, std::to_string(db));
        // The comparison is with djpeg's output, not the original picture, so the loss from
        // quantisation does not count, only differences in arithmetic and upsampling.
        EXPECT_GT(db, 40.0) << "PSNR " << db << ", largest difference "
                            << fixtures::max_difference(image, *oracle.image);
    }
}

}  // namespace

namespace {

// Without a restart interval the check runs before every MCU. Here the last block (DC difference
// 0, EOB: 6 bits) lies wholly in the last data byte, right before the end-of-image marker; the
// check must leave those bits to the block instead of dropping them as padding.
TEST_F(ImageDecode, LastBlockInTheLastByteBeforeEndOfImage) {
    auto s = fixtures::baseline_settings(1);
    s.quant[0] = fixtures::flat_quant(8);
    std::vector<std::array<int16_t, 64>> y(2);
    y[0].fill(0);
    y[1].fill(0);
    y[0][0] = 5;  // category 3: '100' '101', then EOB '1010': 10 bits
    y[1][0] = 5;  // difference 0: '00' '1010': 6 bits, ending the second byte exactly
    auto e = fixtures::encode_blocks(16, 8, s, {y});
    // The bits are 1001 0110 1000 1010. The first block takes ten, so the second starts at bit 5
    // of 0x8A, with 0xFF 0xD9 right behind that byte.
    ASSERT_EQ(e.scans[0].data, (std::vector<uint8_t>{0x96, 0x8A}));
    auto ours = decode_product(e, MONO_8, 2048);
    EXPECT_EQ(ours.rows, decode_reference(e, MONO_8).rows);
    // In the reference, 40 becomes 160 >> 3 = 20 in the row pass and 80 >> 4 = 5 in the column
    // pass.
    EXPECT_EQ(ours.rows, std::vector<uint8_t>(16 * 8, 128 + 5));  // DC 40: 5 everywhere
}

}  // namespace
