// The default palette's lookup tables in the table memory and its colours.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zj {

constexpr int palette_colour_count = 238;

// Offsets of the four value tables inside the palette_slices region; each has 512 byte entries
// indexed by value + 256 for values -256..255.
namespace palette_table {
constexpr uint32_t y_slice = 0;         // Y' -> slice 0..13
constexpr uint32_t cb_cell = 512;       // Cb' -> cell * 16
constexpr uint32_t cr_cell = 1024;      // Cr' -> cell
constexpr uint32_t y_error = 1536;      // Y' -> (Y' + 128) - 4 * slice centre (signed)
constexpr uint32_t cell_entries = 256;  // box, Cb and Cr centre tables: slice * 256 + cell
}  // namespace palette_table

// Regenerates the mirrored boxes and rebuilds the slice, cell, error, box and centre tables.
// The table memory must be locked by the caller.
void build_palette_tables();

// Colour of palette entry i (0..237), from its box centre converted to RGB.
PALETTEENTRY palette_colour(int i);

}  // namespace zj
