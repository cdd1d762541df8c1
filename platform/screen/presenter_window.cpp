// The window presenter: one SDL2 window showing the virtual screen, scaled by an integer factor,
// turning mouse and keyboard events into the layer's raw input (Windows virtual-key codes and
// Windows-1252 characters), and files dropped on it from a file manager into drops.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "screen_internal.h"

namespace zivo {
namespace {

SDL_Window* window = nullptr;
int screen_scale = 1;
std::vector<uint32_t> argb;    // the screen as shown, one 0xAARRGGBB word per screen pixel
std::vector<uint32_t> scaled;  // one changed area, scaled, before it goes to the window
SDL_Cursor* cursors[9] = {};
std::vector<std::string> dropping;  // the files of a drop SDL has begun and not yet completed
bool drop_begun = false;

unsigned modifiers_now() {
    unsigned m = 0;
    SDL_Keymod k = SDL_GetModState();
    if (k & KMOD_SHIFT) m |= input_shift;
    if (k & KMOD_CTRL) m |= input_control;
    if (k & KMOD_ALT) m |= input_alt;
    Uint32 b = SDL_GetMouseState(nullptr, nullptr);
    if (b & SDL_BUTTON(SDL_BUTTON_LEFT)) m |= input_left_button;
    if (b & SDL_BUTTON(SDL_BUTTON_RIGHT)) m |= input_right_button;
    if (b & SDL_BUTTON(SDL_BUTTON_MIDDLE)) m |= input_middle_button;
    return m;
}

// SDL key codes to Windows virtual-key codes; 0 for keys the layer does not know.
unsigned virtual_key(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 0x61 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_KP_0:
            return 0x60;
        case SDLK_BACKSPACE:
            return 0x08;
        case SDLK_TAB:
            return 0x09;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 0x0D;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return 0x10;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return 0x11;
        case SDLK_LALT:
        case SDLK_RALT:
            return 0x12;
        case SDLK_PAUSE:
            return 0x13;
        case SDLK_CAPSLOCK:
            return 0x14;
        case SDLK_ESCAPE:
            return 0x1B;
        case SDLK_SPACE:
            return 0x20;
        case SDLK_PAGEUP:
            return 0x21;
        case SDLK_PAGEDOWN:
            return 0x22;
        case SDLK_END:
            return 0x23;
        case SDLK_HOME:
            return 0x24;
        case SDLK_LEFT:
            return 0x25;
        case SDLK_UP:
            return 0x26;
        case SDLK_RIGHT:
            return 0x27;
        case SDLK_DOWN:
            return 0x28;
        case SDLK_INSERT:
            return 0x2D;
        case SDLK_DELETE:
            return 0x2E;
        case SDLK_KP_MULTIPLY:
            return 0x6A;
        case SDLK_KP_PLUS:
            return 0x6B;
        case SDLK_KP_MINUS:
            return 0x6D;
        case SDLK_KP_PERIOD:
            return 0x6E;
        case SDLK_KP_DIVIDE:
            return 0x6F;
        default:
            return 0;
    }
}

// Characters the keyboard produces without text input: the control characters Windows' key
// translation makes for Backspace, Tab, Enter and Escape.
unsigned char control_character(unsigned vk) {
    switch (vk) {
        case 0x08:
        case 0x09:
        case 0x0D:
        case 0x1B:
            return static_cast<unsigned char>(vk);
        default:
            return 0;
    }
}

// The Windows-1252 characters of a UTF-8 text (others are dropped).
void text_characters(const char* utf8, std::deque<input_event>& q, int x, int y) {
    static const unsigned short high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    while (*p) {
        unsigned cp = *p++;
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (more) cp &= 0x3F >> more;
        while (more-- > 0 && (*p & 0xC0) == 0x80) cp = (cp << 6) | (*p++ & 0x3F);
        int ch = -1;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) ch = static_cast<int>(cp);
        for (int i = 0; i < 32 && ch < 0; ++i)
            if (high[i] && high[i] == cp) ch = 0x80 + i;
        if (ch < 0) continue;
        input_event e;
        e.kind = input_kind::character;
        e.ch = static_cast<unsigned char>(ch);
        e.x = x;
        e.y = y;
        e.modifiers = modifiers_now();
        e.time = event_time();
        q.push_back(e);
    }
}

// Where on the screen the files of a drop came down. SDL 2 does not tell; on X11 the pointer's
// place (asked of the X server, which knows it during the drag) inside the window does. Elsewhere
// the drop has no position and goes to the active window.
void drop_position(input_event* e) {
    e->has_position = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    int gx = 0, gy = 0, wx = 0, wy = 0, ww = 0, wh = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);
    SDL_GetWindowSize(window, &ww, &wh);
    if (gx < wx || gy < wy || gx >= wx + ww || gy >= wy + wh) return;
    e->x = (gx - wx) / screen_scale;
    e->y = (gy - wy) / screen_scale;
    e->has_position = true;
}

// SDL_DROPBEGIN, one SDL_DROPFILE per file, SDL_DROPCOMPLETE: one drop of all the files (a lone
// SDL_DROPFILE, from a source that sends no begin, is a drop of its own).
void translate_drop(const SDL_Event& ev, std::deque<input_event>& q) {
    if (ev.type == SDL_DROPBEGIN) {
        drop_begun = true;
        dropping.clear();
        return;
    }
    if (ev.type == SDL_DROPFILE || ev.type == SDL_DROPTEXT) {
        if (ev.type == SDL_DROPFILE && ev.drop.file) dropping.emplace_back(ev.drop.file);
        SDL_free(ev.drop.file);
        if (drop_begun) return;
    }
    drop_begun = false;
    if (dropping.empty()) return;
    input_event e;
    e.kind = input_kind::drop_files;
    e.files = std::move(dropping);
    dropping.clear();
    e.time = event_time();
    e.modifiers = modifiers_now();
    drop_position(&e);
    q.push_back(e);
}

