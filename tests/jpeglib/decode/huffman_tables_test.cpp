// Huffman table derivation: canonical codes of the Annex K tables, the searches over a 16-bit
// window, the lookahead tables agreeing with the searches, and the capacity and no-code guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "decode/huffman.h"
#include "standard_tables.h"

namespace {

using namespace zj;
using namespace zj_test;

struct canonical_code {
    int length;
    uint32_t code;  // right-aligned
    int value;
};

// ISO/IEC 10918-1 C.2 written out independently: sizes in order, codes counting up.
std::vector<canonical_code> canonical_codes(const uint8_t* table) {
    std::vector<canonical_code> out;
    uint32_t code = 0;
    int k = 0;
    for (int l = 1; l <= 16; ++l) {
        for (int j = 0; j < table[l - 1]; ++j) out.push_back({l, code++, table[16 + k++]});
        code <<= 1;
    }
    return out;
}

int symbol_total(const uint8_t* table) {
    int n = 0;
    for (int l = 0; l < 16; ++l) n += table[l];
    return n;
}

struct table_case {
    const char* name;
    const uint8_t* table;
    bool dc;
};

const table_case standard_cases[] = {
    {"luma_dc", luma_dc_table, true},
    {"chroma_dc", chroma_dc_table, true},
    {"luma_ac", luma_ac_table, false},
    {"chroma_ac", chroma_ac_table, false},
};

// Every code of the four tables, followed by any bits, decodes to its own symbol and length.
TEST(HuffmanTables, EveryStandardCodeDecodesToItsSymbol) {
    std::mt19937 rng(5);
    for (const auto& c : standard_cases) {
        SCOPED_TRACE(c.name);
        int n = symbol_total(c.table);
        for (const auto& code : canonical_codes(c.table)) {
            for (int trial = 0; trial < 8; ++trial) {
                uint32_t tail = rng() & ((1u << (16 - code.length)) - 1);
                uint16_t window = uint16_t((code.code << (16 - code.length)) | tail);
                if (c.dc) {
                    derive_dc_table(c.table, n, 0);
                    int i = dc_search(dc_tables[0], window);
                    ASSERT_LT(i, n);
                    EXPECT_EQ(dc_tables[0].value[i], code.value);
                    EXPECT_EQ(dc_tables[0].length[i], code.length);
                } else {
                    derive_ac_table(c.table, n, 1);
                    int index = -1;
                    int length = ac_search(ac_tables[1], window, index);
                    EXPECT_EQ(length, code.length);
                    ASSERT_GE(index, 0);
                    EXPECT_EQ(ac_tables[1].value[index], code.value);
                }
            }
        }
    }
}

// The data model of the luminance tables, in the form the decoder searches.
TEST(HuffmanTables, LuminanceDataModel) {
    derive_dc_table(luma_dc_table, 12, 0);
    const dc_huffman_table& dc = dc_tables[0];
    EXPECT_EQ(dc.count, 12);
    // Category: code as written in Table K.3.
    const char* k3[12] = {"00",   "010",   "011",    "100",     "101",      "110",
                          "1110", "11110", "111110", "1111110", "11111110", "111111110"};
    for (int i = 0; i < 12; ++i) {
        std::string bits = k3[i];
        EXPECT_EQ(dc.length[i], bits.size()) << i;
        EXPECT_EQ(dc.code[i], uint16_t(std::stoi(bits, nullptr, 2) << (16 - bits.size()))) << i;
        EXPECT_EQ(dc.value[i], i);
    }
    EXPECT_EQ(dc.length[12], 0);
    EXPECT_EQ(dc.code[12], 0xFFFF);

    derive_ac_table(luma_ac_table, 162, 0);
    const ac_huffman_table& ac = ac_tables[0];
    auto codes = canonical_codes(luma_ac_table);
    for (int l = 1; l <= 16; ++l) {
        int below = 0;
        for (const auto& c : codes) below += c.length < l;
        EXPECT_EQ(ac.shorter[l], below) << "shorter " << l;
        for (const auto& c : codes) {
            if (c.length != l) continue;
            EXPECT_EQ(ac.first[l], uint16_t(c.code << (16 - l))) << "first " << l;
            break;
        }
    }
    EXPECT_EQ(ac.first[0], 0);
    EXPECT_EQ(ac.first[1], 0);  // no code of length 1
    EXPECT_EQ(ac.shorter[17], 0xFFFF);
    EXPECT_EQ(ac.first[17], 0xFFFF);
}

// Tables that are not complete prefix codes: an incomplete one (two codes of length 2) and an
// oversubscribed one (three codes of length 1), whose 16-bit codes wrap around.
const uint8_t incomplete_table[] = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x05, 0x21};
const uint8_t oversubscribed_table[] = {3, 0, 1, 0, 0, 0, 0,    0,    0,    0,
                                        0, 0, 0, 0, 0, 0, 0x01, 0x11, 0x00, 0x32};
