// YCbCr to RGB through the colour tables' arithmetic (ISO/IEC 10918-1 leaves colour to JFIF).
#pragma once

#include <cstdint>

namespace zj {

// Converts 64 samples (Y, Cb, Cr centred on 0) into R, G and B (0..255). Per sample, in 16-bit
// arithmetic: e = 2Y + 257; R = clamp((e + CrToR[Cr]) >> 1), G = clamp((e - CrToG[Cr] -
// CbToG[Cb]) >> 1), B = clamp((e + CbToB[Cb]) >> 1). Chroma values beyond -256..255 are first
// limited to that range, the tables' index range.
void convert_block_to_rgb(const int16_t y[64], const int16_t cb[64], const int16_t cr[64],
                          uint8_t r[64], uint8_t g[64], uint8_t b[64]);

}  // namespace zj
