// Colour conversion of one block. The table entries are evaluated by their formulas (a multiply
// and a shift), which lets the compiler convert several samples at once; the results are the
// table values exactly.
#include "colour_conversion.h"

#include "decoder_tables.h"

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

void convert_with_terms(const int16_t* __restrict y, const chroma_terms& __restrict terms,
                        uint8_t* __restrict r, uint8_t* __restrict g, uint8_t* __restrict b) {
    for (int i = 0; i < 64; ++i) {
        int32_t e = 2 * int32_t(y[i]) + 257;
        r[i] = clamp_pixel(e + terms.r[i]);
        g[i] = clamp_pixel(e - terms.g[i]);
        b[i] = clamp_pixel(e + terms.b[i]);
    }
}

void convert_block_to_rgb(const int16_t* y, const int16_t* cb, const int16_t* cr, uint8_t* r,
                          uint8_t* g, uint8_t* b) {
    chroma_terms terms;
    compute_chroma_terms(cb, cr, terms);
    convert_with_terms(y, terms, r, g, b);
}

}  // namespace zj
