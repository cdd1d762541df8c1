// What the two SDL presenters share: reaching the display, writing screen pixels into a native
// window's surface and the cursors (sdl_video.cpp), and the translation of the keyboard, text,
// wheel and drop events (sdl_input.cpp). The virtual desktop is presenter_window.cpp, one
// native window per top-level window presenter_seamless.cpp.
#pragma once

#include <SDL.h>

#include <deque>
#include <string>
#include <vector>

#include "screen_internal.h"

namespace zivo {

// True when SDL video runs: on the display the environment names (DISPLAY, WAYLAND_DISPLAY), or
// on a video driver SDL was told to use (SDL_VIDEODRIVER, for example "offscreen").
bool sdl_video_available();
// SDL's video driver in use ("x11", "wayland", "offscreen"); "" when video does not run.
const char* sdl_video_driver();

// Writes the pixels of the screen area `area` into `target`, screen pixel `origin` landing on
// the surface's (0, 0) and each pixel repeated `scale` x `scale`. Index formats are shown
// through the colours in force (a palette change alone recolours); a part of the area outside
// the framebuffer is black; nothing is written past the surface. Returns the surface rectangle
// written (empty when none).
SDL_Rect write_screen_pixels(const surface& framebuffer, const RECT& area, POINT origin, int scale,
                             SDL_Surface* target);

// Shows a cursor shape over the program's native windows.
void show_sdl_cursor(cursor_shape shape);
// Frees the cursors made so far (the presenter closes).
void free_sdl_cursors();

// A Windows-1252 text (a window's title) in UTF-8, as the desktop takes it.
std::string utf8_of_windows_1252(const std::string& text);

// The modifier bits (input_shift... input_middle_button) of the keyboard and the mouse now.
unsigned sdl_modifiers();
// The input_event button (0 left, 1 right, 2 middle) of an SDL mouse button.
int sdl_button(Uint8 button);

// Turns SDL's key, text and wheel events into input, the mouse at `mouse` (screen
// coordinates): Windows virtual-key codes, Windows-1252 characters, one wheel step. False for
// other events.
bool translate_keyboard_event(const SDL_Event& ev, POINT mouse, std::deque<input_event>& q);

// Gathers SDL_DROPBEGIN, one SDL_DROPFILE per file and SDL_DROPCOMPLETE into one drop of all the
// files (a lone SDL_DROPFILE, from a source that sends no begin, is a drop of its own).
class drop_gatherer {
  public:
    // Where the files came down, in screen coordinates; false when that cannot be told.
    using locator = bool (*)(POINT* screen);
    // Takes a drop event and queues the drop once it is complete; false for other events.
    bool take(const SDL_Event& ev, std::deque<input_event>& q, locator locate);
    void reset();

  private:
    std::vector<std::string> files_;
    bool begun_ = false;
};

}  // namespace zivo
