// The demo's own palette and its realisation (see demo_palette.h).
#include "demo_palette.h"

#include <cstdio>

namespace {

constexpr int kColours = 64;
HPALETTE g_palette = 0;

// Entry i of the ramp: red climbs and blue falls in steps of 4, so entry 0 is (1, 200, 255) and
// entry 63 is (253, 200, 3), and no two entries are equal.
PALETTEENTRY colour(int i) {
    // Green 200 is in no static colour and in no entry of the automation's other program.
    return PALETTEENTRY{static_cast<BYTE>(i * 4 + 1), 200, static_cast<BYTE>(255 - i * 4), 0};
}

}  // namespace

std::string demo_palette_on(HWND window) {
    if (!g_palette) {
        // LOGPALETTE declares room for one entry only; this struct has the same leading layout
        // with space for all 64.
        struct {
            WORD version;
            WORD count;
            PALETTEENTRY entries[kColours];
        } logical{0x300, kColours, {}};
        for (int i = 0; i < kColours; ++i) logical.entries[i] = colour(i);
        g_palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&logical));
    }
    return demo_realise(window);
}

bool demo_palette_used() {
    return g_palette != 0;
}

std::string demo_realise(HWND window) {
    HDC dc = GetDC(window);
    HPALETTE old = SelectPalette(dc, g_palette, FALSE);
    UINT changed = RealizePalette(dc);
    PALETTEENTRY system[256];
    UINT n = GetSystemPaletteEntries(dc, 0, 256, system);
    int exact = 0;
    for (int i = 0; i < kColours; ++i) {
        PALETTEENTRY want = colour(i);
        // The break counts a wanted colour once even if the system palette holds it twice, so
        // exact cannot pass 64.
        for (UINT k = 0; k < n; ++k)
            if (system[k].peRed == want.peRed && system[k].peGreen == want.peGreen &&
                system[k].peBlue == want.peBlue) {
                ++exact;
                break;
            }
    }
    // The old palette goes back in before the DC is released, so the DC no longer holds ours.
    SelectPalette(dc, old, FALSE);
    ReleaseDC(window, dc);
    if (changed) InvalidateRect(window, nullptr, FALSE);
    char text[120];
    snprintf(text, sizeof text, "realised %u exact %d sys10 %d %d %d foreground %d", changed, exact,
             n > 10 ? system[10].peRed : -1, n > 10 ? system[10].peGreen : -1,
             n > 10 ? system[10].peBlue : -1, GetActiveWindow() == window ? 1 : 0);
    return text;
}
