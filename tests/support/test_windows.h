// What the in-process tests of windows share: a fresh headless virtual screen, taking the
// messages a test leaves waiting, and destroying the windows it leaves.
#pragma once

#include "platform/screen.h"
#include "platform/user.h"

namespace zivo_test {

// A fresh headless virtual screen of width x height at `bits` per pixel, with no windows.
inline void reset_headless_screen(int width, int height, int bits = 24) {
    zivo::screen_config config;
    config.width = width;
    config.height = height;
    config.bits = bits;
    config.presenter = zivo::presenter_kind::headless;
    zivo::screen_reset(config);
}

// Takes and dispatches what is waiting (paints included; at most 1000 messages, WM_QUIT
// dropped).
inline void drain_messages() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
        if (m.message == WM_QUIT) continue;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// Destroys every top-level window (owned ones go with their owners).
inline void destroy_top_level_windows() {
    for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
        if (!DestroyWindow(h)) break;
}

}  // namespace zivo_test
