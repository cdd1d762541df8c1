// YCbCr to RGB through the colour tables' arithmetic (the JFIF conversion, rounded as the
// tables round it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace zj {

// Per sample, in 16-bit arithmetic: e = 2Y + 257; R = clamp((e + CrToR[Cr]) >> 1),
// G = clamp((e - CrToG[Cr] - CbToG[Cb]) >> 1), B = clamp((e + CbToB[Cb]) >> 1), clamp limiting
// to 0..255. Chroma values beyond -256..255 are first limited to that range, the tables' index
// range.
void convert_block_to_rgb(const int16_t* y, const int16_t* cb, const int16_t* cr, uint8_t* r,
                          uint8_t* g, uint8_t* b);

// The same in two steps, so that subsampled chroma is looked up once per chroma sample:
// the chroma terms CrToR[Cr], CrToG[Cr] + CbToG[Cb] and CbToB[Cb] of 64 chroma samples, then
// the conversion of 64 luminance samples with their (replicated) terms.
struct chroma_terms {
    int16_t r[64];
    int16_t g[64];
    int16_t b[64];
};
void compute_chroma_terms(const int16_t* cb, const int16_t* cr, chroma_terms& terms);
void convert_with_terms(const int16_t* y, const chroma_terms& terms, uint8_t* r, uint8_t* g,
                        uint8_t* b);
// The AVX2 forms, for processors that have it (cpu_has_avx2(); x86 builds only): the chroma
// terms, and one luminance block converted with the terms that cover it (block k of an MCU of
// sampling code 9, 8, 13 or 19) and placed as 8 rows of 8 whole 3-byte pixels at byte `byte_x`
// of rows[0..7], R first (RGB_888, JPG_24) or B first (BGR_888). It writes nothing else.
void compute_chroma_terms_avx2(const int16_t* cb, const int16_t* cr, chroma_terms& terms);
void convert_place_block24_avx2(const int16_t* y, const chroma_terms& terms, int sampling_code,
                                int k, bool r_first, uint8_t* const* rows, size_t byte_x);

// The same in portable C++; `compute_chroma_terms` and `convert_with_terms` are these where no
// vector unit is used.
void compute_chroma_terms_portable(const int16_t* cb, const int16_t* cr, chroma_terms& terms);
void convert_with_terms_portable(const int16_t* y, const chroma_terms& terms, uint8_t* r,
                                 uint8_t* g, uint8_t* b);

}  // namespace zj
