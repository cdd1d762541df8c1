// Constants and entry formulas of the decoder's lookup tables. The tables in the table memory are
// built from these formulas, and the decoding stages use the same formulas directly where
// arithmetic is cheaper than a look-up, so both give the same values.
#pragma once

#include <cstdint>

namespace zj {

// C_k = round(1024 * sqrt(2) * cos(k * pi / 16)) for k = 1, 2, 3, 5, 6, 7, in table order.
constexpr int32_t idct_constants[6] = {1420, 1338, 1204, 805, 554, 283};

// Entries of the inverse colour tables for a chroma value c = -256..255: twice 1.402, 0.34375,
// 0.71484 and 1.7695 scaled by 256, rounded by an arithmetic shift.
constexpr int16_t chroma_to_r(int32_t c) {
    return int16_t((c * 718 + 128) >> 8);
}
constexpr int16_t chroma_cb_to_g(int32_t c) {
    return int16_t((c * 176 + 128) >> 8);
}
constexpr int16_t chroma_cr_to_g(int32_t c) {
    return int16_t((c * 366 + 128) >> 8);
}
constexpr int16_t chroma_to_b(int32_t c) {
    return int16_t((c * 906 + 128) >> 8);
}

void fill_idct_tables(int16_t* base);
void fill_forward_colour_tables(int16_t* base);
void fill_inverse_colour_tables(int16_t* cr_to_r, int16_t* cb_to_g, int16_t* cr_to_g,
                                int16_t* cb_to_b);
void fill_clamp_table(int16_t* clamp);

}  // namespace zj
