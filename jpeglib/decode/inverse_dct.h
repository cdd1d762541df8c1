// Dequantisation and the table-defined inverse DCT (ISO/IEC 10918-1 A.3.3, F.2.1.5).
#pragma once

#include <cstdint>

namespace zj {

// Natural (row-major) position of each zigzag index (ISO/IEC 10918-1 Figure A.6).
inline constexpr uint8_t natural_order[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// T_k(x) = floor(x * C_k / 256) as the multiplication tables hold it for x = -1024..1023, and
// the same formula beyond them, kept to 16 bits like every sum of the transform.
inline int32_t idct_multiply(int32_t x, int32_t c) {
    return (x * c) >> 8;
}

// Dequantises `coefficients` (zigzag order) with `quant` (zigzag order), products kept to
// 16 bits, and transforms them into 64 samples centred on 0 in natural order: rows with a shift
// of 3, then columns with a shift of 4, the first output of each pair rounded and the second
// floored.
void inverse_dct(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64]);

// The same for coefficients and quantisation table both in natural order (decode_block_natural,
// natural_quant): no reordering left to do.
void inverse_dct_natural(int16_t out[64], const int16_t quant_natural[64],
                         const int16_t coefficients_natural[64]);

// A quantisation table (zigzag order, as the working tables hold it) in natural order.
void natural_quant(const int16_t zigzag[64], int16_t natural[64]);

// The forms inverse_dct_natural chooses from, by what the processor offers (AVX2, else SSE2
// on x86, else portable C++); all give the same samples. The SSE2 and AVX2 forms exist only
// in x86 builds, and the AVX2 one may only be called where cpu_has_avx2() says so.
void inverse_dct_natural_avx2(int16_t out[64], const int16_t quant_natural[64],
                              const int16_t coefficients_natural[64]);
void inverse_dct_natural_sse2(int16_t out[64], const int16_t quant_natural[64],
                              const int16_t coefficients_natural[64]);
void inverse_dct_natural_portable(int16_t out[64], const int16_t quant_natural[64],
                                  const int16_t coefficients_natural[64]);

// The transform in portable C++ on zigzag-ordered blocks and tables (the form the natural-order
// portable one runs).
void inverse_dct_portable(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64]);

}  // namespace zj
