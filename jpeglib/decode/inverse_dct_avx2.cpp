// The inverse DCT on 256-bit vectors (AVX2), chosen at run time where the processor has them;
// compiled with AVX2 enabled for this file only. The same sums of table-defined products as
// the other forms, in the same 16-bit arithmetic (every sum wraps at 16 bits, so the order of
// the additions changes no value).
//
// Each register holds two of the eight input vectors of a pass side by side, x_j in its low
// half and x_(j+4) in its high half, every 16-bit lane one of the eight transforms:
// products of both halves are formed by one multiply with the two halves' constants, and the
// halves are then added (or subtracted) across.
#include "inverse_dct.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include "decoder_tables.h"

namespace zj {

namespace {

constexpr int32_t C1 = idct_constants[0], C2 = idct_constants[1], C3 = idct_constants[2],
                  C5 = idct_constants[3], C6 = idct_constants[4], C7 = idct_constants[5];

// T_k(x) = floor(x * C_k / 256) with C_k = 256 h + l, l in -128..127: x * h is a whole part,
// and floor(x * l / 256) is the high half of x * 256 l, so the sum is exactly bits 8..23 of
// x * C_k (the SSE2 form's identity, checked there).
constexpr int16_t whole_part(int32_t c) {
    return int16_t((c + 128) >> 8);
}
constexpr int16_t fraction_part(int32_t c) {
    return int16_t((c - 256 * whole_part(c)) * 256);
}

// Eight lanes of a, then eight of b (a constant the compiler folds).
__attribute__((target("avx2"))) inline __m256i halves(int16_t a, int16_t b) {
    return _mm256_setr_epi16(a, a, a, a, a, a, a, a, b, b, b, b, b, b, b, b);
}

// The low half's lanes multiplied by C_low, the high half's by C_high.
__attribute__((target("avx2"))) inline __m256i T16(__m256i x, int32_t low, int32_t high) {
    const __m256i h = halves(whole_part(low), whole_part(high));
    const __m256i l = halves(fraction_part(low), fraction_part(high));
    return _mm256_add_epi16(_mm256_mullo_epi16(x, h), _mm256_mulhi_epi16(x, l));
}

// [a.low + a.high | b.low + s * b.high] for s = +1 or -1 per the flag.
template <bool subtract_second>
__attribute__((target("avx2"))) inline __m256i across(__m256i a, __m256i b) {
    __m256i lows = _mm256_permute2x128_si256(a, b, 0x20);
    __m256i highs = _mm256_permute2x128_si256(a, b, 0x31);
    if constexpr (subtract_second) highs = _mm256_sign_epi16(highs, halves(1, -1));
    return _mm256_add_epi16(lows, highs);
}

// [a.low - a.high | b.low - b.high].
__attribute__((target("avx2"))) inline __m256i across_difference(__m256i a, __m256i b) {
    return _mm256_sub_epi16(_mm256_permute2x128_si256(a, b, 0x20),
                            _mm256_permute2x128_si256(a, b, 0x31));
}

template <int S>
__attribute__((target("avx2"))) inline __m256i rounded16(__m256i v) {
    __m256i bit = _mm256_and_si256(_mm256_srli_epi16(v, S - 1), _mm256_set1_epi16(1));
    return _mm256_add_epi16(_mm256_srai_epi16(v, S), bit);
}

// One pass: eight transforms side by side. In: p04 = [x0 | x4], p15 = [x1 | x5],
// p26 = [x2 | x6], p37 = [x3 | x7]. Out: [y0 | y1], [y7 | y6], [y3 | y2], [y4 | y5].
template <int S>
__attribute__((target("avx2"))) inline void transform16(__m256i p04, __m256i p15, __m256i p26,
                                                        __m256i p37, __m256i y[4]) {
    // Even part: [A | B] with A = 4 x0, B = 4 x4, and the products of x2 and x6.
    __m256i ab = _mm256_slli_epi16(p04, 2);
    __m256i m1 = T16(p26, C2, C6);  // [T2(x2) | T6(x6)]
    __m256i m2 = T16(p26, C6, C2);  // [T6(x2) | T2(x6)]
    // e0 = (A + T2x2) + (B + T6x6), e1 = (A + T6x2) - (B + T2x6),
    // e2 = (A - T6x2) - (B - T2x6), e3 = (A - T2x2) + (B - T6x6).
    __m256i e01 = across<true>(_mm256_add_epi16(ab, m1), _mm256_add_epi16(ab, m2));
    __m256i e32 = across<true>(_mm256_sub_epi16(ab, m1), _mm256_sub_epi16(ab, m2));
    // Odd part, as low-half and high-half terms of x1, x3 and of x5, x7:
    // o0 = (T1x1 + T3x3) + (T5x5 + T7x7), o1 = (T3x1 - T7x3) - (T1x5 + T5x7),
    // o2 = (T5x1 - T1x3) + (T7x5 + T3x7), o3 = (T7x1 - T5x3) + (T3x5 - T1x7).
    const __m256i low_minus = halves(-1, 1);
    __m256i q0 = _mm256_add_epi16(T16(p15, C1, C5), T16(p37, C3, C7));
    __m256i q1 = _mm256_add_epi16(T16(p15, C3, C1), _mm256_sign_epi16(T16(p37, C7, C5), low_minus));
    __m256i q2 = _mm256_add_epi16(T16(p15, C5, C7), _mm256_sign_epi16(T16(p37, C1, C3), low_minus));
    __m256i q3 = _mm256_sub_epi16(T16(p15, C7, C3), T16(p37, C5, C1));
    __m256i o01 = across<true>(q0, q1);
    __m256i o32 = across<false>(q3, q2);
    y[0] = rounded16<S>(_mm256_add_epi16(e01, o01));
    y[1] = _mm256_srai_epi16(_mm256_sub_epi16(e01, o01), S);
    y[2] = rounded16<S>(_mm256_add_epi16(e32, o32));
    y[3] = _mm256_srai_epi16(_mm256_sub_epi16(e32, o32), S);
}

// One pass with x4..x7 known to be 0 (their products are 0, and leaving out the additions of 0
// changes no value). In: p02 = [x0 | x2], p13 = [x1 | x3]. Out as transform16.
template <int S>
__attribute__((target("avx2"))) inline void transform16_half(__m256i p02, __m256i p13,
                                                             __m256i y[4]) {
    // [A | T2x2] and [A | T6x2], A = 4 x0 (the product with 1024 = 4 * 256 is exactly 4 x0).
    __m256i u = T16(p02, 1024, C2), w = T16(p02, 1024, C6);
    __m256i e01 = across<false>(u, w);      // e0 = A + T2x2, e1 = A + T6x2
    __m256i e32 = across_difference(u, w);  // e3 = A - T2x2, e2 = A - T6x2
    __m256i q0 = T16(p13, C1, C3);          // o0 = T1x1 + T3x3
    __m256i q1 = T16(p13, C3, C7);          // o1 = T3x1 - T7x3
    __m256i q2 = T16(p13, C5, C1);          // o2 = T5x1 - T1x3
    __m256i q3 = T16(p13, C7, C5);          // o3 = T7x1 - T5x3
    __m256i o01 = across<true>(q0, q1);
    __m256i o32 = across_difference(q3, q2);
    y[0] = rounded16<S>(_mm256_add_epi16(e01, o01));
    y[1] = _mm256_srai_epi16(_mm256_sub_epi16(e01, o01), S);
    y[2] = rounded16<S>(_mm256_add_epi16(e32, o32));
    y[3] = _mm256_srai_epi16(_mm256_sub_epi16(e32, o32), S);
}

// The transposition that prepares a pass: in, four registers of two rows each, taken as
// [row a columns 0-3, row b columns 0-3 | row a columns 4-7, row b columns 4-7] (v[0] rows 0
// and 1 of the eight, v[1] rows 2, 3, and so on); out, [column 0 | column 4],
// [column 1 | column 5], [column 2 | column 6], [column 3 | column 7], lane i holding row i.
__attribute__((target("avx2"))) inline void transpose16(const __m256i v[4], __m256i c[4]) {
    __m256i a0 = _mm256_unpacklo_epi16(v[0], v[1]), a1 = _mm256_unpackhi_epi16(v[0], v[1]);
    __m256i a2 = _mm256_unpacklo_epi16(v[2], v[3]), a3 = _mm256_unpackhi_epi16(v[2], v[3]);
    __m256i b0 = _mm256_unpacklo_epi16(a0, a1), b1 = _mm256_unpackhi_epi16(a0, a1);
    __m256i b2 = _mm256_unpacklo_epi16(a2, a3), b3 = _mm256_unpackhi_epi16(a2, a3);
    c[0] = _mm256_unpacklo_epi64(b0, b2);
    c[1] = _mm256_unpackhi_epi64(b0, b2);
    c[2] = _mm256_unpacklo_epi64(b1, b3);
    c[3] = _mm256_unpackhi_epi64(b1, b3);
}

// [row a | row b] as [row a columns 0-3, row b columns 0-3 | row a 4-7, row b 4-7], and
// [row b | row a] likewise with a first.
__attribute__((target("avx2"))) inline __m256i halves_of(__m256i ab) {
    return _mm256_permute4x64_epi64(ab, 0xD8);  // quadwords 0, 2, 1, 3
}
__attribute__((target("avx2"))) inline __m256i halves_of_swapped(__m256i ba) {
    return _mm256_permute4x64_epi64(ba, 0x72);  // quadwords 2, 0, 3, 1
}

__attribute__((target("avx2"))) inline __m256i swap_halves(__m256i v) {
    return _mm256_permute2x128_si256(v, v, 0x01);
}

}  // namespace

// Hot path where AVX2 is present: dequantisation of all 64 (a zero stays 0, 16-bit products),
// the DC-only shortcut, then both passes.
__attribute__((target("avx2"))) void inverse_dct_natural_avx2(int16_t out[64],
                                                              const int16_t quant[64],
                                                              const int16_t coefficients[64]) {
    const __m256i* c = reinterpret_cast<const __m256i*>(coefficients);
    const __m256i* q = reinterpret_cast<const __m256i*>(quant);
    __m256i r[4];  // [row 0 | row 1], [row 2 | row 3], ...
    for (int v = 0; v < 4; ++v)
        r[v] = _mm256_mullo_epi16(_mm256_loadu_si256(c + v), _mm256_loadu_si256(q + v));
    __m256i* o = reinterpret_cast<__m256i*>(out);

    // Only the DC value: the passes' rounding makes four values, rows 0-3 and rows 4-7 each
    // holding one value in columns 0-3 and one in columns 4-7.
    __m256i any = _mm256_or_si256(_mm256_or_si256(r[1], r[2]), r[3]);
    any = _mm256_or_si256(
        any, _mm256_andnot_si256(_mm256_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
                                 r[0]));
    if (_mm256_testz_si256(any, any)) {
        int32_t a = int16_t(_mm256_extract_epi16(r[0], 0)) * 4;
        int16_t w = int16_t(a);
        int16_t hi = int16_t((w >> 3) + ((w >> 2) & 1)), lo = int16_t(w >> 3);
        auto column = [](int16_t x, bool round) {
            int16_t v = int16_t(x * 4);
            return int16_t(round ? (v >> 4) + ((v >> 3) & 1) : v >> 4);
        };
        __m128i top =
            _mm_setr_epi16(column(hi, true), column(hi, true), column(hi, true), column(hi, true),
                           column(lo, true), column(lo, true), column(lo, true), column(lo, true));
        __m128i bottom = _mm_setr_epi16(column(hi, false), column(hi, false), column(hi, false),
                                        column(hi, false), column(lo, false), column(lo, false),
                                        column(lo, false), column(lo, false));
        __m256i t = _mm256_setr_m128i(top, top), b = _mm256_setr_m128i(bottom, bottom);
        _mm256_storeu_si256(o + 0, t);
        _mm256_storeu_si256(o + 1, t);
        _mm256_storeu_si256(o + 2, b);
        _mm256_storeu_si256(o + 3, b);
        return;
    }

    // Hot path of photographs: all values within rows 0-3 and columns 0-3. Both passes have
    // x4..x7 = 0 (rows 4-7 of the intermediate are zero, as zero rows transform to zeros).
    const __m256i high_columns =
        _mm256_setr_epi16(0, 0, 0, 0, -1, -1, -1, -1, 0, 0, 0, 0, -1, -1, -1, -1);
    __m256i low_rows = _mm256_or_si256(r[0], r[1]), high_rows = _mm256_or_si256(r[2], r[3]);
    if (_mm256_testz_si256(high_rows, high_rows) && _mm256_testz_si256(low_rows, high_columns)) {
        // Rows 0-3, columns 0-3 transposed: b0 = [column 0, column 1], b1 = [column 2,
        // column 3], four rows each; [b0 | b1] pairs x0 with x2 in lanes 0-3 (rows 0-3), and
        // with the quadwords swapped, x1 with x3. Lanes 4-7 hold other values: their outputs
        // are never used, as the column pass reads only columns 0-3 of the intermediate.
        __m128i a = _mm256_castsi256_si128(halves_of(r[0]));  // row 0, row 1: columns 0-3
        __m128i b = _mm256_castsi256_si128(halves_of(r[1]));  // row 2, row 3
        __m128i a0 = _mm_unpacklo_epi16(a, b), a1 = _mm_unpackhi_epi16(a, b);
        __m256i p02 = _mm256_setr_m128i(_mm_unpacklo_epi16(a0, a1), _mm_unpackhi_epi16(a0, a1));
        __m256i p13 = _mm256_shuffle_epi32(p02, 0x4E);
        __m256i y[4];
        transform16_half<3>(p02, p13, y);  // [y0|y1], [y7|y6], [y3|y2], [y4|y5], lanes 0-3
        // Column pass: instance n takes columns 0-3 of intermediate row n (quadword 0 of each
        // half). Gathered as [y0, y1 | y4, y5] and [y2, y3 | y6, y7], then transposed.
        __m256i g1 = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(y[0], y[3]), 0xD8);
        __m256i g2 = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(y[2], y[1]), 0x72);
        __m256i c0 = _mm256_unpacklo_epi16(g1, g2), c1 = _mm256_unpackhi_epi16(g1, g2);
        __m256i d0 = _mm256_unpacklo_epi16(c0, c1), d1 = _mm256_unpackhi_epi16(c0, c1);
        // d0 = [x0 of 0-3, x1 of 0-3 | x0 of 4-7, x1 of 4-7], d1 likewise for x2, x3.
        __m256i q02 = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(d0, d1), 0xD8);
        __m256i q13 = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(d0, d1), 0xD8);
        transform16_half<4>(q02, q13, y);
        _mm256_storeu_si256(o + 0, y[0]);
        _mm256_storeu_si256(o + 1, swap_halves(y[2]));
        _mm256_storeu_si256(o + 2, y[3]);
        _mm256_storeu_si256(o + 3, swap_halves(y[1]));
        return;
    }

    // Row pass: each lane one row's transform (x_j: column j), so the intermediate comes out
    // transposed, y_n holding output n of every row.
    __m256i v[4] = {halves_of(r[0]), halves_of(r[1]), halves_of(r[2]), halves_of(r[3])};
    __m256i x[4], y[4];
    transpose16(v, x);
    transform16<3>(x[0], x[1], x[2], x[3], y);  // [y0|y1], [y7|y6], [y3|y2], [y4|y5]

    // Column pass: the intermediate's rows in order 0..7 (y2 before y3, y6 before y7).
    v[0] = halves_of(y[0]);
    v[1] = halves_of_swapped(y[2]);
    v[2] = halves_of(y[3]);
    v[3] = halves_of_swapped(y[1]);
    transpose16(v, x);
    transform16<4>(x[0], x[1], x[2], x[3], y);  // output rows [0|1], [7|6], [3|2], [4|5]
    _mm256_storeu_si256(o + 0, y[0]);
    _mm256_storeu_si256(o + 1, swap_halves(y[2]));
    _mm256_storeu_si256(o + 2, y[3]);
    _mm256_storeu_si256(o + 3, swap_halves(y[1]));
}

}  // namespace zj

#endif
