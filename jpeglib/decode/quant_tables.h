// The decoder's quantisation tables (ISO/IEC 10918-1 B.2.4.1): one per destination identifier
// Tq 0..3, 64 entries in zig-zag order. A DQT segment replaces only the tables it carries, so an
// image that carries none is dequantised with the tables last installed.
#pragma once

#include <cstdint>

namespace zj {

constexpr int quant_table_count = 4;

extern int16_t quant_tables[quant_table_count][64];

}  // namespace zj
