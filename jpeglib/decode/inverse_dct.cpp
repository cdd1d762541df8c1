// The inverse DCT as sums of table-defined products in 16-bit arithmetic. The sums are formed in
// 32 bits and cut to 16 bits before each shift, which gives the same value as 16-bit
// wrap-around at every step.
#include "inverse_dct.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cpu_features.h"
#include "decoder_tables.h"

namespace zj {

namespace {

// Zigzag index of each natural position (the inverse of natural_order).
struct inverse_order {
    uint8_t v[64];
    constexpr inverse_order() : v() {
        for (int k = 0; k < 64; ++k) v[natural_order[k]] = uint8_t(k);
    }
};
constexpr inverse_order inverse{};
constexpr const uint8_t* zigzag_of_natural = inverse.v;

constexpr int32_t C1 = idct_constants[0], C2 = idct_constants[1], C3 = idct_constants[2],
                  C5 = idct_constants[3], C6 = idct_constants[4], C7 = idct_constants[5];

inline int32_t T(int32_t x, int32_t c) {
    return idct_multiply(x, c);
}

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
    if constexpr (!HALF)
        x4 = x[4 * stride], x5 = x[5 * stride], x6 = x[6 * stride], x7 = x[7 * stride];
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

// Column pass over the eight columns at once (the loop runs across columns, so each step works
// on whole rows).
template <bool HALF>
void column_pass(const int16_t* __restrict rows, int16_t* __restrict out) {
    for (int i = 0; i < 8; ++i) transform<4, HALF>(rows + i, 8, out + i, 8);
}

}  // namespace

// The shortcuts below leave out only terms that are 0, so every block gives exactly what the
// full two passes give.
void inverse_dct_portable(int16_t out[64], const int16_t quant[64],
                          const int16_t coefficients[64]) {
    // Dequantisation and zigzag placement, gathered row by row in natural order, without
    // branches (a zero coefficient gives 0 either way); `used` notes each row's non-zero columns.
    int16_t block[64];
    unsigned used[8];
    unsigned row_mask = 0;  // bit r: row r holds a non-zero value
    for (int r = 0; r < 8; ++r) {
        unsigned u = 0;
        for (int c = 0; c < 8; ++c) {
            int k = zigzag_of_natural[8 * r + c];
            int16_t v = int16_t(coefficients[k] * quant[k]);
            block[8 * r + c] = v;
            u |= unsigned(v != 0) << c;
        }
        used[r] = u;
        row_mask |= unsigned(u != 0) << r;
    }

    // Row pass: row r of the result at rows[8 r .. 8 r + 7] (the transposition of the
    // intermediate is folded into the column pass's addressing).
    int16_t rows[64];
    for (int r = 0; r < 8; ++r) {
        const int16_t* x = block + 8 * r;
        int16_t* y = rows + 8 * r;
        if (used[r] == 0) {
            std::memset(y, 0, 16);
        } else if (used[r] & 0xF0) {
            transform<3>(x, 1, y, 1);
        } else if (used[r] & 0x0E) {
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

#if defined(__SSE2__)

namespace {

// Eight transforms side by side, one per 16-bit lane; every operation wraps at 16 bits as the
// transform's arithmetic does. T_k(x) = floor(x * C_k / 256) with C_k = 256 h + l, l in
// -128..127: x * h is a whole part, and floor(x * l / 256) is the high half of x * 256 l (which
// fits 16 bits), so the sum is exactly bits 8..23 of x * C_k.
constexpr int16_t whole_part(int32_t c) {
    return int16_t((c + 128) >> 8);
}
constexpr int16_t fraction_part(int32_t c) {
    return int16_t((c - 256 * whole_part(c)) * 256);
}

constexpr bool splits_exactly() {
    for (int32_t c : idct_constants) {
        int32_t l = c - 256 * whole_part(c);
        if (l < -128 || l > 127) return false;
    }
    return true;
}
static_assert(splits_exactly(), "every constant's fraction part must fit 16 bits once scaled");

inline __m128i T8(__m128i x, int16_t c) {
    const __m128i h = _mm_set1_epi16(whole_part(c)), l = _mm_set1_epi16(fraction_part(c));
    return _mm_add_epi16(_mm_mullo_epi16(x, h), _mm_mulhi_epi16(x, l));
}

template <int S>
inline __m128i rounded8(__m128i v) {
    __m128i bit = _mm_and_si128(_mm_srli_epi16(v, S - 1), _mm_set1_epi16(1));
    return _mm_add_epi16(_mm_srai_epi16(v, S), bit);
}

// With HALF, inputs x[4..7] are known to be 0: their products are 0, and leaving out the
// additions of 0 changes no value.
template <int S, bool HALF = false>
inline void transform8(const __m128i x[8], __m128i y[8]) {
    __m128i a = _mm_slli_epi16(x[0], 2);
    __m128i t2x2 = T8(x[2], int16_t(C2)), t6x2 = T8(x[2], int16_t(C6));
    __m128i e0, e1, e2, e3, o0, o1, o2, o3;
    if constexpr (HALF) {
        e0 = _mm_add_epi16(a, t2x2);
        e3 = _mm_sub_epi16(a, t2x2);
        e1 = _mm_add_epi16(a, t6x2);
        e2 = _mm_sub_epi16(a, t6x2);
        o0 = _mm_add_epi16(T8(x[1], int16_t(C1)), T8(x[3], int16_t(C3)));
        o1 = _mm_sub_epi16(T8(x[1], int16_t(C3)), T8(x[3], int16_t(C7)));
        o2 = _mm_sub_epi16(T8(x[1], int16_t(C5)), T8(x[3], int16_t(C1)));
        o3 = _mm_sub_epi16(T8(x[1], int16_t(C7)), T8(x[3], int16_t(C5)));
    } else {
        __m128i b = _mm_slli_epi16(x[4], 2);
        __m128i t2x6 = T8(x[6], int16_t(C2)), t6x6 = T8(x[6], int16_t(C6));
        __m128i apb = _mm_add_epi16(a, b), amb = _mm_sub_epi16(a, b);
        e0 = _mm_add_epi16(apb, _mm_add_epi16(t2x2, t6x6));
        e3 = _mm_sub_epi16(apb, _mm_add_epi16(t2x2, t6x6));
        e1 = _mm_add_epi16(amb, _mm_sub_epi16(t6x2, t2x6));
        e2 = _mm_sub_epi16(amb, _mm_sub_epi16(t6x2, t2x6));
        o0 = _mm_add_epi16(_mm_add_epi16(T8(x[1], int16_t(C1)), T8(x[3], int16_t(C3))),
                           _mm_add_epi16(T8(x[5], int16_t(C5)), T8(x[7], int16_t(C7))));
        o1 = _mm_sub_epi16(_mm_sub_epi16(T8(x[1], int16_t(C3)), T8(x[3], int16_t(C7))),
                           _mm_add_epi16(T8(x[5], int16_t(C1)), T8(x[7], int16_t(C5))));
        o2 = _mm_add_epi16(_mm_sub_epi16(T8(x[1], int16_t(C5)), T8(x[3], int16_t(C1))),
                           _mm_add_epi16(T8(x[5], int16_t(C7)), T8(x[7], int16_t(C3))));
        o3 = _mm_add_epi16(_mm_sub_epi16(T8(x[1], int16_t(C7)), T8(x[3], int16_t(C5))),
                           _mm_sub_epi16(T8(x[5], int16_t(C3)), T8(x[7], int16_t(C1))));
    }
    y[0] = rounded8<S>(_mm_add_epi16(e0, o0));
    y[7] = _mm_srai_epi16(_mm_sub_epi16(e0, o0), S);
    y[1] = rounded8<S>(_mm_add_epi16(e1, o1));
    y[6] = _mm_srai_epi16(_mm_sub_epi16(e1, o1), S);
    y[2] = rounded8<S>(_mm_add_epi16(e2, o2));
    y[5] = _mm_srai_epi16(_mm_sub_epi16(e2, o2), S);
    y[3] = rounded8<S>(_mm_add_epi16(e3, o3));
    y[4] = _mm_srai_epi16(_mm_sub_epi16(e3, o3), S);
}

inline void transpose8(const __m128i r[8], __m128i t[8]) {
    __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    t[0] = _mm_unpacklo_epi64(b0, b4);
    t[1] = _mm_unpackhi_epi64(b0, b4);
    t[2] = _mm_unpacklo_epi64(b1, b5);
    t[3] = _mm_unpackhi_epi64(b1, b5);
    t[4] = _mm_unpacklo_epi64(b2, b6);
    t[5] = _mm_unpackhi_epi64(b2, b6);
    t[6] = _mm_unpacklo_epi64(b3, b7);
    t[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

// Hot path: both passes on whole rows of dequantised values in natural order (r[v]: row v). A
// block with only its DC value gives four values, in the pattern the passes' rounding makes.
inline void transform_rows(const __m128i r[8], int16_t out[64]) {
    __m128i ac = _mm_and_si128(r[0], _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
    for (int v = 1; v < 8; ++v) ac = _mm_or_si128(ac, r[v]);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(ac, _mm_setzero_si128())) == 0xFFFF) {
        int32_t a = int16_t(_mm_cvtsi128_si32(r[0])) * 4;
        int16_t hi = rounded<3>(a), lo = floored<3>(a);
        int16_t hh = rounded<4>(hi * 4), hl = floored<4>(hi * 4);
        int16_t lh = rounded<4>(lo * 4), ll = floored<4>(lo * 4);
        __m128i top = _mm_set_epi16(lh, lh, lh, lh, hh, hh, hh, hh);
        __m128i bottom = _mm_set_epi16(ll, ll, ll, ll, hl, hl, hl, hl);
        for (int n = 0; n < 4; ++n) _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + n, top);
        for (int n = 4; n < 8; ++n) _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + n, bottom);
        return;
    }
    // Columns 4..7 all 0: the row transforms have x4..x7 = 0. Rows 4..7 all 0: so are rows
    // 4..7 of the intermediate (a zero row transforms to zeros), the column transforms' x4..x7.
    __m128i high_rows = _mm_or_si128(_mm_or_si128(r[4], r[5]), _mm_or_si128(r[6], r[7]));
    __m128i high_columns = _mm_or_si128(_mm_or_si128(r[0], r[1]), _mm_or_si128(r[2], r[3]));
    high_columns = _mm_srli_si128(_mm_or_si128(high_columns, high_rows), 8);
    const __m128i zero = _mm_setzero_si128();
    bool narrow = _mm_movemask_epi8(_mm_cmpeq_epi16(high_columns, zero)) == 0xFFFF;
    bool short_columns = _mm_movemask_epi8(_mm_cmpeq_epi16(high_rows, zero)) == 0xFFFF;
    __m128i x[8], y[8];
    transpose8(r, x);  // x[j]: column j, one row transform per lane
    if (narrow)        // y[n]: row n of the (transposed) intermediate
        transform8<3, true>(x, y);
    else
        transform8<3>(x, y);
    transpose8(y, x);   // x[j]: column j of the intermediate, one column transform per lane
    if (short_columns)  // y[n]: output row n
        transform8<4, true>(x, y);
    else
        transform8<4>(x, y);
    for (int n = 0; n < 8; ++n) _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + n, y[n]);
}

// Dequantisation of all 64 (a zero stays 0), 16-bit products.
void inverse_dct_natural_sse2(int16_t out[64], const int16_t quant[64],
                              const int16_t coefficients[64]) {
    __m128i r[8];
    for (int v = 0; v < 8; ++v)
        r[v] = _mm_mullo_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients) + v),
                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(quant) + v));
    transform_rows(r, out);
}

