// Scrolling over the zoomed image, the window sized to it, and the Zoom dialog.
#pragma once

#include "platform/types.h"

namespace qzk {

// WM_HSCROLL / WM_VSCROLL of the main window: moves the view by the code's step (bar is SB_HORZ
// or SB_VERT; thumb the thumb position of SB_THUMBPOSITION and SB_THUMBTRACK).
void scroll_view(HWND window, int bar, int code, int thumb);
// Sets both scroll ranges from the zoomed image size and the client area (on WM_SIZE).
void set_scroll_ranges(HWND window);
// Titles the window with the displayed file and sizes it to the zoomed image.
void fit_window_to_image(HWND window);
// Dialog procedure of "ZOOM": the zoom from 25 to 300 percent.
BOOL ZOOMDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qzk
