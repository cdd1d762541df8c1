// Derivation of the Huffman decoding tables from BITS/HUFFVAL (ISO/IEC 10918-1 C.2, F.2.2.3),
// plus the lookahead tables that let the block decoder skip the searches for short codes.
#include "huffman.h"

#include <algorithm>
#include <iterator>

namespace zj {

dc_huffman_table dc_tables[2];
ac_huffman_table ac_tables[2];

namespace {

constexpr uint16_t mask16(int bits) {
    return uint16_t((1u << bits) - 1);
}

// Symbols a BITS list describes, limited by the stated count and the table's capacity.
int symbol_count(const uint8_t* bits, int count, int capacity) {
    int total = 0;
    for (int l = 0; l < 16; ++l) total += bits[l];
    return std::max(0, std::min({total, count, capacity}));
}

// A search over a 16-bit window gives the same answer for every window of a prefix range when
// the code boundaries never decrease; the lookahead is only built under that condition, so it
// always agrees with the full search.
template <size_t N>
bool non_decreasing(const uint16_t (&v)[N], size_t n) {
    for (size_t i = 0; i + 1 < n; ++i)
        if (v[i] > v[i + 1]) return false;
    return true;
}

// F.2.2.1 EXTEND: an s-bit value whose top bit is 0 stands for extra - 2^s + 1.
int32_t extended(uint32_t extra, int s) {
    return (s != 0 && (extra >> (s - 1)) == 0) ? int32_t(extra) - (1 << s) + 1 : int32_t(extra);
}

// The entry of a prefix whose windows all select a code of `length` bits (at most
// lookahead_bits) with `size` extra bits and `run` zeros before the value.
uint32_t code_entry(int p, int length, int run, int size) {
    using namespace lookahead;
    uint32_t entry = uint32_t(length) << code_length_shift | uint32_t(run) << run_shift;
    if (length + size > lookahead_bits)
        return entry | partial | uint32_t(size) << value_shift | uint32_t(length);
    uint32_t extra = uint32_t(p >> (lookahead_bits - length - size)) & mask16(size);
    return entry | uint32_t(uint16_t(extended(extra, size))) << value_shift |
           uint32_t(length + size);
}

void build_dc_lookahead(dc_huffman_table& t) {
    std::fill(std::begin(t.decoded), std::end(t.decoded), lookahead::search);
    if (!non_decreasing(t.code, size_t(t.count) + 1)) return;
    constexpr int spread = 16 - lookahead_bits;
    for (int p = 0; p < (1 << lookahead_bits); ++p) {
        int lo = dc_search(t, uint16_t(p << spread));
        int hi = dc_search(t, uint16_t((p << spread) | mask16(spread)));
        if (lo != hi || lo >= t.count || t.length[lo] > lookahead_bits) continue;
        int size = t.value[lo];
        // A category above 16 ends the block after its code: such an entry stays partial.
        t.decoded[p] = code_entry(p, t.length[lo], 0, size > 16 ? 31 : size);
    }
}

void build_ac_lookahead(ac_huffman_table& t) {
    using namespace lookahead;
    std::fill(std::begin(t.decoded), std::end(t.decoded), search);
    if (!non_decreasing(t.first, 18)) return;
    constexpr int spread = 16 - lookahead_bits;
    for (int p = 0; p < (1 << lookahead_bits); ++p) {
        int lo_index = 0, hi_index = 0;
        int lo = ac_search(t, uint16_t(p << spread), lo_index);
        int hi = ac_search(t, uint16_t((p << spread) | mask16(spread)), hi_index);
        if (lo != hi || lo < 1 || lo > lookahead_bits || lo_index != hi_index) continue;
        int rs = t.value[lo_index] & 0xFF;
        if (rs == 0x00)
            t.decoded[p] =
                end_of_block | partial | uint32_t(lo) << code_length_shift | uint32_t(lo);
        else  // ZRL (0xF0) is a run of 15 zeros before a zero: sixteen places
            t.decoded[p] = code_entry(p, lo, rs >> 4, rs & 15);
    }
}

}  // namespace

// F.2.2.3 (DECODE) for a DC table: the first symbol whose successor's code lies above the window.
int dc_search(const dc_huffman_table& t, uint16_t window) {
    int i = 0;
    while (i < t.count && t.code[i + 1] <= window) ++i;
    return i;
}

// F.2.2.3 (DECODE) for an AC table: the code length whose first code is the last one not above
// the window, then the symbol's index among the codes of that length.
int ac_search(const ac_huffman_table& t, uint16_t window, int& index) {
    int l = 0;
    while (l < 17 && t.first[l + 1] <= window) ++l;
    if (l > 16) return -1;  // window of all ones: no code
    uint32_t offset = uint16_t(window - t.first[l]);
    index = int(((offset >> (16 - l)) & mask16(l)) + t.shorter[l]);
    if (index >= t.count) return -1;  // beyond the codes the table holds
    return l;
}

// C.2 (Generate_size_table, Generate_code_table), codes kept left-aligned in 16 bits.
void derive_dc_table(const uint8_t* bits_and_values, int count, int table_class) {
    derive_dc_table_into(dc_tables[table_class & 1], bits_and_values, count);
}

void derive_dc_table_into(dc_huffman_table& t, const uint8_t* bits_and_values, int count) {
    const uint8_t* bits = bits_and_values;
    const uint8_t* huffval = bits_and_values + 16;
    int n = symbol_count(bits, count, dc_capacity);

    int i = 0;
    for (int l = 1; l <= 16 && i < n; ++l)
        for (int j = 0; j < bits[l - 1] && i < n; ++j) t.length[i++] = uint8_t(l);
    t.length[n] = 0;

    uint16_t code = 0;
    int k = t.length[0];
    i = 0;
    while (i < n) {
        while (t.length[i] == k) {
            t.code[i] = uint16_t(code << (16 - k));
            t.value[i] = huffval[i];
            ++code;
            ++i;
        }
        if (t.length[i] == 0) break;
        while (k != t.length[i]) {
            code = uint16_t(code << 1);
            ++k;
        }
    }
    t.code[n] = 0xFFFF;
    t.count = uint16_t(n);
    build_dc_lookahead(t);
}

// F.2.2.3 (Decoder_tables): MINCODE per length as left-aligned first codes, VALPTR as counts.
void derive_ac_table(const uint8_t* bits_and_values, int count, int table_class) {
    derive_ac_table_into(ac_tables[table_class & 1], bits_and_values, count);
}

void derive_ac_table_into(ac_huffman_table& t, const uint8_t* bits_and_values, int count) {
    const uint8_t* bits = bits_and_values;
    const uint8_t* huffval = bits_and_values + 16;
    int n = symbol_count(bits, count, ac_capacity);

    t.shorter[0] = 0;
    t.shorter[1] = 0;
    for (int l = 1; l <= 16; ++l) t.shorter[l + 1] = uint16_t(t.shorter[l] + bits[l - 1]);
    t.shorter[17] = 0xFFFF;

    for (int i = 0; i < n; ++i) t.value[i] = huffval[i];
    t.count = uint16_t(n);
    t.first[17] = 0xFFFF;

    int l = 0;
    while (t.shorter[l + 1] == 0) t.first[l++] = 0;
    uint16_t code = 0;
    for (; l <= 16; ++l) {
        t.first[l] = uint16_t(code << (16 - l));
        code = uint16_t((code + t.shorter[l + 1] - t.shorter[l]) << 1);
    }
    build_ac_lookahead(t);
}

}  // namespace zj
