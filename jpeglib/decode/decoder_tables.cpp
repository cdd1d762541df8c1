// The decoder's lookup tables in the table memory, built once at initialisation: the inverse-DCT
// multiplication tables, the forward and inverse colour tables and the clamping table.
#include "decoder_tables.h"

#include "table_memory.h"

namespace zj {

// T_k(x) = floor(x * C_k / 256) for x = -1024..1023, by stepping a 32-bit accumulator.
void fill_idct_tables(int16_t* base) {
    for (int k = 0; k < 6; ++k) {
        int16_t* t = base + k * idct_table_entries;
        int32_t c = idct_constants[k];
        int32_t accumulator = -1024 * c;
        for (uint32_t i = 0; i < idct_table_entries; ++i, accumulator += c)
            t[i] = int16_t(accumulator >> 8);
    }
}

// RGB to YCbCr weights times 25600, halved and rounded: each entry is twice the weighted value.
void fill_forward_colour_tables(int16_t* base) {
    static constexpr int32_t weight[7] = {7654, 15027, 2918, 4319, 8481, 10719, 2081};
    for (int t = 0; t < 7; ++t)
        for (int32_t v = 0; v < 256; ++v)
            base[t * 256 + v] = int16_t((v * weight[t] + 6400) / 12800);
}

void fill_inverse_colour_tables(int16_t* cr_to_r, int16_t* cb_to_g, int16_t* cr_to_g,
                                int16_t* cb_to_b) {
    for (int32_t i = 0; i < 512; ++i) {
        cr_to_r[i] = chroma_to_r(i - 256);
        cb_to_g[i] = chroma_cb_to_g(i - 256);
        cr_to_g[i] = chroma_cr_to_g(i - 256);
        cb_to_b[i] = chroma_to_b(i - 256);
    }
}

void fill_clamp_table(int16_t* clamp) {
    for (int32_t j = 0; j < 1536; ++j) {
        int32_t v = j - 512;
        clamp[j] = int16_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}

void fill_decoder_tables() {
    if (!table_base()) return;
    fill_idct_tables(tables.idct_multiply);
    fill_forward_colour_tables(tables.forward_colour);
    fill_inverse_colour_tables(tables.cr_to_r, tables.cb_to_g, tables.cr_to_g, tables.cb_to_b);
    fill_clamp_table(tables.clamp);
}

}  // namespace zj
