// The colour mapper behind jdll_GetDefPalIndex: maps a block of 64 RGB pixels to indices of the
// default palette. Each pixel is converted to YCbCr with the forward colour tables, looked up
// through the box tables, and carries its quantisation error (and the block's dither value for
// the first pixel) to the next.
#include "palette/colour_mapper.h"

#include <cstdint>

#include "decode/table_memory.h"
#include "palette/dither_state.h"
#include "palette/palette_tables.h"
#include "zivojpeg.h"

namespace zj {

namespace {

struct rgb_block {
    int16_t r[64], g[64], b[64];
};

// Step 1: unpack the pixels to R, G, B on the 8-bit scale.
bool unpack_block(const uint16_t* block, int16_t type, rgb_block& px) {
    switch (type) {
        case RGB_565:
            for (int i = 0; i < 64; ++i) {
                uint16_t p = block[i];
                px.r[i] = int16_t((p & 0xF800) >> 8);
                px.g[i] = int16_t((p & 0x07E0) >> 3);
                px.b[i] = int16_t((p & 0x001F) << 3);
            }
            return true;
        case RGB_555:
            for (int i = 0; i < 64; ++i) {
                uint16_t p = block[i];
                px.r[i] = int16_t(((p >> 10) & 0x1F) * 8);
                px.g[i] = int16_t((p & 0x03E0) >> 2);
                px.b[i] = int16_t((p & 0x001F) << 3);
            }
            return true;
        case RGB_888:
        case BGR_888:
            // Words outside 0..255 are taken by their low byte so every table index stays valid.
            for (int i = 0; i < 64; ++i) {
                px.r[i] = int16_t(block[i] & 0xFF);
                px.g[i] = int16_t(block[64 + i] & 0xFF);
                px.b[i] = int16_t(block[128 + i] & 0xFF);
            }
            return true;
        default:
            return false;
    }
}

// The value tables are indexed by value + 256 for -256..255; values are clipped to that range.
int table_index(int v) {
    return (v < -256 ? -256 : v > 255 ? 255 : v) + 256;
}

int limit_carry(int e) {
    return e < -16 ? -10 : e > 16 ? 10 : e;
}

void map_block(const rgb_block& px, uint16_t* indices) {
    const int16_t* ty_r = tables.forward_colour + 0 * 256;
    const int16_t* ty_g = tables.forward_colour + 1 * 256;
    const int16_t* ty_b = tables.forward_colour + 2 * 256;
    const int16_t* tcb_r = tables.forward_colour + 3 * 256;
    const int16_t* tcb_g = tables.forward_colour + 4 * 256;
    const int16_t* tcr_g = tables.forward_colour + 5 * 256;
    const int16_t* tcr_b = tables.forward_colour + 6 * 256;
    const uint8_t* slice_of = tables.palette_slices + palette_table::y_slice;
    const uint8_t* cb_cell_of = tables.palette_slices + palette_table::cb_cell;
    const uint8_t* cr_cell_of = tables.palette_slices + palette_table::cr_cell;
    const int8_t* y_error_of =
        reinterpret_cast<const int8_t*>(tables.palette_slices + palette_table::y_error);

    // Step 3: the block's dither value seeds the first pixel's carries.
    int d = next_dither_value();
    int e_y = d, e_cb = -d, e_cr = int16_t(d ^ 7);
    for (int i = 0; i < 64; ++i) {
        // Step 2: signed 16-bit conversion with arithmetic shifts.
        int r = px.r[i], g = px.g[i], b = px.b[i];
        int y = int16_t(ty_r[r] + ty_g[g] + ty_b[b] - 255) >> 1;
        int cb = int16_t(b - tcb_r[r] - tcb_g[g] + 1) >> 1;
        int cr = int16_t(r - tcr_g[g] - tcr_b[b] + 1) >> 1;
        // Step 4.
        int y2 = table_index(y + e_y), cb2 = table_index(cb + e_cb), cr2 = table_index(cr + e_cr);
        uint32_t at =
            slice_of[y2] * palette_table::cell_entries + cb_cell_of[cb2] + cr_cell_of[cr2];
        indices[i] = tables.box_index[at];
        e_y = y_error_of[y2];
        e_cb = e_cr = 0;
        if (y2 - 256 > -80 && y2 - 256 < 80) {
            e_cb = limit_carry((cb2 - 256) - int8_t(tables.cb_centre[at]));
            e_cr = limit_carry((cr2 - 256) - int8_t(tables.cr_centre[at]));
        }
    }
}

}  // namespace

bool map_to_default_palette(uint16_t* block, int16_t type) {
    rgb_block px;
    if (!unpack_block(block, type, px)) return false;
    lock_tables();
    if (!table_base()) return false;
    map_block(px, block + 192);
    unlock_tables();
    return true;
}

}  // namespace zj
