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
constexpr int lookahead_bits = 11;

// An entry of a lookahead table: what the windows beginning with one prefix of lookahead_bits
// bits decode to. A whole entry holds the decoded coefficient (or DC difference) with its extra
// bits; a partial one only the code, its extra bits lying beyond the prefix; a partial entry
// with code length 0 says that the code is longer than the prefix (or that the prefix matches
// no code), and sends the decoder to the full search.
namespace lookahead {
constexpr uint32_t consumed_mask = 0x1F;  // bits 0-4: bits a whole entry consumes
constexpr int code_length_shift = 5;      // bits 5-9: the code's length
constexpr uint32_t code_length_mask = 0x1F;
constexpr int run_shift = 10;  // bits 10-13: zeros before the coefficient (AC)
constexpr uint32_t run_mask = 0xF;
constexpr uint32_t partial = 1u << 14;       // the value is not in the entry
constexpr uint32_t end_of_block = 1u << 15;  // EOB (AC; always partial)
constexpr int value_shift = 16;              // bits 16-31: the value (whole entries, 16-bit
                                             // two's complement) or the size (partial ones)
constexpr uint32_t search = partial;         // code longer than the prefix, or no code
}  // namespace lookahead

// DC table of one class: the codes in HUFFVAL order, searched linearly (C.2, F.2.2.1).
struct dc_huffman_table {
    uint16_t count = 0;                    // n, the number of symbols
    uint8_t length[dc_capacity + 1] = {};  // code length of symbol i, then a 0 terminator
    uint16_t code[dc_capacity + 1] = {};   // codes left-aligned in 16 bits; code[n] = 0xFFFF
    uint16_t value[dc_capacity] = {};      // HUFFVAL: the magnitude categories
    // Lookahead: per window prefix, the DC difference with its extra bits (whole), or the code
    // and its category (partial), or the full search.
    uint32_t decoded[1 << lookahead_bits] = {};
};

// AC table of one class: first code and number of shorter codes per length (F.2.2.3).
struct ac_huffman_table {
    uint16_t shorter[18] = {};         // codes shorter than L bits; shorter[17] = 0xFFFF
    uint16_t first[18] = {};           // first code of length L, left-aligned; first[17] = 0xFFFF
    uint16_t value[ac_capacity] = {};  // HUFFVAL: the run/size symbols
    uint16_t count = 0;                // symbols held (indices at or beyond it match nothing)
    // Lookahead: per window prefix, the run and the coefficient with its extra bits (whole; a
    // ZRL is a run of 15 before a zero), or the code with its run and size or EOB (partial), or
    // the full search.
    uint32_t decoded[1 << lookahead_bits] = {};
};

// The same derivations into a table of the caller's (the extended decoder's, by destination).
void derive_dc_table_into(dc_huffman_table& t, const uint8_t* bits_and_values, int count);
void derive_ac_table_into(ac_huffman_table& t, const uint8_t* bits_and_values, int count);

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
