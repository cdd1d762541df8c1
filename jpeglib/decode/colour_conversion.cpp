// Colour conversion of one block. The table entries are evaluated by their formulas (a multiply
// and a shift), which lets the compiler process several samples at once; the results are the
// table values exactly.
#include "colour_conversion.h"

#include "decoder_tables.h"

namespace zj {

namespace {
inline int32_t limit(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline uint8_t clamp_pixel(int32_t sum) { return uint8_t(limit(int16_t(sum) >> 1, 0, 255)); }
}  // namespace

void convert_block_to_rgb(const int16_t y[64], const int16_t cb[64], const int16_t cr[64],
                          uint8_t r[64], uint8_t g[64], uint8_t b[64]) {
    for (int i = 0; i < 64; ++i) {
        int32_t e = 2 * int32_t(y[i]) + 257;
        int32_t u = limit(cb[i], -256, 255);
        int32_t v = limit(cr[i], -256, 255);
        r[i] = clamp_pixel(e + chroma_to_r(v));
        g[i] = clamp_pixel(e - chroma_cr_to_g(v) - chroma_cb_to_g(u));
        b[i] = clamp_pixel(e + chroma_to_b(u));
    }
}

}  // namespace zj