// A DC table with a category no baseline stream has (17, which ends the block after its code)
// beside ordinary short and long ones.
const uint8_t dc_category_17_table[] = {0, 1, 1, 0, 0, 0, 0,    0,    0,   0,
                                        0, 0, 1, 0, 0, 0, 0x02, 0x11, 0x06};

// Random prefix codes of up to `most` symbols as encoders write them: BITS counts that never
// take more than the code space left, which keeps the code of all ones free (no code may be all
// ones, ISO/IEC 10918-1 C.2), then arbitrary symbol values.
std::vector<std::vector<uint8_t>> random_tables(int tables, int most, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::vector<uint8_t>> out;
    for (int n = 0; n < tables; ++n) {
        std::vector<uint8_t> table(16);
        uint32_t space = (1u << 16) - 1, total = 0;  // code space left, in 16-bit codes
        for (int l = 1; l <= 16; ++l) {
            uint32_t room = std::min<uint32_t>(space >> (16 - l), uint32_t(most) - total);
            uint32_t count = room ? rng() % (std::min<uint32_t>(room, 40) + 1) : 0;
            if (rng() % 3 == 0) count = 0;  // lengths with no codes are common
            table[l - 1] = uint8_t(count);
            space -= count << (16 - l);
            total += count;
        }
        for (uint32_t i = 0; i < total; ++i) table.push_back(uint8_t(rng()));
        out.push_back(table);
    }
    return out;
}

// What the full search makes of one window: the code length (0: no code), the run and the
// size (the DC category, or the AC symbol's size), and whether it is EOB.
struct searched {
    int length = 0;
    int run = 0;
    int size = 0;
    bool end = false;
};

searched search_window(bool dc, uint16_t window) {
    searched s;
    if (dc) {
        int i = dc_search(dc_tables[1], window);
        if (i >= dc_tables[1].count) return s;
        s.length = dc_tables[1].length[i];
        s.size = dc_tables[1].value[i];
        return s;
    }
    int index = -1;
    int length = ac_search(ac_tables[1], window, index);
    if (length < 0) return s;
    int rs = ac_tables[1].value[index];
    s.length = length;
    s.end = rs == 0;
    s.run = rs >> 4;
    s.size = rs & 15;
    return s;
}

