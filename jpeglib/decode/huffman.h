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

}  // namespace zj
