// Upsampling: each chrominance sample is repeated over the luminance pixels it covers.
#include "upsampling.h"

#include <cstring>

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

void upsample_chroma(const int16_t in[64], int sampling_code, int k, int16_t out[64]) {
    switch (sampling_code) {
        case 8:
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) out[8 * r + c] = in[8 * r + 4 * k + c / 2];
            break;
        case 13:
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) out[8 * r + c] = in[8 * r + 2 * k + c / 4];
            break;
        case 19: {
            const int16_t* quadrant = in + 32 * (k / 2) + 4 * (k % 2);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) out[8 * r + c] = quadrant[8 * (r / 2) + c / 2];
            break;
        }
        default:
            std::memcpy(out, in, 64 * sizeof(int16_t));
            break;
    }
}

}  // namespace zj
