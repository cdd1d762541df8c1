// The image's logical palette and its realisation when the viewer is activated or another
// program changes the system palette.
#pragma once

#include "platform/types.h"

namespace qzk {

// The number of colour-table entries of a DIB header (40-byte or 12-byte core header).
int dib_colour_count(const BITMAPINFOHEADER* header);
// A logical palette for the DIB: its own colour table, or the default palette for 24-bit DIBs
// and DIBs without colours; 0 on failure.
HPALETTE create_image_palette(HGLOBAL dib);
// WM_QUERYNEWPALETTE (and WM_ACTIVATE when activated): realises the image palette in the
// foreground; 1 when colours changed (the window is then repainted), else 0.
LRESULT realise_image_palette(HWND window);
// WM_PALETTECHANGED from another window: realises the palette again and remaps the window's
// pixels with UpdateColors.
void follow_palette_change(HWND window, HWND changer);

}  // namespace qzk
