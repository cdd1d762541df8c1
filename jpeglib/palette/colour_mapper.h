// The colour mapper and the default palette behind the palette entries.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace zj {

// Maps the 64 pixels of `block` (RGB_565 or RGB_555 words, or RGB_888 / BGR_888 as three planes
// of 64 words) to default-palette indices stored from block + 192; false for another type.
bool map_to_default_palette(uint16_t* block, int16_t type);

// Writes the default palette's colours into `palette`, at most palNumEntries of them, and sets
// palNumEntries to the count written.
void fill_default_palette(LOGPALETTE* palette);

}  // namespace zj
