// Windows: destruction order, geometry and AdjustWindowRect, scroll bars and WM_SIZE, maximising,
// activation and focus, uncovering and ScrollWindow.
#include "user_test_support.h"

// The tree is p with children a and b, and a1 under a. WM_DESTROY goes from the top down (p, a,
// a1, b), so a parent can still use its children when it hears of its end. WM_NCDESTROY comes
// after a window's own children are gone, which gives a1, a, b, p.
TEST_F(UserTest, DestroyReachesParentsFirstAndFreesChildrenFirst) {
    HWND parent = top("p", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200);
    HWND a = CreateWindow("Recorder", "a", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent, (HMENU)1, 0,
                          nullptr);
    HWND b = CreateWindow("Recorder", "b", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, parent, (HMENU)2,
                          0, nullptr);
    HWND a1 = CreateWindow("Recorder", "a1", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, a, (HMENU)3, 0,
                           nullptr);
    auto notes = seen_of(WM_PARENTNOTIFY, parent);
    ASSERT_EQ(notes.size(), 3u);  // a, b and (through a) a1
    EXPECT_EQ(notes[0].wparam, (WPARAM)WM_CREATE);
    // The low word of lparam is the new child's handle and the high word its id, so for a they are
    // its handle and 1.
    EXPECT_EQ(LOWORD(notes[0].lparam), a);
    EXPECT_EQ(HIWORD(notes[0].lparam), 1);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);  // created first, first in the list
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    // Creation messages are dropped here so that the two lists below hold only what DestroyWindow
    // causes.
    seen().clear();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<HWND> destroy, ncdestroy;
    for (const Seen& s : seen()) {
        if (s.message == WM_DESTROY) destroy.push_back(s.hwnd);
        if (s.message == WM_NCDESTROY) ncdestroy.push_back(s.hwnd);
    }
    EXPECT_EQ(destroy, (std::vector<HWND>{parent, a, a1, b}));
    EXPECT_EQ(ncdestroy, (std::vector<HWND>{a1, a, b, parent}));
    for (HWND h : {parent, a, b, a1}) EXPECT_FALSE(IsWindow(h));
}

TEST_F(UserTest, ClientAreaFromAdjustWindowRectAsTheViewerSizesIt) {
    // The viewer asks for (0, 0, w - 1, h), adjusts, and sets (right-left+1) x (bottom-top+1):
    // with the menu bar's line not counted by AdjustWindowRect, the client area is w x h.
    HMENU menu = CreateMenu();
    AppendMenu(menu, MF_STRING, 1, "&File");
    HWND w =
        CreateWindow("Recorder", "t", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, 0, menu, 0, nullptr);
    struct Case {
        int w, h;
    } cases[] = {{320, 240}, {100, 60}, {250, 400}};
    for (const Case& c : cases) {
        // For 320 x 240 the rectangle starts as 319 x 240. The + 1 below brings the width back to
        // 320 plus the frame; on the height it supplies the one line that AdjustWindowRect leaves
        // out for the menu bar.
        RECT r{0, 0, c.w - 1, c.h};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
        SetWindowPos(w, 0, 0, 0, r.right - r.left + 1, r.bottom - r.top + 1,
                     SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, c.w);
        EXPECT_EQ(client.bottom, c.h);
    }
    // The screen limits a sizable window: the frame may reach just beyond the screen.
    SetWindowPos(w, 0, 0, 0, 5000, 4000, SWP_NOMOVE | SWP_NOZORDER);
    RECT big;
    GetWindowRect(w, &big);
    // 640 and 480 are the screen size UserTest::SetUp asks for; one frame width is allowed beyond
    // each edge, hence twice the metric.
    EXPECT_EQ(big.right - big.left, 640 + 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(big.bottom - big.top, 480 + 2 * GetSystemMetrics(SM_CYFRAME));
    // Without a menu AdjustWindowRect is exact.
    RECT r{0, 0, 150, 90};
    // With no menu, the plain differences right - left and bottom - top are enough, with no extra
    // pixel on either side.
    AdjustWindowRect(&r, WS_POPUP | WS_CAPTION, FALSE);
    HWND p = top("p", WS_POPUP | WS_CAPTION, 0, 0, r.right - r.left, r.bottom - r.top);
    RECT client;
    GetClientRect(p, &client);
    EXPECT_EQ(client.right, 150);
    EXPECT_EQ(client.bottom, 90);
}

// A range whose minimum equals its maximum leaves nothing to scroll, so the bar goes away, the
// client area widens and WM_SIZE follows. A real range brings the bar back with another WM_SIZE,
// while changing the range of a bar already shown must send none.
TEST_F(UserTest, EmptyScrollRangeHidesTheBarAndSendsWmSize) {
    HWND w = top("s", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200);
    // Without CS_HREDRAW only the strip the bar leaves is repainted.
    WORD class_style = SetClassWord(w, GCW_STYLE, CS_DBLCLKS);
    // The first paint has to be done before the range changes, or the update rectangle read later
    // would cover the whole client area.
    drain();
    RECT with_bar;
    GetClientRect(w, &with_bar);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 0);
    seen().clear();
    SetScrollRange(w, SB_VERT, 0, 0, TRUE);
    RECT without;
    GetClientRect(w, &without);
    EXPECT_EQ(without.right, with_bar.right + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    auto sizes = seen_of(WM_SIZE, w);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(LOWORD(sizes[0].lparam), without.right);
    // The uncovered strip where the bar was is repainted.
    RECT update;
    EXPECT_TRUE(GetUpdateRect(w, &update, FALSE));
    // The update begins at the old right edge of the client area. With the CS_HREDRAW style of the
    // Recorder class the whole width would be invalid and left would be 0.
    EXPECT_EQ(update.left, with_bar.right);
    seen().clear();
    // The position is still 0, below the new minimum of 10, so setting the range has to move it
    // up.
    SetScrollRange(w, SB_VERT, 10, 40, TRUE);
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(seen_of(WM_SIZE, w).size(), 1u);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);  // clamped into the range
    // SetScrollPos returns the position before the call, here 10; the 99 asked for is then cut to
    // the maximum, 40.
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, TRUE), 10);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 40);
    seen().clear();
    SetScrollRange(w, SB_VERT, 0, 50, TRUE);  // still shown: no WM_SIZE
    EXPECT_TRUE(seen_of(WM_SIZE, w).empty());
    // The Recorder class is registered once and shared by the tests of the process, so its style
    // has to be put back for those that follow.
    SetClassWord(w, GCW_STYLE, class_style);
}

