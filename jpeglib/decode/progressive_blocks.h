// The four steps of progressive decoding of one block (ISO/IEC 10918-1 G.1.2): the first scan
// of the DC coefficients (G.1.2.1), their refinement (one bit each, G.1.2.1), the first scan of
// a band of AC coefficients with end-of-band runs (G.1.2.2), and the refinement of such a band
// (G.1.2.3). The block holds the coefficients decoded so far in zigzag order, as the
// coefficient buffer keeps them; each step changes only its own band and bit.
#pragma once

#include <cstdint>

#include "bit_reader.h"
#include "huffman.h"

namespace zj {

// DC first scan: the difference decoded with `dc` is added to the predictor (16-bit, as the
// sequential decoder adds it), and the predictor shifted left by Al is the block's DC. A window
// that matches no code, or a category above 16, adds nothing. Returns the new predictor.
int16_t decode_dc_first(bit_reader& r, const dc_huffman_table& dc, int16_t predictor, int al,
                        int16_t block[64]);

// DC refinement: one bit, the DC's bit Al.
void decode_dc_refine(bit_reader& r, int al, int16_t block[64]);

// AC first scan of the band ss..se (1 <= ss <= se <= 63): the coefficients decoded with `ac`,
// shifted left by Al. `eob_run` is the number of blocks still to skip in the current end-of-band
// run (0 at the scan's start and after each restart); a run decoded here counts this block.
// Data that matches no code, or would place a coefficient beyond se, ends the block.
void decode_ac_first(bit_reader& r, const ac_huffman_table& ac, int ss, int se, int al,
                     uint32_t& eob_run, int16_t block[64]);

// AC refinement of the band ss..se: a correction bit for each coefficient already non-zero,
// and new coefficients of magnitude 1 << Al, placed after their runs of zero coefficients.
void decode_ac_refine(bit_reader& r, const ac_huffman_table& ac, int ss, int se, int al,
                      uint32_t& eob_run, int16_t block[64]);

}  // namespace zj
