// Colour conversion on 256-bit vectors (AVX2), chosen at run time where the processor has
// them: the chroma terms sixteen at a time, and 24-bit pixels converted and packed two rows at
// a time, each row's 24 bytes put together with byte shuffles and written with two stores. The
// same 16-bit operations as the SSE2 and portable forms, so the same bytes.
#include "colour_conversion.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <cstring>

namespace zj {

namespace {

// (c * M + 128) >> 8 for c = -256..255 in 16-bit lanes, as h * c + ((l * c + 128) >> 8) with
// M = 256 h + l (the SSE2 form's identity, checked there).
struct split_multiplier {
    int16_t whole, fraction;
};
constexpr split_multiplier split(int32_t m) {
    return {int16_t((m + 128) >> 8), int16_t(m - 256 * ((m + 128) >> 8))};
}
constexpr split_multiplier to_r = split(718), cb_to_g = split(176), cr_to_g = split(366),
                           to_b = split(906);

__attribute__((target("avx2"))) inline __m256i scaled(__m256i c, split_multiplier s) {
    __m256i small = _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(s.fraction)),
                                     _mm256_set1_epi16(128));
    return _mm256_add_epi16(_mm256_mullo_epi16(c, _mm256_set1_epi16(s.whole)),
                            _mm256_srai_epi16(small, 8));
}

// The 16 chroma terms of luminance rows `row` and `row + 1` of a block that covers the terms
// from (row0, col0), each term repeated over H columns and V rows.
template <int H, int V>
__attribute__((target("avx2"))) inline __m256i covered(const int16_t* t, int row0, int col0,
                                                       int row) {
    const int16_t* a = t + 8 * (row0 + row / V) + col0;
    const int16_t* b = t + 8 * (row0 + (row + 1) / V) + col0;
    if constexpr (H == 1) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));  // b follows a
    } else if constexpr (H == 2) {
        __m256i v = _mm256_setr_m128i(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
        return _mm256_unpacklo_epi16(v, v);
    } else {
        int32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        __m256i v = _mm256_setr_m128i(_mm_cvtsi32_si128(x), _mm_cvtsi32_si128(y));
        v = _mm256_unpacklo_epi16(v, v);
        return _mm256_unpacklo_epi32(v, v);
    }
}

// Byte shuffles of one row: from [first channel 0-7 | middle channel 0-7] and
// [last channel 0-7 | ...], the row's bytes 0-15 and 16-23 (an index with the top bit set
// gives 0, which the other shuffle's byte fills).
constexpr int8_t Z = -128;
alignas(32) constexpr int8_t pair_bytes_0[32] = {0, 8, Z, 1, 9, Z, 2, 10, Z, 3, 11, Z, 4, 12, Z, 5,
                                                 0, 8, Z, 1, 9, Z, 2, 10, Z, 3, 11, Z, 4, 12, Z, 5};
alignas(32) constexpr int8_t last_bytes_0[32] = {Z, Z, 0, Z, Z, 1, Z, Z, 2, Z, Z, 3, Z, Z, 4, Z,
                                                 Z, Z, 0, Z, Z, 1, Z, Z, 2, Z, Z, 3, Z, Z, 4, Z};
alignas(32) constexpr int8_t pair_bytes_1[32] = {13, Z, 6, 14, Z, 7, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z,
                                                 13, Z, 6, 14, Z, 7, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z};
alignas(32) constexpr int8_t last_bytes_1[32] = {Z, 5, Z, Z, 6, Z, Z, 7, Z, Z, Z, Z, Z, Z, Z, Z,
                                                 Z, 5, Z, Z, 6, Z, Z, 7, Z, Z, Z, Z, Z, Z, Z, Z};

template <int H, int V>
__attribute__((target("avx2"))) void convert_place(const int16_t* y, const chroma_terms& terms,
                                                   int row0, int col0, bool r_first,
                                                   uint8_t* const* rows, size_t byte_x) {
    const __m256i bias = _mm256_set1_epi16(257);
    const __m256i s0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pair_bytes_0));
    const __m256i s1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(last_bytes_0));
    const __m256i s2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(pair_bytes_1));
    const __m256i s3 = _mm256_load_si256(reinterpret_cast<const __m256i*>(last_bytes_1));
    for (int row = 0; row < 8; row += 2) {
        __m256i yy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + 8 * row));
        __m256i e = _mm256_add_epi16(_mm256_add_epi16(yy, yy), bias);
        __m256i r =
            _mm256_srai_epi16(_mm256_add_epi16(e, covered<H, V>(terms.r, row0, col0, row)), 1);
        __m256i g =
            _mm256_srai_epi16(_mm256_sub_epi16(e, covered<H, V>(terms.g, row0, col0, row)), 1);
        __m256i b =
            _mm256_srai_epi16(_mm256_add_epi16(e, covered<H, V>(terms.b, row0, col0, row)), 1);
        __m256i first = r_first ? r : b, last = r_first ? b : r;
        // The saturating packs are the clamp to 0..255; each 128-bit half holds one row.
        __m256i pair = _mm256_packus_epi16(first, g);  // [first 0-7, G 0-7] per row
        __m256i third = _mm256_packus_epi16(last, last);
        __m256i head =
            _mm256_or_si256(_mm256_shuffle_epi8(pair, s0), _mm256_shuffle_epi8(third, s1));
        __m256i tail =
            _mm256_or_si256(_mm256_shuffle_epi8(pair, s2), _mm256_shuffle_epi8(third, s3));
        uint8_t* p0 = rows[row] + byte_x;
        uint8_t* p1 = rows[row + 1] + byte_x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p0), _mm256_castsi256_si128(head));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p0 + 16), _mm256_castsi256_si128(tail));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p1), _mm256_extracti128_si256(head, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p1 + 16), _mm256_extracti128_si256(tail, 1));
    }
}

}  // namespace

// Hot path where AVX2 is present: sixteen chroma samples per step, limited to -256..255.
__attribute__((target("avx2"))) void compute_chroma_terms_avx2(const int16_t* __restrict cb,
                                                               const int16_t* __restrict cr,
                                                               chroma_terms& __restrict terms) {
    const __m256i lo = _mm256_set1_epi16(-256), hi = _mm256_set1_epi16(255);
    for (int i = 0; i < 64; i += 16) {
        __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + i));
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + i));
        u = _mm256_min_epi16(_mm256_max_epi16(u, lo), hi);
        v = _mm256_min_epi16(_mm256_max_epi16(v, lo), hi);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.r + i), scaled(v, to_r));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.g + i),
                            _mm256_add_epi16(scaled(v, cr_to_g), scaled(u, cb_to_g)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(terms.b + i), scaled(u, to_b));
    }
}

__attribute__((target("avx2"))) void convert_place_block24_avx2(const int16_t* y,
                                                                const chroma_terms& terms,
                                                                int sampling_code, int k,
                                                                bool r_first, uint8_t* const* rows,
                                                                size_t byte_x) {
    switch (sampling_code) {
        case 8:
            return convert_place<2, 1>(y, terms, 0, 4 * k, r_first, rows, byte_x);
        case 13:
            return convert_place<4, 1>(y, terms, 0, 2 * k, r_first, rows, byte_x);
        case 19:
            return convert_place<2, 2>(y, terms, 4 * (k / 2), 4 * (k % 2), r_first, rows, byte_x);
        default:
            return convert_place<1, 1>(y, terms, 0, 0, r_first, rows, byte_x);
    }
}

}  // namespace zj

#endif
