// Chrominance upsampling by pixel replication, and the MCU layouts of the four sampling codes.
#pragma once

#include <cstdint>

namespace zj {

// Placement of the luminance blocks of one MCU.
struct mcu_layout {
    int sampling_code;
    int blocks;        // luminance blocks per MCU
    int width;         // MCU width in pixels
    int height;        // MCU height in rows (8, or 16 for 2x2)
    int x_offset[4];   // block's x offset within the MCU, in pixels
    int row_group[4];  // 0: strip rows 0-7, 1: rows 8-15
};

// The layout of a sampling code (9, 8, 13, 19), or null for any other code.
const mcu_layout* layout_for(int sampling_code);

// The chrominance samples that luminance block k of the MCU covers, in natural order:
// 9 (1x1) the block itself; 8 (2x1) out[r][c] = in[r][4k + c/2]; 13 (4x1) in[r][2k + c/4];
// 19 (2x2) in[4 (k/2) + r/2][4 (k%2) + c/2].
void upsample_chroma(const int16_t in[64], int sampling_code, int k, int16_t out[64]);

}  // namespace zj
