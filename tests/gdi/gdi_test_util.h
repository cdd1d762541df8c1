// Helpers of the GDI tests: a headless screen of a given mode and test windows.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"

namespace gdi_test {

inline void use_screen(int bits, int width = 320, int height = 240, bool bitblt = true) {
    zivo::screen_config c;
    c.width = width;
    c.height = height;
    c.bits = bits;
    c.bitblt = bitblt;
    c.presenter = zivo::presenter_kind::headless;
    zivo::screen_reset(c);
    zivo::set_gdi_hooks(zivo::gdi_hooks{});
}

// A window DC: origin plus visible rectangles in screen coordinates.
struct test_window {
    HDC dc = 0;
    test_window(HWND owner, POINT origin, std::vector<RECT> visible) {
        dc =
            zivo::create_window_dc(owner, origin, visible.data(), static_cast<int>(visible.size()));
    }
    ~test_window() {
        if (dc) zivo::release_window_dc(dc);
    }
    test_window(const test_window&) = delete;
    test_window& operator=(const test_window&) = delete;
};

inline HDC desktop_dc() {
    const zivo::screen_config& c = zivo::screen_get_config();
    RECT all{0, 0, c.width, c.height};
    return zivo::create_window_dc(0, POINT{0, 0}, &all, 1);
}

// Fills the whole screen with a colour.
inline void clear_screen(COLORREF colour) {
    HDC dc = desktop_dc();
    HBRUSH b = CreateSolidBrush(colour);
    const zivo::screen_config& c = zivo::screen_get_config();
    RECT all{0, 0, c.width, c.height};
    FillRect(dc, &all, b);
    DeleteObject(b);
    zivo::release_window_dc(dc);
}

// The 16 standard colours: exact on every screen depth (the 8-bit screen has them as static
// colours).
inline COLORREF standard(int i) {
    static const COLORREF c[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    return c[i & 15];
}

// A memory DC holding a screen-compatible bitmap whose pixel (x, y) is colour_at(x, y).
struct test_bitmap {
    HDC dc = 0;
    HBITMAP bitmap = 0, previous = 0;
    template <class F>
    test_bitmap(int w, int h, F colour_at) {
        HDC screen = desktop_dc();
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        zivo::release_window_dc(screen);
        previous = static_cast<HBITMAP>(SelectObject(dc, bitmap));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) SetPixel(dc, x, y, colour_at(x, y));
    }
    ~test_bitmap() {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

}  // namespace gdi_test
