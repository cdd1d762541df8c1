// The frame: painting order on showing, caption buttons by mouse, message boxes answered by keys.
#include "platform/automation.h"
#include "user_internal.h"
#include "user_test_support.h"

namespace {
void click_at(int x, int y) {
    for (zivo::input_kind k : {zivo::input_kind::mouse_move, zivo::input_kind::button_down,
                               zivo::input_kind::button_up}) {
        zivo::input_event e;
        e.kind = k;
        e.x = x;
        e.y = y;
        e.modifiers = k == zivo::input_kind::button_down ? zivo::input_left_button : 0;
        e.time = GetTickCount();
        zivo::screen_push_input(e);
    }
}

std::string g_failure;
void record_failure(int, const char* message) {
    g_failure = message;
}
}  // namespace

TEST_F(UserTest, ShowingAWindowPaintsFrameThenBackgroundThenClient) {
    HWND w = top("f", WS_OVERLAPPEDWINDOW, 10, 10, 200, 150);
    drain();
    seen().clear();
    ShowWindow(w, SW_SHOWNORMAL);
    drain();
    std::vector<UINT> order;
    for (const Seen& s : seen())
        if (s.hwnd == w &&
            (s.message == WM_NCPAINT || s.message == WM_ERASEBKGND || s.message == WM_PAINT))
            order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    // The frame was drawn: the caption's active colour is on the screen.
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(zivo::screen_pixel(r.left + 10, r.top + 8), RGB(0, 0, 128));
    // The client area was erased with the class brush.
    POINT p{5, 5};
    ClientToScreen(w, &p);
    EXPECT_EQ(zivo::screen_pixel(p.x, p.y), RGB(255, 255, 255));
}

TEST_F(UserTest, CaptionButtonsMaximiseRestoreAndClose) {
    HWND w = top("c", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
    drain();
    auto button = [&](int from_right) {
        RECT r;
        GetWindowRect(w, &r);
        int size = GetSystemMetrics(SM_CXSIZE), b = GetSystemMetrics(SM_CXFRAME);
        return POINT{r.right - b - size * from_right - size / 2, r.top + b + size / 2};
    };
    POINT max = button(1);
    click_at(max.x, max.y);
    drain();
    EXPECT_TRUE(IsZoomed(w));
    max = button(1);
    click_at(max.x, max.y);
    drain();
    EXPECT_FALSE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 40);
    POINT close = button(0);
    click_at(close.x, close.y);
    drain();
    EXPECT_FALSE(IsWindow(w));
    // A press that leaves the button before the release does nothing.
    HWND v = top("v", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
    drain();
    w = v;
    close = button(0);
    zivo::input_event e;
    e.kind = zivo::input_kind::button_down;
    e.x = close.x;
    e.y = close.y;
    e.modifiers = zivo::input_left_button;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::mouse_move;
    e.x = close.x - 100;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::button_up;
    e.modifiers = 0;
    zivo::screen_push_input(e);
    drain();
    EXPECT_TRUE(IsWindow(v));
}

TEST_F(UserTest, MessageBoxButtonsByKeysAndClicks) {
    zivo_automation_set_failure_handler(record_failure);
    HWND owner = top("o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    drain();
    struct Case {
        UINT type;
        const char* script;
        int answer;
    } cases[] = {
        {MB_OK, "key Escape\n", IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, "key Enter\n", IDCANCEL},
        {MB_YESNOCANCEL | MB_ICONQUESTION, "key Escape\n", IDCANCEL},
        {MB_YESNO, "key Escape\nkey y\n", IDYES},  // no Cancel: Escape does nothing
        {MB_YESNO | MB_DEFBUTTON2, "key Tab\nkey Enter\n", IDYES},  // Tab moves the default
        {MB_YESNO | MB_ICONSTOP, "expect-message \"two\\nlines\"\nclick 7\n", IDNO},
    };
    for (const Case& c : cases) {
        g_failure.clear();
        zivo_automation_start(c.script, "box");
        EXPECT_EQ(MessageBox(owner, "two\nlines", "Box", c.type), c.answer) << c.script;
        EXPECT_EQ(g_failure, "") << c.script;
        EXPECT_TRUE(IsWindowEnabled(owner));  // disabled only while the box runs
        EXPECT_EQ(GetActiveWindow(), owner);
    }
    zivo_automation_start(nullptr, nullptr);
    zivo_automation_set_failure_handler(nullptr);
}

TEST_F(UserTest, IconResourceIsDrawnThroughItsMask) {
    HICON icon = LoadIcon(zivo_program_instance(), "TESTICON");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(zivo_program_instance(), "NOICON"), 0);
    HWND w = top("i", WS_POPUP | WS_VISIBLE, 100, 100, 64, 64);
    drain();
    HDC dc = GetDC(w);
    ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
    ReleaseDC(w, dc);
    struct Case {
        int x, y;
        COLORREF colour;
    } cases[] = {
        {1, 1, RGB(255, 255, 255)},  // masked corner: the background stays
        {5, 20, RGB(0, 0, 128)},     // body
        {10, 10, RGB(255, 255, 0)},  // diagonal
        {0, 15, RGB(0, 0, 0)},       // edge
        {30, 30, RGB(255, 255, 255)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zivo::screen_pixel(100 + c.x, 100 + c.y), c.colour) << c.x << "," << c.y;
}

namespace {
LRESULT scroll_control_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
        POINT p{(short)LOWORD(lparam), (short)HIWORD(lparam)};
        ClientToScreen(hwnd, &p);
        zivo::track_scroll_control(hwnd, p);
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}
}  // namespace

TEST_F(UserTest, ScrollBarControlTellsItsParentWithItsHandle) {
    WNDCLASS wc{};
    wc.lpfnWndProc = scroll_control_proc;
    wc.lpszClassName = "TestScrollBar";
    static WORD atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    HWND parent = top("d", WS_POPUP | WS_VISIBLE, 100, 100, 300, 100);
    HWND bar = CreateWindow("TestScrollBar", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 17, parent,
                            (HMENU)222, 0, nullptr);
    SetScrollRange(bar, SB_CTL, 25, 300, FALSE);
    SetScrollPos(bar, SB_CTL, 100, FALSE);
    drain();
    struct Case {
        int x;
        WPARAM code;
    } cases[] = {
        {100 + 10 + 195, SB_LINEDOWN}, {100 + 10 + 4, SB_LINEUP}, {100 + 10 + 180, SB_PAGEDOWN}};
    for (const Case& c : cases) {
        seen().clear();
        click_at(c.x, 100 + 10 + 8);
        drain();
        auto got = seen_of(WM_HSCROLL, parent);
        ASSERT_EQ(got.size(), 2u) << c.code;
        EXPECT_EQ(got[0].wparam, c.code);
        EXPECT_EQ(HIWORD(got[0].lparam), bar);
        EXPECT_EQ(got[1].wparam, (WPARAM)SB_ENDSCROLL);
    }
}

TEST_F(UserTest, QuickSecondClickOnAScrollArrowScrollsAgain) {
    HWND w = top("bars", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 50, 50, 300, 200);
    SetScrollRange(w, SB_VERT, 0, 100, FALSE);
    drain();
    RECT client;
    GetClientRect(w, &client);
    POINT arrow{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
    ClientToScreen(w, &arrow);
    seen().clear();
    click_at(arrow.x, arrow.y);
    click_at(arrow.x, arrow.y);  // within the double-click time
    drain();
    int line_downs = 0;
    for (const Seen& s : seen_of(WM_VSCROLL, w)) line_downs += s.wparam == SB_LINEDOWN;
    EXPECT_EQ(line_downs, 2);
}
