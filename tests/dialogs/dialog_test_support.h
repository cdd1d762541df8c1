// Shared set-up of the in-process dialog tests: a fresh headless screen, an owner window, and
// clean-up of the windows a test leaves.
#pragma once

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/user.h"

class DialogTest : public testing::Test {
  protected:
    void SetUp() override {
        zivo::screen_config c;
        c.width = 800;
        c.height = 600;
        c.bits = 24;
        c.presenter = zivo::presenter_kind::headless;
        zivo::screen_reset(c);
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = "DialogOwner";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        owner = CreateWindow("DialogOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                             480, 0, 0, 0, nullptr);
        ASSERT_NE(owner, 0);
        drain();
    }
    void TearDown() override {
        for (HWND h = GetTopWindow(0); h; h = GetTopWindow(0))
            if (!DestroyWindow(h)) break;
        drain();
    }
    static void drain() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i) {
            if (m.message == WM_QUIT) continue;
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    // The test dialog (from the test program's resources), modeless, with no procedure.
    HWND test_dialog(const char* name = "TESTDLG") { return CreateDialog(0, name, owner, nullptr); }
    HWND owner = 0;
};
