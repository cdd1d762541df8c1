// The presenters behind the virtual screen: the SDL2 window (presenter_window.cpp); headless
// needs nothing. The screen (screen.cpp) owns the framebuffer and the input queue.
#pragma once

#include <deque>

#include "../gdi/gdi_internal.h"

namespace zivo {

// True when a display can be reached (DISPLAY or WAYLAND_DISPLAY set and SDL video starts).
bool window_presenter_available();
bool window_presenter_open(int width, int height, int scale);
void window_presenter_close();
bool window_presenter_is_open();
// Shows the framebuffer (through the system palette in the index formats); `area` changed.
void window_presenter_show(const surface& framebuffer, const RECT& area);
// Moves the presenter's pending events into the queue; with wait_ms > 0 waits for the first.
void window_presenter_pump(std::deque<input_event>& queue, int wait_ms);
void window_presenter_cursor(cursor_shape shape);

// Time stamp of an input event: the kernel's GetTickCount (its test clock included).
unsigned event_time();

}  // namespace zivo