#endif

// The form this processor runs best: AVX2 where present, else the SSE2 form on x86-64 (its
// baseline), else the portable one.
void inverse_dct_natural(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64]) {
#if defined(__x86_64__) || defined(__i386__)
    if (cpu_has_avx2()) return inverse_dct_natural_avx2(out, quant, coefficients);
#endif
#if defined(__SSE2__)
    inverse_dct_natural_sse2(out, quant, coefficients);
#else
    inverse_dct_natural_portable(out, quant, coefficients);
#endif
}

// Zigzag order: the block and the table gathered into natural order first.
void inverse_dct(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64]) {
    alignas(32) int16_t c[64], q[64];
    for (int n = 0; n < 64; ++n) {
        c[n] = coefficients[zigzag_of_natural[n]];
        q[n] = quant[zigzag_of_natural[n]];
    }
    inverse_dct_natural(out, q, c);
}

void inverse_dct_natural_portable(int16_t out[64], const int16_t quant[64],
                                  const int16_t coefficients[64]) {
    int16_t c[64], q[64];
    for (int k = 0; k < 64; ++k) {
        c[k] = coefficients[natural_order[k]];
        q[k] = quant[natural_order[k]];
    }
    inverse_dct_portable(out, q, c);
}

void natural_quant(const int16_t zigzag[64], int16_t natural[64]) {
    for (int k = 0; k < 64; ++k) natural[natural_order[k]] = zigzag[k];
}

}  // namespace zj
