// Building the default palette's lookup tables from the box table, and the palette colours.
#include "palette/palette_tables.h"

#include <cstring>

#include "decode/table_memory.h"
#include "palette/box_table.h"

namespace zj {

namespace {

constexpr int cell_count = 16;

uint8_t* value_table(uint32_t which) {
    return tables.palette_slices + which;
}

// Tables 1 and 2: each run of boxes with the same Y start is the next slice; every Y' whose
// Y' + 128 lies in the slice's range gets the slice and its distance from the slice centre.
void build_slice_tables() {
    uint8_t* slice_of = value_table(palette_table::y_slice);
    int8_t* error_of = reinterpret_cast<int8_t*>(value_table(palette_table::y_error));
    std::memset(slice_of, 0, 256 - 128);
    std::memset(slice_of + 256 + 128, palette_slice_count - 1, 128);
    std::memset(error_of, 0, 512);
    int slice = -1;
    int16_t previous_start = -1;
    for (const palette_box& b : palette_boxes) {
        if (b.y_start == previous_start) continue;
        previous_start = b.y_start;
        ++slice;
        for (int v = 4 * b.y_start; v < 4 * (b.y_start + b.y_length); ++v) {
            slice_of[v + 128] = uint8_t(slice);
            error_of[v + 128] = int8_t(v - 4 * b.y_centre);
        }
    }
}

// Tables 3 and 4: 16 cells of 16 steps each; values beyond -128..127 take the end cells.
void build_cell_tables() {
    uint8_t* cb_of = value_table(palette_table::cb_cell);
    uint8_t* cr_of = value_table(palette_table::cr_cell);
    for (int v = -256; v < 256; ++v) {
        int cell = v < -128 ? 0 : v > 127 ? cell_count - 1 : (v + 128) / 16;
        cb_of[v + 256] = uint8_t(cell * 16);
        cr_of[v + 256] = uint8_t(cell);
    }
}

// Tables 5 and 6: for every slice and cell pair, the first box of the slice that reaches the
// cell's Cb start and holds its Cr start.
void build_box_tables() {
    int slice = -1;
    int16_t previous_start = -1;
    for (int first = 0; first < palette_box_count; ++first) {
        if (palette_boxes[first].y_start == previous_start) continue;
        previous_start = palette_boxes[first].y_start;
        ++slice;
        for (int l = 0; l < cell_count; ++l) {
            int cb_start = -32 + 4 * l;
            for (int m = 0; m < cell_count; ++m) {
                int cr_start = -32 + 4 * m;
                int box = first;
                while (box < palette_box_count - 1) {
                    const palette_box& b = palette_boxes[box];
                    if (b.cb_start + b.cb_length > cb_start && b.cr_start <= cr_start &&
                        cr_start < b.cr_start + b.cr_length)
                        break;
                    ++box;
                }
                uint32_t at = uint32_t(slice) * palette_table::cell_entries + l * 16 + m;
                tables.box_index[at] = uint8_t(box);
                tables.cb_centre[at] = uint8_t(int8_t(4 * palette_boxes[box].cb_centre));
                tables.cr_centre[at] = uint8_t(int8_t(4 * palette_boxes[box].cr_centre));
            }
        }
    }
}

int clamp6(int v) {
    return v < 0 ? 0 : v > 63 ? 63 : v;
}

}  // namespace

void build_palette_tables() {
    regenerate_palette_boxes();
    if (!table_base()) return;
    build_slice_tables();
    build_cell_tables();
    build_box_tables();
}

PALETTEENTRY palette_colour(int i) {
    const palette_box& b = palette_boxes[i];
    // ">> 6" on negative values rounds toward minus infinity, as the colour rule requires.
    int r = clamp6((64 * b.y_centre + 90 * b.cr_centre) >> 6);
    int g = clamp6((64 * b.y_centre - 21 * b.cb_centre - 46 * b.cr_centre) >> 6);
    int bl = clamp6((64 * b.y_centre + 113 * b.cb_centre) >> 6);
    return PALETTEENTRY{BYTE(r * 4), BYTE(g * 4), BYTE(bl * 4), 0};
}

}  // namespace zj
