// jdll_GetZivoDefPal: the library's 238-colour default palette written into a caller's
// LOGPALETTE.
#include "decode/table_memory.h"
#include "interface/library_state.h"
#include "palette/palette_tables.h"
#include "zivojpeg.h"

extern "C" int16_t jdll_GetZivoDefPal(LOGPALETTE* palette) {
    if (zj::init_guard() == 0 || !zj::lib.init_complete || palette == nullptr) return 0;
    zj::lock_tables();
    zj::build_palette_tables();
    int count = palette->palNumEntries < zj::palette_colour_count ? palette->palNumEntries
                                                                  : zj::palette_colour_count;
    for (int i = 0; i < count; ++i) palette->palPalEntry[i] = zj::palette_colour(i);
    palette->palNumEntries = WORD(count);
    zj::unlock_tables();
    return 1;
}