void translate(const SDL_Event& ev, std::deque<input_event>& q) {
    input_event e;
    e.time = event_time();
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    e.x = mx / screen_scale;
    e.y = my / screen_scale;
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
            e.button = ev.button.button == SDL_BUTTON_RIGHT    ? 1
                       : ev.button.button == SDL_BUTTON_MIDDLE ? 2
                                                               : 0;
            break;
        case SDL_MOUSEWHEEL: {
            // Only the vertical wheel scrolls: a sideways tilt has no y and must not scroll down.
            int y = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            if (y == 0) return;
            e.kind = input_kind::wheel;
            e.delta = y > 0 ? 1 : -1;
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            unsigned vk = virtual_key(ev.key.keysym.sym);
            if (!vk) return;
            e.kind = ev.type == SDL_KEYDOWN ? input_kind::key_down : input_kind::key_up;
            e.key = vk;
            e.repeat = ev.key.repeat != 0;
            e.modifiers = modifiers_now();
            q.push_back(e);
            if (ev.type == SDL_KEYDOWN && control_character(vk)) {
                e.kind = input_kind::character;
                e.ch = control_character(vk);
                q.push_back(e);
            }
            return;
        }
        case SDL_TEXTINPUT:
            text_characters(ev.text.text, q, e.x, e.y);
            return;
        case SDL_DROPBEGIN:
        case SDL_DROPFILE:
        case SDL_DROPTEXT:
        case SDL_DROPCOMPLETE:
            translate_drop(ev, q);
            return;
        default:
            return;
    }
    e.modifiers = modifiers_now();
    q.push_back(e);
}

}  // namespace

bool window_presenter_available() {
    // A display is reachable through X11 or Wayland, or through a video driver SDL was told to
    // use (SDL_VIDEODRIVER, for example "offscreen", which runs the window without a display).
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
    if (!has_x11 && !has_wayland && (!driver || !*driver)) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    // Without a driver asked for, only the display named in the environment will do: SDL would
    // otherwise fall back to its offscreen driver when that display cannot be reached, and the
    // program would run in a window nobody sees, never ending as a headless one does.
    if (!driver || !*driver)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, has_wayland && has_x11 ? "x11,wayland"
                                          : has_wayland          ? "wayland"
                                                                 : "x11");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool window_presenter_open(int width, int height, int scale) {
    window_presenter_close();
    if (!window_presenter_available()) return false;
    screen_scale = scale < 1 ? 1 : scale;
    // The window's own surface, without a renderer and without GL behind it: each change is
    // one copy into the window's framebuffer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    argb.assign(static_cast<size_t>(width) * height, 0);
    SDL_StartTextInput();
    return true;
}

void window_presenter_close() {
    for (SDL_Cursor*& c : cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
    if (window) SDL_DestroyWindow(window);
    window = nullptr;
    dropping.clear();
    drop_begun = false;
}

bool window_presenter_is_open() {
    return window != nullptr;
}

void window_presenter_show(const surface& fb, const RECT& area) {
    if (!window) return;
    // Index formats are shown through their colours at this moment: a palette change alone
    // recolours the screen, as on palette hardware.
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* out = &argb[static_cast<size_t>(y) * fb.width];
        if (fb.format == pixel_format::rgb32) {
            const uint32_t* in = fb.row32(y);
            for (int x = area.left; x < area.right; ++x) out[x] = 0xFF000000u | in[x];
        } else {
            const uint8_t* in = fb.row8(y);
            for (int x = area.left; x < area.right; ++x)
                out[x] = 0xFF000000u | pixel_rgb(fb.format, in[x]);
        }
    }
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    int k = screen_scale;
    int w = (area.right - area.left) * k, h = (area.bottom - area.top) * k;
    // A window manager may have made the window smaller than asked for: only what fits the
    // window's surface is written.
    int fit_w = std::min(area.right * k, target->w) - area.left * k;
    int fit_h = std::min(area.bottom * k, target->h) - area.top * k;
    if (fit_w <= 0 || fit_h <= 0) return;
    const void* pixels = &argb[static_cast<size_t>(area.top) * fb.width + area.left];
    int pitch = fb.width * 4;
    if (k > 1) {
        scaled.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const uint32_t* in =
                &argb[static_cast<size_t>(area.top + y / k) * fb.width + area.left];
            uint32_t* out = &scaled[static_cast<size_t>(y) * w];
            for (int x = 0; x < w; ++x) out[x] = in[x / k];
        }
        pixels = scaled.data();
        pitch = w * 4;
    }
    uint8_t* dest = static_cast<uint8_t*>(target->pixels) +
                    static_cast<ptrdiff_t>(area.top * k) * target->pitch +
                    area.left * k * target->format->BytesPerPixel;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    SDL_ConvertPixels(fit_w, fit_h, SDL_PIXELFORMAT_ARGB8888, pixels, pitch, target->format->format,
                      dest, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect r{area.left * k, area.top * k, fit_w, fit_h};
    SDL_UpdateWindowSurfaceRects(window, &r, 1);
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
    if (!window) return;
    if (shape == cursor_shape::hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    static const SDL_SystemCursor kinds[] = {
        SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,    SDL_SYSTEM_CURSOR_IBEAM,
        SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZENESW};
    int i = static_cast<int>(shape);
    if (!cursors[i]) cursors[i] = SDL_CreateSystemCursor(kinds[i]);
    SDL_ShowCursor(SDL_ENABLE);
    if (cursors[i]) SDL_SetCursor(cursors[i]);
}

}  // namespace zivo