TEST_F(UserTest, MaximiseFillsTheScreenAndRestoreReturns) {
    HWND w = top("m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 40, 300, 200);
    seen().clear();
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    int b = GetSystemMetrics(SM_CXFRAME);
    // A maximised window hides its sizing frame just outside the screen, so with a frame of b
    // pixels it runs from -b to 640 + b.
    EXPECT_EQ(r.left, -b);
    EXPECT_EQ(r.right, 640 + b);
    auto sizes = seen_of(WM_SIZE, w);
    ASSERT_FALSE(sizes.empty());
    // The last WM_SIZE is the one that counts, since others may come on the way to the final size.
    EXPECT_EQ(sizes.back().wparam, (WPARAM)SIZE_MAXIMIZED);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(w));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    // The bottom edge is the original top plus the height, 40 + 200.
    EXPECT_EQ(r.bottom, 240);
}

// Creating a visible top-level window activates it. The window losing activation is told first,
// then the new one, and the focus moves only after both know.
TEST_F(UserTest, ActivationMovesFocusAndTellsBothWindows) {
    HWND first = top("1", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150);
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_EQ(GetFocus(), first);
    seen().clear();
    HWND second = top("2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 200, 150);
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(GetFocus(), second);
    std::vector<std::pair<HWND, UINT>> order;
    // Only activation, focus and palette messages are kept, because creating the second window
    // also records sizing and painting messages that say nothing about this order.
    for (const Seen& s : seen())
        if (s.message == WM_NCACTIVATE || s.message == WM_ACTIVATE || s.message == WM_SETFOCUS ||
            s.message == WM_KILLFOCUS || s.message == WM_QUERYNEWPALETTE)
            order.emplace_back(s.hwnd, s.message);
    std::vector<std::pair<HWND, UINT>> want = {
        {first, WM_NCACTIVATE},  {first, WM_ACTIVATE},  {second, WM_QUERYNEWPALETTE},
        {second, WM_NCACTIVATE}, {second, WM_ACTIVATE}, {first, WM_KILLFOCUS},
        {second, WM_SETFOCUS}};
    EXPECT_EQ(order, want);
    // The newly active window also stands first in the stacking order of the top-level windows.
    EXPECT_EQ(GetTopWindow(0), second);
    DestroyWindow(second);
    EXPECT_EQ(GetActiveWindow(), first);  // activation goes back
}

TEST_F(UserTest, MovingAWindowAwayInvalidatesWhatItCovered) {
    HWND back = top("back", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND front = top("front", WS_POPUP | WS_VISIBLE, 100, 120, 50, 40);
    // Painting both windows now leaves back with an empty update region, so what is found after
    // the move comes from the move alone.
    drain();
    RECT r;
    EXPECT_FALSE(GetUpdateRect(back, &r, FALSE));
    MoveWindow(front, 400, 400, 50, 40, TRUE);
    ASSERT_TRUE(GetUpdateRect(back, &r, FALSE));
    // The front window stood at (100, 120) and was 50 x 40, so it uncovers 100 to 150 across and
    // 120 to 160 down. The back window is a borderless popup at (0, 0), so its client coordinates
    // equal screen coordinates.
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right, 150);
    EXPECT_EQ(r.bottom, 160);
    // The paint comes with erasing: WM_ERASEBKGND before WM_PAINT for that window.
    seen().clear();
    // The recorder passes WM_PAINT on to DefWindowProc, which erases and validates the region;
    // that is why the update rectangle is empty afterwards.
    drain();
    auto erase = seen_of(WM_ERASEBKGND, back);
    EXPECT_EQ(erase.size(), 1u);
    EXPECT_FALSE(GetUpdateRect(back, &r, FALSE));
}

TEST_F(UserTest, ScrollWindowMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND w = top("s", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    drain();
    HDC dc = GetDC(w);
    // The red band covers client rows 50 to 59, and scrolling by -20 puts it on rows 30 to 39. The
    // window is at (10, 10), so the probes add 10 to client row 35, now inside the band, and to
    // row 55, which the band has left.
    RECT mark{0, 50, 100, 60};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &mark, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    ScrollWindow(w, 0, -20, nullptr, nullptr);
    EXPECT_EQ(zivo::screen_pixel(10 + 5, 10 + 35), RGB(255, 0, 0));      // moved up by 20
    EXPECT_EQ(zivo::screen_pixel(10 + 5, 10 + 55), RGB(255, 255, 255));  // old place: background
    RECT r;
    ASSERT_TRUE(GetUpdateRect(w, &r, FALSE));
    // Moving the content up by 20 leaves the lowest 20 rows, 80 to 100, with nothing to show,
    // across the full width.
    EXPECT_EQ(r.top, 80);
    EXPECT_EQ(r.bottom, 100);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 100);
}

TEST_F(UserTest, TextsWordsAndStaleHandles) {
    HWND w = top("Zivo JPEG", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
    HWND c = CreateWindow("Recorder", "", WS_CHILD, 0, 0, 10, 10, w, (HMENU)222, 0, nullptr);
    char buffer[8];
    // The 8-byte buffer has room for 7 characters and the closing zero, and the return value
    // counts the characters copied. GetWindowTextLength still gives the full 9.
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 7);  // cut to the buffer
    EXPECT_STREQ(buffer, "Zivo JP");
    EXPECT_EQ(GetWindowTextLength(w), 9);
    SetWindowText(w, "x");
    EXPECT_EQ(GetWindowText(w, buffer, sizeof buffer), 1);
    EXPECT_EQ(GetWindowWord(c, GWW_ID), 222);
    EXPECT_EQ(GetDlgItem(w, 222), c);
    EXPECT_EQ(GetParent(c), w);
    // EnableWindow returns whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(EnableWindow(c, FALSE));  // was enabled
    EXPECT_TRUE(EnableWindow(c, TRUE));    // was disabled
    // Destroying the parent takes the child c with it, so both handles are stale from here on.
    DestroyWindow(w);
    // A stale handle is refused, never reaches another window.
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(GetWindowWord(c, GWW_ID), 0);
    EXPECT_EQ(GetWindowText(c, buffer, sizeof buffer), 0);
    EXPECT_FALSE(DestroyWindow(c));
    EXPECT_EQ(SendMessage(w, WM_GETTEXTLENGTH, 0, 0), 0);
    // A new window must not be given either of the old handle values at once, or code still
    // holding one would reach the wrong window.
    HWND fresh = top("new", WS_POPUP, 0, 0, 10, 10);
    EXPECT_NE(fresh, w);
    EXPECT_NE(fresh, c);
}
