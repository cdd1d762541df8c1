// The bit reader and block decoder against the pointer-and-bit-index reference: same
// coefficients, predictors and positions on random and encoded streams, across refills, and on
// the described edge cases.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "decode/bit_reader.h"
#include "decode/block_decoder.h"
#include "decode/huffman.h"
#include "decode/inverse_dct.h"
#include "reference_forms.h"
#include "standard_tables.h"
#include "test_encoder.h"

namespace {

using namespace zj;
using namespace zj_test;

// The derived tables are global state indexed by class, 0 for luminance and 1 for chrominance, so
// a test that decodes against the standard tables calls this first. The counts 12 and 162 are the
// numbers of symbols in the DC and AC tables.
void install_standard_tables() {
    derive_dc_table(luma_dc_table, 12, 0);
    derive_ac_table(luma_ac_table, 162, 0);
    derive_dc_table(chroma_dc_table, 12, 1);
    derive_ac_table(chroma_ac_table, 162, 1);
}

// Random bytes where 0xFF is frequent (always followed by its stuffed 0x00).
std::vector<uint8_t> random_stream(std::mt19937& rng, size_t n, int ff_one_in) {
    std::vector<uint8_t> out;
    // The two-byte push can overshoot, so the result holds n or n + 1 bytes. A stuffed pair is
    // therefore never cut in half at the end.
    while (out.size() < n) {
        if (int(rng() % ff_one_in) == 0) {
            out.push_back(0xFF);
            out.push_back(0x00);
        } else {
            // The modulo gives 0 to 254, so 0xFF enters the stream only through the branch above,
            // with its stuffed byte.
            out.push_back(uint8_t(rng() % 255));
        }
    }
    return out;
}

// Random blocks: mostly sparse, some dense, some with extreme values; also returns them.
std::vector<uint8_t> encoded_stream(std::mt19937& rng, int blocks, std::vector<int16_t>& expected,
                                    int table_class) {
    code_book dc(table_class ? chroma_dc_table : luma_dc_table);
    code_book ac(table_class ? chroma_ac_table : luma_ac_table);
    bit_writer w;
    int predictor = 0;
    for (int b = 0; b < blocks; ++b) {
        int16_t c[64] = {};
        int kind = int(rng() % 4);
        // The AC limit of 1023 needs 10 extra bits, the largest size the standard baseline AC
        // tables have a code for. Kinds 0 and 1 stay within 20, kind 2 within 200.
        int limit = kind == 3 ? 1023 : kind == 2 ? 200 : 20;
        int filled = kind == 1 ? 64 : int(rng() % 12);
        for (int i = 0; i < filled; ++i) {
            // Sparse kinds draw positions 1 to 63 with repeats, so a later draw may overwrite an
            // earlier one and a block may hold fewer than `filled` values. Kind 1 fills every
            // position in order.
            int k = kind == 1 ? i : 1 + int(rng() % 63);
            c[k] = int16_t(int(rng() % (2 * limit + 1)) - limit);
        }
        int dc_value = int(rng() % 4095) - 2047;
        int diff = dc_value - predictor;
        // Category 11 is the last in the 12-symbol DC tables and reaches a difference of 2047.
        // With predictor 2000 and a drawn value of -1000 the difference would be -3000, so the
        // block repeats 2000 with difference 0 instead.
        if (diff > 2047 || diff < -2047) diff = 0, dc_value = predictor;
        // Replaces whatever kind 1 put at index 0. The block keeps the absolute DC value, which is
        // what the decoder returns, while the stream carries the difference.
        c[0] = int16_t(dc_value);
        encode_block(w, dc, ac, diff, c);
        predictor = dc_value;
        expected.insert(expected.end(), c, c + 64);
    }
    w.pad();
    return w.bytes;
}

// One entry in `offsets` and `bits` and 64 entries in `coefficients` per block. The position is
// taken after the block, so a decoder that reads too many or too few bits shows up at the block
// where it happens, even if the coefficients agree.
struct decode_trace {
    std::vector<int16_t> coefficients;
    std::vector<size_t> offsets;
    std::vector<int> bits;
};

// Each block's returned predictor feeds the next, so a wrong DC value carries on through the rest
// of the trace.
decode_trace decode_reference(const std::vector<uint8_t>& data, int blocks, int table_class) {
    decode_trace t;
    reference_reader r{data.data(), data.size()};
    int16_t predictor = 0;
    for (int b = 0; b < blocks; ++b) {
        int16_t c[64];
        predictor = reference_decode_block(r, predictor, table_class, c);
        t.coefficients.insert(t.coefficients.end(), c, c + 64);
        t.offsets.push_back(r.normalised_offset());
        t.bits.push_back(r.bit);
    }
    return t;
}

// With `refill_every` set, the stream is moved into a fresh buffer at every block boundary, as
// the scan loop does when it refills the input buffer, and the reader restarted there.
decode_trace decode_product(const std::vector<uint8_t>& data, int blocks, int table_class,
                            bool refill_every) {
    decode_trace t;
    bit_reader r;
    reader_start(r, data.data(), data.size(), 0);
    std::vector<uint8_t> moved;
    size_t moved_base = 0;
    int16_t predictor = 0;
    for (int b = 0; b < blocks; ++b) {
        int16_t c[64];
        // The reader is copied before decode_block advances it, so both forms start from the same
        // bit and the same predictor.
        bit_reader natural = r;
        int16_t natural_predictor = predictor;
        predictor = decode_block(r, predictor, table_class, c);
        bit_position p = reader_position(r);
        // The natural-order form: same predictor, same reader, same coefficients reordered.
        int16_t n[64];
        natural_predictor = decode_block_natural(natural, natural_predictor, table_class, n);
        EXPECT_EQ(natural_predictor, predictor);
        EXPECT_EQ(reader_position(natural).offset, p.offset);
        // `c` is in zigzag order, and natural_order maps a zigzag index to its place in the
        // natural-order block.
        for (int k = 0; k < 64; ++k) EXPECT_EQ(n[natural_order[k]], c[k]);
        t.coefficients.insert(t.coefficients.end(), c, c + 64);
        // The reader counts from the start of its current buffer. Adding moved_base turns that
        // into an offset in the original stream, so traces with and without refills compare
        // directly.
        t.offsets.push_back(moved_base + p.offset);
        t.bits.push_back(p.bit_index);
        if (refill_every) {
            moved_base += p.offset;
            // The reader may have moved beyond the end of the data, because reading there yields
            // zeros and still advances. The clamp keeps the iterator within the vector and leaves
            // an empty buffer in that case.
            moved.assign(data.begin() + std::min(moved_base, data.size()), data.end());
            // The assign above may have replaced the storage `r` was reading, so the reader must
            // be restarted before the next block. A block can end in the middle of a byte, hence
            // the bit index is handed over with the new start.
            reader_start(r, moved.data(), moved.size(), 0, p.bit_index);
        }
    }
    return t;
}

// The size check covers the per-block vectors too, since a trace grows by 64 coefficients and one
// position together. A failed ASSERT leaves only this helper, and the calling test goes on to its
// next comparison.
void expect_same(const decode_trace& a, const decode_trace& b) {
    ASSERT_EQ(a.coefficients.size(), b.coefficients.size());
    for (size_t i = 0; i < a.offsets.size(); ++i) {
        // 128 bytes are the 64 two-byte coefficients of one block.
        ASSERT_EQ(0, std::memcmp(&a.coefficients[64 * i], &b.coefficients[64 * i], 128))
            << "block " << i;
        ASSERT_EQ(a.offsets[i], b.offsets[i]) << "block " << i;
        ASSERT_EQ(a.bits[i], b.bits[i]) << "block " << i;
    }
}

TEST(BlockDecoding, RandomDataMatchesReference) {
    install_standard_tables();
    std::mt19937 rng(11);
    for (int trial = 0; trial < 60; ++trial) {
        // One draw in 3, 16 or 200 yields 0xFF, from dense stuffing to long runs without any.
        // Together with the alternating table class this makes six combinations, each met ten
        // times in 60 trials.
        int ff_one_in = trial % 3 == 0 ? 3 : trial % 3 == 1 ? 16 : 200;
        auto data = random_stream(rng, 6000, ff_one_in);
        int table_class = trial & 1;
        auto reference = decode_reference(data, 400, table_class);
        expect_same(reference, decode_product(data, 400, table_class, false));
        expect_same(reference, decode_product(data, 400, table_class, true));
    }
}

TEST(BlockDecoding, EncodedBlocksDecodeToThemselves) {
    install_standard_tables();
    std::mt19937 rng(12);
    for (int table_class = 0; table_class < 2; ++table_class) {
        std::vector<int16_t> expected;
        auto data = encoded_stream(rng, 3000, expected, table_class);
        auto product = decode_product(data, 3000, table_class, false);
        // Comparing with the encoder's input catches a mistake that product and reference might
        // share, which comparing the two with each other could not.
        ASSERT_EQ(product.coefficients, expected);
        expect_same(decode_reference(data, 3000, table_class), product);
        expect_same(product, decode_product(data, 3000, table_class, true));
    }
}

// Windows at a 0xFF data byte: the stuffed 0x00 never enters the bits, whatever the bit index.
TEST(BitReader, WindowsAroundStuffedBytes) {
    // Without the stuffed zeros the data bytes are AB FF CD FF FF 12 34. Skipping 4 bits therefore
    // shows BFFC, and skipping 33 shows FF12 shifted left by one, FE24.
    const std::vector<uint8_t> data = {0xAB, 0xFF, 0x00, 0xCD, 0xFF, 0x00, 0xFF, 0x00, 0x12, 0x34};
    struct {
        const char* name;
        int skip;  // bits taken before the peek
        uint16_t window;
    } cases[] = {
        {"0xFF last byte of the window", 0, 0xABFF},  {"0xFF inside the window", 4, 0xBFFC},
        {"0xFF first byte of the window", 8, 0xFFCD}, {"two 0xFF with stuffing", 16, 0xCDFF},
        {"window after stuffed bytes", 24, 0xFFFF},   {"stuffed bytes skipped", 32, 0xFF12},
        {"past the last 0xFF", 33, 0xFE24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reference_reader ref{data.data(), data.size()};
        bit_reader r;
        reader_start(r, data.data(), data.size(), 0);
        for (int left = c.skip; left > 0; left -= 8) {
            // Takes the skip in steps of at most 8 bits: 33 becomes four steps of 8 and one of 1.
            int n = left < 8 ? left : 8;
            ref.consume(n);
            consume(r, n);
        }
        EXPECT_EQ(ref.peek16(), c.window);
        EXPECT_EQ(peek16(r), c.window);
        EXPECT_EQ(reader_position(r).offset, ref.normalised_offset());
        EXPECT_EQ(reader_position(r).bit_index, ref.bit);
    }
}

// Reading past the end of the buffer sees zero bits and never touches memory beyond it.
TEST(BitReader, BeyondTheBufferReadsZeros) {
    std::vector<uint8_t> data = {0xFF};  // its stuffed byte lies beyond the buffer
    bit_reader r;
    reader_start(r, data.data(), data.size(), 0);
    EXPECT_EQ(consume(r, 8), 0xFFu);
    EXPECT_EQ(consume(r, 16), 0u);
    // The 0xFF at offset 0 counts as two raw bytes although its stuffed byte is absent, and the 16
    // zero bits count as two more, so the position is 4.
    EXPECT_EQ(reader_position(r).offset, 4u);
}

// Raw position of the byte holding data bit `bits` of a stuffed stream, and its bit index.
std::pair<size_t, int> raw_position(const std::vector<uint8_t>& data, size_t bits) {
    size_t offset = 0;
    // A 0xFF data byte takes up two raw bytes. For FF 00 12 and 10 bits, one whole byte is passed,
    // giving offset 2 and bit index 5. There is no bounds check, so `data` must hold every byte
    // that is stepped over.
    for (size_t whole = bits / 8; whole > 0; --whole) offset += data[offset] == 0xFF ? 2 : 1;
    return {offset, 7 - int(bits % 8)};
}

// The value is right-aligned in `bits` bits: {5, 11} writes 00000000101.
struct piece {
    uint32_t value;
    int bits;
};

// `consumed_bits` counts data bits without stuffing, and raw_position turns it into a raw offset.
// Zigzag positions not listed in `nonzero` must decode to zero, because the whole block is
// compared.
struct edge_case {
    const char* name;
    int16_t predictor_in;
    std::vector<piece> pieces;  // coded with the luminance tables
    size_t consumed_bits;
    int16_t predictor_out;
    std::vector<std::pair<int, int16_t>> nonzero;  // zigzag index, value
};

TEST(BlockDecoding, EdgeCases) {
    install_standard_tables();
    code_book dcb(luma_dc_table), acb(luma_ac_table);
    auto dc = [&](int s) { return piece{dcb.code[s], dcb.length[s]}; };
    auto ac = [&](int rs) { return piece{acb.code[rs], acb.length[rs]}; };
    const int zrl = acb.length[0xF0];
    // In the three run cases the index starts at 1 after the DC value and each ZRL adds 16. Two
    // ZRLs reach 33, a run of 14 puts a coefficient at 47, and a third ZRL from 48 lands on 64,
    // past the end. Three ZRLs reach 49, where a run of 14 hits 63 exactly and a run of 15 gives
    // 64, so its size bit stays unread.
    const edge_case cases[] = {
        {"all-zero block keeps the predictor", 37, {dc(0), ac(0x00)}, 6, 37, {}},
        {"DC category 11, negative difference: r - 2047",
         0,
         {dc(11), {5, 11}, ac(0x00)},
         24,
         5 - 2047,
         {}},
        {"0xFF data byte at the end of the window",
         0,
         {dc(10), {0x3FC, 10}, ac(0x00)},
         22,
         1020,
         {}},
        {"ZRL at 48 ends the block, the EOB is left to the next block",
         0,
         {dc(0), ac(0xF0), ac(0xF0), ac(0xE1), {1, 1}, ac(0xF0), ac(0x00)},
         size_t(2 + 3 * zrl + acb.length[0xE1] + 1),
         0,
         {{47, 1}}},
        {"a coefficient at 63 ends the block",
         0,
         {dc(0), ac(0xF0), ac(0xF0), ac(0xF0), ac(0xE1), {0, 1}},
         size_t(2 + 3 * zrl + acb.length[0xE1] + 1),
         0,
         {{63, -1}}},
        {"a run beyond 63 ends the block before its bits",
         0,
         {dc(0), ac(0xF0), ac(0xF0), ac(0xF0), ac(0xF1), {1, 1}},
         size_t(2 + 3 * zrl + acb.length[0xF1]),
         0,
         {}},
        {"a window of all ones matches no DC code", 9, {{0xFFFF, 16}, {0xFFFF, 16}}, 0, 9, {}},
        {"a window of all ones matches no AC code",
         9,
         {dc(0), {0xFFFF, 16}, {0xFFFF, 16}},
         2,
         9,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bit_writer w;
        for (auto [v, n] : c.pieces) w.put(v, n);
        w.pad();
        std::vector<uint8_t> data = w.bytes;
        int16_t expected[64] = {};
        // Index 0 holds the absolute DC value, equal to the returned predictor, also where no code
        // matches and the old predictor is kept.
        expected[0] = c.predictor_out;
        for (auto [k, v] : c.nonzero) expected[k] = v;
        auto [offset, bit] = raw_position(data, c.consumed_bits);

        bit_reader r;
        reader_start(r, data.data(), data.size(), 0);
        // Left uninitialised on purpose of the check below: it compares all 64 values, so
        // decode_block has to write the zeros as well as the coefficients.
        int16_t coefficients[64];
        EXPECT_EQ(decode_block(r, c.predictor_in, 0, coefficients), c.predictor_out);
        EXPECT_EQ(0, std::memcmp(coefficients, expected, sizeof expected));
        EXPECT_EQ(reader_position(r).offset, offset);
        EXPECT_EQ(reader_position(r).bit_index, bit);

        reference_reader ref{data.data(), data.size()};
        EXPECT_EQ(reference_decode_block(ref, c.predictor_in, 0, coefficients), c.predictor_out);
        EXPECT_EQ(0, std::memcmp(coefficients, expected, sizeof expected));
        EXPECT_EQ(ref.normalised_offset(), offset);
        EXPECT_EQ(ref.bit, bit);
    }
}

// Tables derived for one image stay in use for a later stream that brings none of its own.
TEST(BlockDecoding, TablesPersistForStreamsWithoutTables) {
    // Luminance DC: '0' category 0, '10' category 1. AC: '0' EOB, '10' run/size 0x01.
    const uint8_t dc[16 + 2] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01};
    const uint8_t ac[16 + 2] = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01};
    // Each array is 16 counts, one per code length, followed by the symbols. The 2 passed here is
    // the sum of those counts. This replaces the class 0 tables.
    derive_dc_table(dc, 2, 0);
    derive_ac_table(ac, 2, 0);
    struct {
        std::vector<piece> pieces;
        int16_t predictor;
        int16_t first_ac;
    } streams[] = {
        {{{0b0, 1}, {0b10, 2}, {1, 1}, {0b0, 1}}, 4, 1},
        {{{0b10, 2}, {0, 1}, {0b10, 2}, {0, 1}, {0b0, 1}}, 3, -1},
    };
    // Nothing is derived inside the loop. In the first stream DC category 0 keeps predictor 4 and
    // the AC bit 1 gives +1. In the second, category 1 with bit 0 is a difference of -1, giving 3,
    // and the AC bit 0 gives -1.
    for (const auto& s : streams) {
        bit_writer w;
        for (auto [v, n] : s.pieces) w.put(v, n);
        w.pad();
        bit_reader r;
        reader_start(r, w.bytes.data(), w.bytes.size(), 0);
        int16_t coefficients[64];
        EXPECT_EQ(decode_block(r, 4, 0, coefficients), s.predictor);
        EXPECT_EQ(coefficients[1], s.first_ac);
    }
    // The tables outlive the test, so the two-symbol ones are replaced before another test can
    // meet them.
    install_standard_tables();
}

}  // namespace
