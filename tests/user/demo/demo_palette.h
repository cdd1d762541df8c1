// The demo's own palette: a window that realises it on WM_QUERYNEWPALETTE and
// WM_PALETTECHANGED, as the viewer does, and says what the realisation gave.
#pragma once

#include <string>

#include "platform/gdi.h"
#include "platform/user.h"

// Makes the palette (64 colours that are neither static colours nor another program's) and
// realises it in `window` as the foreground palette would be. Returns what demo_realise says.
std::string demo_palette_on(HWND window);
// True once demo_palette_on was called.
bool demo_palette_used();
// Selects the palette into a DC of `window` with SelectPalette(..., FALSE), realises it and
// repaints when entries changed. Returns "realised N exact K sys10 R G B foreground F": the
// entries RealizePalette changed, how many of the 64 colours the system palette holds exactly,
// the system palette's entry 10 and whether `window` is the active window.
std::string demo_realise(HWND window);
