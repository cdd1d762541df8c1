// The library's 238-colour default palette written into a caller's LOGPALETTE.
#include "decode/table_memory.h"
#include "palette/colour_mapper.h"
#include "palette/palette_tables.h"

namespace zj {

void fill_default_palette(LOGPALETTE* palette) {
    lock_tables();
    build_palette_tables();
    int count = palette->palNumEntries < palette_colour_count ? palette->palNumEntries
                                                              : palette_colour_count;
    for (int i = 0; i < count; ++i) palette->palPalEntry[i] = palette_colour(i);
    palette->palNumEntries = WORD(count);
    unlock_tables();
}

}  // namespace zj
