// Painting the image into the main window: zoomed, mirrored and offset by the scroll positions,
// with its palette realised.
#pragma once

#include "platform/types.h"

namespace qzk {

// WM_PAINT of the main window, with the full repaint after two UpdateColors.
void paint_window(HWND window);
// Draws the loaded image into `dc` at the scroll positions.
void paint_image(HDC dc, int horizontal_position, int vertical_position);

}  // namespace qzk
