// Shared set-up of the in-process USER tests: a fresh headless screen per test, a window class
// whose procedure records the messages it receives, and clean-up of the windows a test leaves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/user.h"
#include "test_windows.h"

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

inline std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}

inline LRESULT recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    seen().push_back(Seen{hwnd, message, wparam, lparam});
    return DefWindowProc(hwnd, message, wparam, lparam);
}

// Messages `message` received (in order), optionally only those of one window.
inline std::vector<Seen> seen_of(UINT message, HWND hwnd = 0) {
    std::vector<Seen> out;
    for (const Seen& s : seen())
        if (s.message == message && (!hwnd || s.hwnd == hwnd)) out.push_back(s);
    return out;
}

// Queues raw input as the presenter would deliver it, stamped with the current tick count.
inline void push(zivo::input_kind kind, int x, int y, unsigned key = 0, unsigned modifiers = 0) {
    zivo::input_event e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.key = key;
    e.modifiers = modifiers;
    e.time = GetTickCount();
    zivo::screen_push_input(e);
}

class UserTest : public testing::Test {
  protected:
    void SetUp() override {
        zivo_test::reset_headless_screen(640, 480);
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
            wc.lpfnWndProc = recording_proc;
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = "Recorder";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        drain();
        seen().clear();
    }
    void TearDown() override {
        zivo_test::destroy_top_level_windows();
        drain();
        seen().clear();
    }
    // Takes and dispatches everything waiting (paints included).
    static void drain() { zivo_test::drain_messages(); }
    static HWND top(const char* title, DWORD style, int x, int y, int w, int h) {
        return CreateWindow("Recorder", title, style, x, y, w, h, 0, 0, 0, nullptr);
    }
};
