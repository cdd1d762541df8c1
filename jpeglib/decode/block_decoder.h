// Decoding of one 8x8 block of quantised DCT coefficients (ISO/IEC 10918-1 F.2.2).
#pragma once

#include <cstdint>

#include "bit_reader.h"
#include "huffman.h"

namespace zj {

// F.2.2.1 EXTEND: an s-bit value whose top bit is 0 stands for r - 2^s + 1 (16-bit arithmetic).
inline int16_t extend(uint32_t r, int s) {
    if (s == 0) return 0;
    if ((r >> (s - 1)) == 0) return int16_t(r - (1u << s) + 1);
    return int16_t(r);
}

// Decodes one block with the tables of `table_class` (0 luminance, 1 chrominance) into
// `coefficients` (64 values in zigzag order, all others cleared) and returns the new DC
// predictor. Corrupt data never writes outside the block: a window that matches no code, a DC
// category above 16, or a run that would place a coefficient beyond index 63 ends the block.
int16_t decode_block(bit_reader& r, int16_t predictor, int table_class, int16_t coefficients[64]);

// The same with the coefficients stored in natural (row-major) order, for inverse_dct_natural:
// the scan loop's fast path, which saves the reordering.
int16_t decode_block_natural(bit_reader& r, int16_t predictor, int table_class,
                             int16_t coefficients[64]);

// decode_block (zigzag order) with a table pair of the caller's: the extended decoder's
// sequential scans.
int16_t decode_block_with(bit_reader& r, int16_t predictor, const dc_huffman_table& dc,
                          const ac_huffman_table& ac, int16_t coefficients[64]);

}  // namespace zj
