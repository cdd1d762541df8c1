// SDL video for both window presenters: reaching the display, writing screen pixels into a
// native window's own surface (no renderer, no GL), and the system cursors.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sdl_presenter.h"

namespace zivo {
namespace {

SDL_Cursor* cursors[9] = {};
std::vector<uint32_t> scaled;  // one area in ARGB, scaled, before it goes to the surface

}  // namespace

bool sdl_video_available() {
    // A display is reachable through X11 or Wayland, or through a video driver SDL was told to
    // use (SDL_VIDEODRIVER, for example "offscreen", which runs windows without a display).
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

const char* sdl_video_driver() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

SDL_Rect write_screen_pixels(const surface& fb, const RECT& area, POINT origin, int k,
                             SDL_Surface* target) {
    SDL_Rect none{0, 0, 0, 0};
    if (!target || k < 1 || rect_empty(area)) return none;
    // The part of the area that lands on the surface, in screen pixels.
    RECT on_surface{origin.x, origin.y, origin.x + (target->w + k - 1) / k,
                    origin.y + (target->h + k - 1) / k};
    RECT r = rect_and(area, on_surface);
    if (rect_empty(r)) return none;
    int w = (r.right - r.left) * k, h = (r.bottom - r.top) * k;
    int x0 = (r.left - origin.x) * k, y0 = (r.top - origin.y) * k;
    int fit_w = std::min(w, target->w - x0), fit_h = std::min(h, target->h - y0);
    if (fit_w <= 0 || fit_h <= 0) return none;
    scaled.assign(static_cast<size_t>(w) * h, 0xFF000000u);
    for (int y = r.top; y < r.bottom; ++y) {
        if (y < 0 || y >= fb.height) continue;  // black outside the framebuffer
        uint32_t* out = &scaled[static_cast<size_t>(y - r.top) * k * w];
        for (int x = std::max(r.left, 0); x < std::min<int>(r.right, fb.width); ++x) {
            // Index formats are shown through their colours at this moment.
            uint32_t c = fb.format == pixel_format::rgb32 ? fb.row32(y)[x]
                                                          : pixel_rgb(fb.format, fb.row8(y)[x]);
            uint32_t* px = out + static_cast<size_t>(x - r.left) * k;
            for (int i = 0; i < k; ++i) px[i] = 0xFF000000u | c;
        }
        for (int i = 1; i < k; ++i)
            std::memcpy(out + static_cast<size_t>(i) * w, out, static_cast<size_t>(w) * 4);
    }
    uint8_t* dest = static_cast<uint8_t*>(target->pixels) +
                    static_cast<ptrdiff_t>(y0) * target->pitch +
                    static_cast<ptrdiff_t>(x0) * target->format->BytesPerPixel;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    SDL_ConvertPixels(fit_w, fit_h, SDL_PIXELFORMAT_ARGB8888, scaled.data(), w * 4,
                      target->format->format, dest, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    return SDL_Rect{x0, y0, fit_w, fit_h};
}

void show_sdl_cursor(cursor_shape shape) {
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

void free_sdl_cursors() {
    for (SDL_Cursor*& c : cursors) {
        if (c) SDL_FreeCursor(c);
        c = nullptr;
    }
}

}  // namespace zivo
