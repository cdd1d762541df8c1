// Huffman decoding tables of the library: luminance (class 0) and chrominance (class 1), DC and
// AC, derived from the BITS/HUFFVAL lists of DHT segments (ISO/IEC 10918-1 C.2, F.2.2).
#pragma once

#include <cstdint>

namespace zj {

// `bits_and_values` points to the 16 code-length counts followed by the symbol values; `count` is
// the sum of the counts; `table_class` is 0 (luminance) or 1 (chrominance). Counts beyond a
// table's capacity (12 DC, 162 AC symbols) are refused by the caller before this is called.
void derive_dc_table(const uint8_t* bits_and_values, int count, int table_class);
void derive_ac_table(const uint8_t* bits_and_values, int count, int table_class);

constexpr int dc_capacity = 12;
constexpr int ac_capacity = 162;

// Bits of the window prefix that index the lookahead tables below.
constexpr int lookahead_bits = 10;

// DC table of one class: the codes in HUFFVAL order, searched linearly (C.2, F.2.2.1).
struct dc_huffman_table {
    uint16_t count = 0;                     // n, the number of symbols
    uint8_t length[dc_capacity + 1] = {};   // code length of symbol i, then a 0 terminator
    uint16_t code[dc_capacity + 1] = {};    // codes left-aligned in 16 bits; code[n] = 0xFFFF
    uint16_t value[dc_capacity] = {};       // HUFFVAL: the magnitude categories
    // Lookahead: for each window prefix (lookahead_bits) whose whole range of windows selects one symbol,
    // that symbol's index plus 1; 0 sends the decoder to the linear search.
    uint8_t fast[1 << lookahead_bits] = {};
};

// AC table of one class: first code and number of shorter codes per length (F.2.2.3).
struct ac_huffman_table {
    uint16_t shorter[18] = {};              // codes shorter than L bits; shorter[17] = 0xFFFF
    uint16_t first[18] = {};                // first code of length L, left-aligned; first[17] = 0xFFFF
    uint16_t value[ac_capacity] = {};       // HUFFVAL: the run/size symbols
    uint16_t count = 0;                     // symbols held (indices at or beyond it match nothing)
    // Lookahead: for each window prefix decided by a code of at most lookahead_bits bits,
    // (length << 8) | run/size; 0 sends the decoder to the length search.
    uint16_t fast[1 << lookahead_bits] = {};
    // Lookahead with the coefficient: where a prefix holds a whole run/size symbol other than
    // EOB and ZRL together with its extra bits, (value << 16) | (run << 10) | (code length << 5)
    // | (code length + extra bits); 0 otherwise.
    uint32_t decoded[1 << lookahead_bits] = {};
};

// The library's four tables; they persist from one image to the next.
extern dc_huffman_table dc_tables[2];
extern ac_huffman_table ac_tables[2];

// The full searches of F.2.2.3 over a 16-bit window, shared by the decoder's slow path and the
// building of the lookahead tables. dc_search returns the symbol index, or `count` when the window
// matches no code; ac_search returns the code length L (1..16) and sets `index`, or returns 0
// when the window matches no code.
int dc_search(const dc_huffman_table& t, uint16_t window);
int ac_search(const ac_huffman_table& t, uint16_t window, int& index);

}  // namespace zj
