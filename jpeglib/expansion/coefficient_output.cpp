// Three ways from coefficients to rows, all over the same stages as the baseline scan loop:
// a grey frame block by block (write_grey_block); a colour frame of a sampling code MCU by MCU
// as the scan loop places them (write_colour_mcu, or the blocks themselves for RAW_BLOCKS); any
// other sampling through the sample rows of one MCU row, from which each 8 x 8 pixel block takes
// its samples, every one repeated over the pixels it covers, and is converted as a 1x1 MCU.
#include "expansion/coefficient_output.h"

#include <cstring>

#include "decode/inverse_dct.h"
#include "decode/mcu_writer.h"
#include "decode/upsampling.h"
#include "state/callbacks.h"

namespace zj {

namespace {

// The block's coefficients (zigzag order) put in natural order, then the baseline's transform.
void transform(const extended_frame& f, const coefficient_buffer& b, int c, uint32_t bx,
               uint32_t by, int16_t out[64]) {
    const int16_t* zigzag = b.block(f.geometry, c, bx, by);
    alignas(32) int16_t natural[64];
    for (int k = 0; k < 64; ++k) natural[natural_order[k]] = zigzag[k];
    inverse_dct_natural(out, f.quant[c], natural);
}

void grey_strip(const extended_request& r, const extended_frame& f, const coefficient_buffer& b,
                uint32_t k) {
    strip_rows rows{r.layout.row, r.ctl->width};
    alignas(16) int16_t samples[64];
    uint32_t blocks = (uint32_t{r.ctl->width} + 7) / 8;
    for (uint32_t bx = 0; bx < blocks; ++bx) {
        transform(f, b, 0, bx, k, samples);
        write_grey_block(samples, rows, bx * 8);
    }
}

// Strip k is MCU row k of a frame whose luminance factors a sampling code names and whose
// chrominance is sampled 1x1.
void coded_strip(const extended_request& r, const extended_frame& f, const coefficient_buffer& b,
                 const mcu_layout& layout, uint32_t k) {
    const frame_geometry& g = f.geometry;
    const int h = g.c[0].h, v = g.c[0].v;
    const uint32_t mcus = (uint32_t{r.ctl->width} + uint32_t(layout.width) - 1) / layout.width;
    if (r.dest.output_format == RAW_BLOCKS) {
        // The blocks go into the strip buffer, 128 bytes each, in decoding order.
        auto* block = reinterpret_cast<int16_t*>(r.layout.row[0]);
        for (uint32_t m = 0; m < mcus; ++m) {
            for (int i = 0; i < v * h; ++i, block += 64)
                transform(f, b, 0, m * h + uint32_t(i % h), k * v + uint32_t(i / h), block);
            transform(f, b, 1, m, k, block);
            transform(f, b, 2, m, k, block + 64);
            block += 128;
        }
        return;
    }
    strip_rows rows{r.layout.row, r.ctl->width};
    alignas(16) mcu_samples samples;
    for (uint32_t m = 0; m < mcus; ++m) {
        for (int i = 0; i < v * h; ++i)
            transform(f, b, 0, m * h + uint32_t(i % h), k * v + uint32_t(i / h), samples.y[i]);
        transform(f, b, 1, m, k, samples.cb);
        transform(f, b, 2, m, k, samples.cr);
        write_colour_mcu(samples, layout.sampling_code, r.dest.output_format, rows,
                         m * uint32_t(layout.width));
    }
}

// The sample rows of MCU row `my`: each component's 8 Vi rows of samples.
void transform_mcu_row(const extended_frame& f, const coefficient_buffer& b, uint32_t my) {
    const frame_geometry& g = f.geometry;
    alignas(16) int16_t samples[64];
    for (int c = 0; c < g.components; ++c) {
        const component_geometry& k = g.c[c];
        for (int v = 0; v < k.v; ++v)
            for (uint32_t bx = 0; bx < k.blocks_wide; ++bx) {
                transform(f, b, c, bx, my * uint32_t(k.v) + uint32_t(v), samples);
                for (int row = 0; row < 8; ++row)
                    std::memcpy(b.plane_row(g, c, v * 8 + row) + bx * 8, samples + 8 * row,
                                8 * sizeof(int16_t));
            }
    }
}

// Strip k of any other sampling: 8 image rows, part `sub` of its MCU row's 8 Vmax rows.
void any_strip(const extended_request& r, const extended_frame& f, const coefficient_buffer& b,
               uint32_t k) {
    const frame_geometry& g = f.geometry;
    const uint32_t my = k / uint32_t(g.v_max), sub = k % uint32_t(g.v_max);
    if (sub == 0) transform_mcu_row(f, b, my);
    strip_rows rows{r.layout.row, r.ctl->width};
    alignas(16) mcu_samples samples;
    int16_t* planes[3] = {samples.y[0], samples.cb, samples.cr};
    const uint32_t blocks = (uint32_t{r.ctl->width} + 7) / 8;
    for (uint32_t bx = 0; bx < blocks; ++bx) {
        for (int c = 0; c < 3; ++c) {
            const component_geometry& kc = g.c[c];
            for (int row = 0; row < 8; ++row) {
                const int16_t* from =
                    b.plane_row(g, c, int((sub * 8 + uint32_t(row)) / uint32_t(kc.v_factor)));
                int16_t* to = planes[c] + 8 * row;
                uint32_t x = bx * 8;
                if (kc.h_factor == 1) {
                    std::memcpy(to, from + x, 8 * sizeof(int16_t));
                } else {
                    for (int col = 0; col < 8; ++col)
                        to[col] = from[(x + uint32_t(col)) / uint32_t(kc.h_factor)];
                }
            }
        }
        write_colour_mcu(samples, SAMPLING_HR, r.dest.output_format, rows, bx * 8);
    }
}

}  // namespace

int16_t output_coefficients(extended_request& r, const extended_frame& f,
                            const coefficient_buffer& b) {
    strip_layout& layout = r.layout;
    const mcu_layout* coded = f.geometry.components == 3 ? layout_for(r.ctl->sampling) : nullptr;
    for (uint32_t k = 0; k < layout.strips; ++k) {
        if (abort_requested()) return r.ctl->status = JPEG_ABORTED;
        aim_strip_rows(r.dest, &layout, k);
        if (r.dest.output_format != RAW_BLOCKS) clear_row_padding(layout);
        if (f.geometry.components == 1)
            grey_strip(r, f, b, k);
        else if (coded)
            coded_strip(r, f, b, *coded, k);
        else
            any_strip(r, f, b, k);
        bool last = k + 1 == layout.strips;
        if (!last) call_meter_pass(2, 2, k, layout.strips);
        int rows = layout.strip_height - (last ? layout.missing_rows : 0);
        if (int16_t s = deliver_strip(r.ctl, r.dest, layout, k, rows)) return s;
    }
    return 0;
}

}  // namespace zj
