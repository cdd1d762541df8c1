// The presenters behind the virtual screen: the virtual desktop in one SDL2 window
// (presenter_window.cpp) and a native window per top-level window (presenter_seamless.cpp), on
// what they share (sdl_presenter.h); headless needs nothing. The screen (screen.cpp) owns the
// framebuffer and the input queue.
#pragma once

#include <deque>
#include <vector>

#include "../gdi/gdi_internal.h"

namespace zivo {

// True when a display can be reached (DISPLAY or WAYLAND_DISPLAY set and SDL video starts).
bool sdl_video_available();

bool window_presenter_open(int width, int height, int scale);
void window_presenter_close();
bool window_presenter_is_open();
// Shows the framebuffer (through the system palette in the index formats); `area` changed.
void window_presenter_show(const surface& framebuffer, const RECT& area);
// Moves the presenter's pending events into the queue; with wait_ms > 0 waits for the first.
void window_presenter_pump(std::deque<input_event>& queue, int wait_ms);
void window_presenter_cursor(cursor_shape shape);

// True when the seamless presenter can place windows on the display SDL reached (X11, or a
// driver without a display such as offscreen); Wayland lets no program place its windows.
bool seamless_presenter_possible();
// The size of the display in screen pixels (its pixels divided by `scale`); false without one.
bool seamless_display_size(int scale, int* width, int* height);
bool seamless_presenter_open(int scale);
void seamless_presenter_close();
bool seamless_presenter_is_open();
// Makes the native windows match `windows` (front to back: which exist, their places, sizes,
// titles, stacking and the keyboard focus) and shows the pixels of `area` in each, and all of a
// window that is new, resized or uncovered on the desktop.
void seamless_presenter_show(const surface& framebuffer, const RECT& area,
                             const std::vector<top_level_window>& windows);
void seamless_presenter_pump(std::deque<input_event>& queue, int wait_ms);
void seamless_presenter_cursor(cursor_shape shape);
// The program has taken a window_moved event (its window now stands where the desktop put it,
// or where the program keeps it instead): the window's geometry is the program's again.
void seamless_presenter_move_taken(HWND window);

// Time stamp of an input event: the kernel's GetTickCount (its test clock included).
unsigned event_time();

}  // namespace zivo
