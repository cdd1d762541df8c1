// The palette entries: the default palette and the mapping of pixel blocks to it.
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "palette/colour_mapper.h"
#include "state/library_state.h"
#include "zivojpeg.h"

extern "C" int16_t jdll_GetZivoDefPal(LOGPALETTE* palette) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        // init_guard comes first because it builds the palette tables; a failed start-up or a null
        // pointer gives 0 and leaves the caller's palette untouched.
        if (zj::init_guard() == 0 || !zj::lib.init_complete || palette == nullptr) return 0;
        zj::fill_default_palette(palette);
        return 1;
    });
}

extern "C" int16_t jdll_GetDefPalIndex(uint16_t* block, int16_t type) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        if (zj::init_guard() == 0 || !zj::lib.init_complete || block == nullptr) return 0;
        // Zero covers a mapper refusal, a null block and a failed start-up alike.
        return zj::map_to_default_palette(block, type) ? 1 : 0;
    });
}
