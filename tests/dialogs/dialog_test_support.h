// Shared set-up of the in-process dialog tests: a fresh headless screen, an owner window, and
// clean-up of the windows a test leaves.
#pragma once

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/user.h"
#include "test_windows.h"

class DialogTest : public testing::Test {
  protected:
    void SetUp() override {
        zivo_test::reset_headless_screen(800, 600);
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
        zivo_test::destroy_top_level_windows();
        drain();
    }
    static void drain() { zivo_test::drain_messages(); }
    // The test dialog (from the test program's resources), modeless, with no procedure.
    HWND test_dialog(const char* name = "TESTDLG") { return CreateDialog(0, name, owner, nullptr); }
    HWND owner = 0;
};
