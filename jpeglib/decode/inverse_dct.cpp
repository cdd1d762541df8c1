// The inverse DCT as sums of table-defined products in 16-bit arithmetic. The sums are formed in
// 32 bits and cut to 16 bits before each shift, which gives the same value as 16-bit
// wrap-around at every step.
#include "inverse_dct.h"

#include <cstring>

#include "decoder_tables.h"

namespace zj {

const uint8_t natural_order[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

namespace {

constexpr int32_t C1 = idct_constants[0], C2 = idct_constants[1], C3 = idct_constants[2],
                  C5 = idct_constants[3], C6 = idct_constants[4], C7 = idct_constants[5];

inline int32_t T(int32_t x, int32_t c) { return idct_multiply(x, c); }

// First output of a pair: floor plus the last bit shifted out; second output: floor.
template <int S>
inline int16_t rounded(int32_t v) {
    int16_t w = int16_t(v);
    return int16_t((w >> S) + ((w >> (S - 1)) & 1));
}
template <int S>
inline int16_t floored(int32_t v) {
    return int16_t(int16_t(v) >> S);
}

// One 8-point transform; x[j * stride] are the inputs, y[n * out_stride] the outputs. With HALF,
// x4..x7 are known to be 0 (T(0) = 0, so leaving their terms out changes nothing).
template <int S, bool HALF = false>
inline void transform(const int16_t* x, int stride, int16_t* y, int out_stride) {
    int32_t x0 = x[0], x1 = x[stride], x2 = x[2 * stride], x3 = x[3 * stride];
    int32_t x4 = 0, x5 = 0, x6 = 0, x7 = 0;
    if constexpr (!HALF) x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
    int32_t a = x0 * 4, b = x4 * 4;
    int32_t t2x2 = T(x2, C2), t6x2 = T(x2, C6), t2x6 = T(x6, C2), t6x6 = T(x6, C6);
    int32_t e0 = a + b + t2x2 + t6x6;
    int32_t e1 = a - b + t6x2 - t2x6;
    int32_t e2 = a - b - t6x2 + t2x6;
    int32_t e3 = a + b - t2x2 - t6x6;
    int32_t o0 = T(x1, C1) + T(x3, C3) + T(x5, C5) + T(x7, C7);
    int32_t o1 = T(x1, C3) - T(x3, C7) - T(x5, C1) - T(x7, C5);
    int32_t o2 = T(x1, C5) - T(x3, C1) + T(x5, C7) + T(x7, C3);
    int32_t o3 = T(x1, C7) - T(x3, C5) + T(x5, C3) - T(x7, C1);
    y[0 * out_stride] = rounded<S>(e0 + o0);
    y[7 * out_stride] = floored<S>(e0 - o0);
    y[1 * out_stride] = rounded<S>(e1 + o1);
    y[6 * out_stride] = floored<S>(e1 - o1);
    y[2 * out_stride] = rounded<S>(e2 + o2);
    y[5 * out_stride] = floored<S>(e2 - o2);
    y[3 * out_stride] = rounded<S>(e3 + o3);
    y[4 * out_stride] = floored<S>(e3 - o3);
}

inline bool all_zero4(const int16_t* x) {
    uint64_t a;
    std::memcpy(&a, x, 8);
    return a == 0;
}

// Column pass over the eight columns at once (the loop runs across columns, so each step works
// on whole rows).
template <bool HALF>
void column_pass(const int16_t* __restrict rows, int16_t* __restrict out) {
    for (int i = 0; i < 8; ++i) transform<4, HALF>(rows + i, 8, out + i, 8);
}

}  // namespace

// Hot path: the shortcuts below leave out only terms that are 0, so every block gives exactly
// what the full two passes give.
void inverse_dct(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64]) {
    // Dequantisation without branches (a zero coefficient gives 0 either way), then the
    // zigzag placement.
    int16_t products[64];
    for (int k = 0; k < 64; ++k) products[k] = int16_t(coefficients[k] * quant[k]);
    int16_t block[64];
    for (int k = 0; k < 64; ++k) block[natural_order[k]] = products[k];
    unsigned row_mask = 0;  // bit r: row r holds a non-zero value
    for (int r = 0; r < 8; ++r)
        if (!all_zero4(block + 8 * r) || !all_zero4(block + 8 * r + 4)) row_mask |= 1u << r;

    // Row pass: row r of the result at rows[8 r .. 8 r + 7] (the transposition of the
    // intermediate is folded into the column pass's addressing).
    int16_t rows[64];
    for (int r = 0; r < 8; ++r) {
        const int16_t* x = block + 8 * r;
        int16_t* y = rows + 8 * r;
        if (!(row_mask & (1u << r))) {
            std::memset(y, 0, 16);
        } else if (!all_zero4(x + 4)) {
            transform<3>(x, 1, y, 1);
        } else if ((x[1] | x[2] | x[3]) != 0) {
            transform<3, true>(x, 1, y, 1);
        } else {
            int32_t a = x[0] * 4;  // only x0: A >> 3, rounded on the first half
            int16_t hi = rounded<3>(a), lo = floored<3>(a);
            y[0] = y[1] = y[2] = y[3] = hi;
            y[4] = y[5] = y[6] = y[7] = lo;
        }
    }

    if (row_mask <= 1) {
        // Only row 0 (or nothing): each column has x0 alone.
        for (int i = 0; i < 8; ++i) {
            int32_t a = rows[i] * 4;
            int16_t hi = rounded<4>(a), lo = floored<4>(a);
            for (int n = 0; n < 4; ++n) out[8 * n + i] = hi;
            for (int n = 4; n < 8; ++n) out[8 * n + i] = lo;
        }
    } else if ((row_mask & 0xF0) == 0) {
        column_pass<true>(rows, out);
    } else {
        column_pass<false>(rows, out);
    }
}

}  // namespace zj