// The lookahead tables must give exactly the full search's answer for every window, also for
// tables that are not proper prefix codes: the code's length, run and size, and for a whole
// entry the extended value of the extra bits that follow the code in the window. For prefix
// codes they must also be complete: every prefix whose whole range of windows the search decides
// alike, with a code no longer than the prefix, has an entry other than the full search.
TEST(HuffmanTables, LookaheadAgreesWithSearchForEveryWindow) {
    using namespace lookahead;
    std::vector<table_case> cases = {
        standard_cases[0],
        standard_cases[1],
        standard_cases[2],
        standard_cases[3],
        {"incomplete_dc", incomplete_table, true},
        {"incomplete_ac", incomplete_table, false},
        {"oversubscribed_dc", oversubscribed_table, true},
        {"oversubscribed_ac", oversubscribed_table, false},
        {"dc_category_17", dc_category_17_table, true},
    };
    static const auto random_dc = random_tables(40, dc_capacity, 11);
    static const auto random_ac = random_tables(40, ac_capacity, 12);
    for (const auto& t : random_dc) cases.push_back({"random_dc", t.data(), true});
    for (const auto& t : random_ac) cases.push_back({"random_ac", t.data(), false});
    constexpr int spread = 16 - lookahead_bits;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int n = symbol_total(c.table);
        int hits = 0;
        if (c.dc)
            derive_dc_table(c.table, n, 1);
        else
            derive_ac_table(c.table, n, 1);
        const uint32_t* table = c.dc ? dc_tables[1].decoded : ac_tables[1].decoded;
        for (uint32_t w = 0; w < 65536; ++w) {
            uint16_t window = uint16_t(w);
            uint32_t e = table[window >> spread];
            if (e == search) continue;
            searched s = search_window(c.dc, window);
            ASSERT_NE(s.length, 0) << w;
            ++hits;
            ASSERT_EQ(int(e >> code_length_shift & code_length_mask), s.length) << w;
            ASSERT_EQ(int(e >> run_shift & run_mask), c.dc ? 0 : s.run) << w;
            ASSERT_EQ((e & end_of_block) != 0, s.end) << w;
            if (e & partial) {
                ASSERT_TRUE(s.end || s.length + s.size > lookahead_bits) << w;
                if (!s.end) {
                    ASSERT_EQ(int(e >> value_shift), s.size > 16 ? 31 : s.size) << w;
                }
                continue;
            }
            int extra = (window >> (16 - s.length - s.size)) & ((1 << s.size) - 1);
            int value = s.size && extra < (1 << (s.size - 1)) ? extra - (1 << s.size) + 1 : extra;
            ASSERT_EQ(int16_t(e >> value_shift), value) << w;
            ASSERT_EQ(int(e & consumed_mask), s.length + s.size) << w;
        }
        if (std::string(c.name).find("over") != std::string::npos) continue;
        EXPECT_GT(hits, 0);
        for (int p = 0; p < (1 << lookahead_bits); ++p) {
            const uint16_t lo = uint16_t(p << spread), hi = uint16_t(lo | ((1 << spread) - 1));
            bool decided;
            if (c.dc) {
                int a = dc_search(dc_tables[1], lo), b = dc_search(dc_tables[1], hi);
                decided =
                    a == b && a < dc_tables[1].count && dc_tables[1].length[a] <= lookahead_bits;
            } else {
                int ia = -1, ib = -1;
                int a = ac_search(ac_tables[1], lo, ia), b = ac_search(ac_tables[1], hi, ib);
                decided = a == b && a >= 1 && a <= lookahead_bits && ia == ib;
            }
            ASSERT_EQ(table[p] != search, decided) << "prefix " << p;
        }
    }
}

// Windows that match no code: all ones for the standard tables, anything past the last code of
// an incomplete AC table.
TEST(HuffmanTables, WindowsMatchingNoCode) {
    derive_dc_table(luma_dc_table, 12, 0);
    EXPECT_EQ(dc_search(dc_tables[0], 0xFFFF), 12);
    derive_ac_table(luma_ac_table, 162, 0);
    int index = 0;
    EXPECT_EQ(ac_search(ac_tables[0], 0xFFFF, index), -1);
    derive_ac_table(incomplete_table, 2, 1);
    EXPECT_EQ(ac_search(ac_tables[1], 0x7FFF, index), 2);
    EXPECT_EQ(ac_search(ac_tables[1], 0x8000, index), -1);
    EXPECT_EQ(ac_search(ac_tables[1], 0xC123, index), -1);
}

// Counts beyond the capacities are cut to them, never written past the tables.
TEST(HuffmanTables, CountsBeyondCapacityAreCut) {
    uint8_t dc[16 + 16] = {0, 0, 0, 0, 16};  // sixteen codes of length 5
    for (int i = 0; i < 16; ++i) dc[16 + i] = uint8_t(i);
    derive_dc_table(dc, 16, 0);
    EXPECT_EQ(dc_tables[0].count, dc_capacity);
    EXPECT_EQ(dc_tables[0].code[dc_capacity], 0xFFFF);
    EXPECT_EQ(dc_search(dc_tables[0], 0xFFFF), dc_capacity);

    std::vector<uint8_t> ac(16 + 200);
    ac[7] = 200;  // two hundred codes of length 8 claimed
    derive_ac_table(ac.data(), 200, 1);
    EXPECT_EQ(ac_tables[1].count, ac_capacity);
    int index = 0;
    EXPECT_EQ(ac_search(ac_tables[1], uint16_t(161 << 8), index), 8);
    EXPECT_EQ(index, 161);
    EXPECT_EQ(ac_search(ac_tables[1], uint16_t(162 << 8), index), -1);
}

}  // namespace
