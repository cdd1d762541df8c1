// Colour conversion of one block. The table entries are evaluated by their formulas (a multiply
// and a shift), which lets the compiler convert several samples at once; the results are the
// table values exactly.
#include "colour_conversion.h"

#include "decoder_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zj {

namespace {
inline int32_t limit(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
inline uint8_t clamp_pixel(int32_t sum) {
    return uint8_t(limit(int16_t(sum) >> 1, 0, 255));
}
}  // namespace

void compute_chroma_terms_portable(const int16_t* __restrict cb, const int16_t* __restrict cr,
                                   chroma_terms& __restrict terms) {
    for (int i = 0; i < 64; ++i) {
        int32_t u = limit(cb[i], -256, 255);
        int32_t v = limit(cr[i], -256, 255);
        terms.r[i] = chroma_to_r(v);
        terms.g[i] = int16_t(chroma_cr_to_g(v) + chroma_cb_to_g(u));
        terms.b[i] = chroma_to_b(u);
    }
}

void convert_with_terms_portable(const int16_t* __restrict y, const chroma_terms& __restrict terms,
                                 uint8_t* __restrict r, uint8_t* __restrict g,
                                 uint8_t* __restrict b) {
    for (int i = 0; i < 64; ++i) {
        int32_t e = 2 * int32_t(y[i]) + 257;
        r[i] = clamp_pixel(e + terms.r[i]);
        g[i] = clamp_pixel(e - terms.g[i]);
        b[i] = clamp_pixel(e + terms.b[i]);
    }
}

#if defined(__SSE2__)
namespace {
// (c * M + 128) >> 8 for c = -256..255 in 16-bit lanes: with M = 256 h + l, l in -127..127, it
// is h * c + ((l * c + 128) >> 8), and l * c + 128 fits 16 bits.
struct split_multiplier {
    int16_t whole, fraction;
};
constexpr split_multiplier split(int32_t m) {
    return {int16_t((m + 128) >> 8), int16_t(m - 256 * ((m + 128) >> 8))};
}
constexpr bool fits(split_multiplier s) {
    return s.fraction >= -127 && s.fraction <= 127;
}
constexpr split_multiplier to_r = split(718), cb_to_g = split(176), cr_to_g = split(366),
                           to_b = split(906);
static_assert(fits(to_r) && fits(cb_to_g) && fits(cr_to_g) && fits(to_b));
static_assert(chroma_to_r(1) == int16_t((718 + 128) >> 8) && chroma_cb_to_g(-256) == -176 &&
              chroma_cr_to_g(-256) == -366 && chroma_to_b(255) == int16_t((255 * 906 + 128) >> 8));

inline __m128i scaled(__m128i c, split_multiplier s) {
    __m128i small =
        _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(s.fraction)), _mm_set1_epi16(128));
    return _mm_add_epi16(_mm_mullo_epi16(c, _mm_set1_epi16(s.whole)), _mm_srai_epi16(small, 8));
}
}  // namespace

// Hot path: eight chroma samples per step, limited to -256..255 and scaled as above.
void compute_chroma_terms(const int16_t* __restrict cb, const int16_t* __restrict cr,
                          chroma_terms& __restrict terms) {
    const __m128i lo = _mm_set1_epi16(-256), hi = _mm_set1_epi16(255);
    for (int i = 0; i < 64; i += 8) {
        __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i));
        u = _mm_min_epi16(_mm_max_epi16(u, lo), hi);
        v = _mm_min_epi16(_mm_max_epi16(v, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(terms.r + i), scaled(v, to_r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(terms.g + i),
                         _mm_add_epi16(scaled(v, cr_to_g), scaled(u, cb_to_g)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(terms.b + i), scaled(u, to_b));
    }
}

// Hot path: eight samples per step in 16-bit lanes, which wrap as the conversion's sums do; the
// saturating pack to bytes is the clamp to 0..255.
void convert_with_terms(const int16_t* __restrict y, const chroma_terms& __restrict terms,
                        uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b) {
    const __m128i bias = _mm_set1_epi16(257);
    for (int i = 0; i < 64; i += 16) {
        __m128i out[3][2];
        for (int h = 0; h < 2; ++h) {
            int j = i + 8 * h;
            __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + j));
            __m128i e = _mm_add_epi16(_mm_add_epi16(yy, yy), bias);
            auto load = [j](const int16_t* t) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j));
            };
            out[0][h] = _mm_srai_epi16(_mm_add_epi16(e, load(terms.r)), 1);
            out[1][h] = _mm_srai_epi16(_mm_sub_epi16(e, load(terms.g)), 1);
            out[2][h] = _mm_srai_epi16(_mm_add_epi16(e, load(terms.b)), 1);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), _mm_packus_epi16(out[0][0], out[0][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + i), _mm_packus_epi16(out[1][0], out[1][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), _mm_packus_epi16(out[2][0], out[2][1]));
    }
}
#else
void compute_chroma_terms(const int16_t* cb, const int16_t* cr, chroma_terms& terms) {
    compute_chroma_terms_portable(cb, cr, terms);
}

void convert_with_terms(const int16_t* y, const chroma_terms& terms, uint8_t* r, uint8_t* g,
                        uint8_t* b) {
    convert_with_terms_portable(y, terms, r, g, b);
}
#endif

void convert_block_to_rgb(const int16_t* y, const int16_t* cb, const int16_t* cr, uint8_t* r,
                          uint8_t* g, uint8_t* b) {
    chroma_terms terms;
    compute_chroma_terms(cb, cr, terms);
    convert_with_terms(y, terms, r, g, b);
}

}  // namespace zj
