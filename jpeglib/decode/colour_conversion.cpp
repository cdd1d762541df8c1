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
inline int32_t limit(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline uint8_t clamp_pixel(int32_t sum) { return uint8_t(limit(int16_t(sum) >> 1, 0, 255)); }
}  // namespace

void compute_chroma_terms(const int16_t* __restrict cb, const int16_t* __restrict cr,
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
