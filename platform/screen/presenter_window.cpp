// The window presenter: the virtual desktop, one SDL2 window showing the whole virtual screen,
// scaled by an integer factor. Mouse events in the window are screen positions through the
// scale; the keyboard, text, wheel and drops are translated as in every SDL presenter
// (sdl_input.cpp); closing the window asks the program to close its main windows.
#include <cstring>

#include "sdl_presenter.h"

namespace zivo {
namespace {

SDL_Window* window = nullptr;
int screen_scale = 1;
drop_gatherer drops;

// Where on the screen the files of a drop came down. SDL 2 does not tell; on X11 the pointer's
// place (asked of the X server, which knows it during the drag) inside the window does. Elsewhere
// the drop has no position and goes to the active window.
bool drop_position(POINT* at) {
    if (std::strcmp(sdl_video_driver(), "x11") != 0) return false;
    int gx = 0, gy = 0, wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &ww, &wh);
    if (gx < wx || gy < wy || gx >= wx + ww || gy >= wy + wh) return false;
    *at = POINT{(gx - wx) / screen_scale, (gy - wy) / screen_scale};
    return true;
}

void translate(const SDL_Event& ev, std::deque<input_event>& q) {
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    POINT mouse{mx / screen_scale, my / screen_scale};
    if (translate_keyboard_event(ev, mouse, q) || drops.take(ev, q, drop_position)) return;
    input_event e;
    e.time = event_time();
    e.x = mouse.x;
    e.y = mouse.y;
    switch (ev.type) {
        case SDL_QUIT:
            e.kind = input_kind::close;
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
                ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                screen_touch_all();
            return;
        case SDL_MOUSEMOTION:
            e.kind = input_kind::mouse_move;
            e.x = ev.motion.x / screen_scale;
            e.y = ev.motion.y / screen_scale;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind =
                ev.type == SDL_MOUSEBUTTONDOWN ? input_kind::button_down : input_kind::button_up;
            e.x = ev.button.x / screen_scale;
            e.y = ev.button.y / screen_scale;
            e.button = sdl_button(ev.button.button);
            break;
        default:
            return;
    }
    e.modifiers = sdl_modifiers();
    q.push_back(e);
}

}  // namespace

bool window_presenter_open(int width, int height, int scale) {
    window_presenter_close();
    if (!sdl_video_available()) return false;
    screen_scale = scale < 1 ? 1 : scale;
    // The window's own surface, without a renderer and without GL behind it: each change is
    // one copy into the window's framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the one window is the user's close, which SDL reports as SDL_QUIT.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "1");
    // Centred on the display; a window larger than the display starts at its top left instead,
    // so that the screen's top left (a program's caption and menu bar) can be reached.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect room;
    if (SDL_GetDisplayUsableBounds(0, &room) == 0) {
        if (width * screen_scale > room.w) x = room.x;
        if (height * screen_scale > room.h) y = room.y;
    }
    // The window takes files from a file manager (SDL's default, which makes it a drop target).
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    window = SDL_CreateWindow("Zivo", x, y, width * screen_scale, height * screen_scale, 0);
    if (!window || !SDL_GetWindowSurface(window)) {
        window_presenter_close();
        return false;
    }
    SDL_StartTextInput();
    return true;
}

void window_presenter_close() {
    free_sdl_cursors();
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    drops.reset();
}

bool window_presenter_is_open() {
    return window != nullptr;
}

void window_presenter_show(const surface& fb, const RECT& area) {
    if (!window) return;
    // A window manager may have made the window smaller than asked for: only what fits the
    // window's surface is written.
    SDL_Rect r =
        write_screen_pixels(fb, area, POINT{0, 0}, screen_scale, SDL_GetWindowSurface(window));
    if (r.w > 0 && r.h > 0) SDL_UpdateWindowSurfaceRects(window, &r, 1);
}

void window_presenter_pump(std::deque<input_event>& q, int wait_ms) {
    if (!window) return;
    SDL_Event ev;
    if (wait_ms > 0) {
        if (!SDL_WaitEventTimeout(&ev, wait_ms)) return;
        translate(ev, q);
    }
    while (SDL_PollEvent(&ev)) translate(ev, q);
}

void window_presenter_cursor(cursor_shape shape) {
    if (window) show_sdl_cursor(shape);
}

}  // namespace zivo
