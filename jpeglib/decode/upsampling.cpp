// Upsampling: each chrominance sample is repeated over the luminance pixels it covers.
#include "upsampling.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zj {

namespace {
constexpr mcu_layout layouts[4] = {
    {9, 1, 8, 8, {0, 0, 0, 0}, {0, 0, 0, 0}},
    {8, 2, 16, 8, {0, 8, 0, 0}, {0, 0, 0, 0}},
    {13, 4, 32, 8, {0, 8, 16, 24}, {0, 0, 0, 0}},
    {19, 4, 16, 16, {0, 8, 0, 8}, {0, 0, 1, 1}},
};
}  // namespace

const mcu_layout* layout_for(int sampling_code) {
    for (const auto& l : layouts)
        if (l.sampling_code == sampling_code) return &l;
    return nullptr;
}

namespace {
// Each of the 8 x 8 output samples repeats the input sample H columns by V rows over it; the
// covered part of the input starts at (ROW0, COL0). All indices are constants, so the copies
// become a few wide moves and shuffles.
template <int H, int V, int ROW0, int COL0>
inline void replicate(const int16_t* __restrict in, int16_t* __restrict out) {
    for (int r = 0; r < 8; ++r) {
        const int16_t* s = in + 8 * (ROW0 + r / V) + COL0;
#if defined(__SSE2__)
        // Hot path: the 8 / H samples of the row, each widened to H lanes.
        __m128i v;
        if constexpr (H == 2) {
            v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            v = _mm_unpacklo_epi16(v, v);
        } else {
            int32_t two;
            std::memcpy(&two, s, 4);
            v = _mm_cvtsi32_si128(two);
            v = _mm_unpacklo_epi16(v, v);
            v = _mm_unpacklo_epi32(v, v);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * r), v);
#else
        for (int c = 0; c < 8; ++c) out[8 * r + c] = s[c / H];
#endif
    }
}
}  // namespace

void upsample_chroma(const int16_t in[64], int sampling_code, int k, int16_t out[64]) {
    switch (sampling_code * 4 + k) {
        case 8 * 4 + 0:
            return replicate<2, 1, 0, 0>(in, out);
        case 8 * 4 + 1:
            return replicate<2, 1, 0, 4>(in, out);
        case 13 * 4 + 0:
            return replicate<4, 1, 0, 0>(in, out);
        case 13 * 4 + 1:
            return replicate<4, 1, 0, 2>(in, out);
        case 13 * 4 + 2:
            return replicate<4, 1, 0, 4>(in, out);
        case 13 * 4 + 3:
            return replicate<4, 1, 0, 6>(in, out);
        case 19 * 4 + 0:
            return replicate<2, 2, 0, 0>(in, out);
        case 19 * 4 + 1:
            return replicate<2, 2, 0, 4>(in, out);
        case 19 * 4 + 2:
            return replicate<2, 2, 4, 0>(in, out);
        case 19 * 4 + 3:
            return replicate<2, 2, 4, 4>(in, out);
        default:
            std::memcpy(out, in, 64 * sizeof(int16_t));
    }
}

}  // namespace zj
