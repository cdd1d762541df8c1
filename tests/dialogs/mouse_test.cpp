// The mouse on the controls of the test dialog, through the layer's input path: a double click on
// a list entry, presses on the parts of the scroll-bar control, a click on a check box, and the
// WM_PARENTNOTIFY the dialog gets for a press on a control.
#include <algorithm>
#include <string>
#include <vector>

#include "dialog_test_support.h"

namespace {

struct Seen {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};
std::vector<Seen> g_seen;

BOOL recording_proc(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_PARENTNOTIFY)
        g_seen.push_back(Seen{message, wparam, lparam});
    return message == WM_INITDIALOG;
}

class MouseTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        g_seen.clear();
        dialog = CreateDialog(0, "TESTDLG", owner, recording_proc);
        ASSERT_NE(dialog, 0);
        drain();
        g_seen.clear();
    }
    void press(POINT at, int times = 1) {
        zivo::input_event e;
        e.kind = zivo::input_kind::mouse_move;
        e.x = at.x;
        e.y = at.y;
        zivo::screen_push_input(e);
        for (int i = 0; i < times; ++i) {
            e.kind = zivo::input_kind::button_down;
            e.modifiers = zivo::input_left_button;
            e.time = GetTickCount();
            zivo::screen_push_input(e);
            e.kind = zivo::input_kind::button_up;
            e.modifiers = 0;
            zivo::screen_push_input(e);
        }
        drain_dialog();
    }
    void drain_dialog() {
        MSG m;
        for (int i = 0; i < 1000 && PeekMessage(&m, 0, 0, 0, PM_REMOVE); ++i)
            if (!IsDialogMessage(dialog, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
    }
    RECT screen_rect(int id) {
        RECT r;
        GetWindowRect(GetDlgItem(dialog, id), &r);
        return r;
    }
    std::vector<std::string> seen_of(UINT message) {
        std::vector<std::string> out;
        for (const Seen& s : g_seen)
            if (s.message == message)
                out.push_back(std::to_string(s.wparam) + " " + std::to_string(HIWORD(s.lparam)));
        return out;
    }
    HWND dialog = 0;
};

using Lines = std::vector<std::string>;

TEST_F(MouseTest, DoubleClickOnAListEntry) {
    HWND list = GetDlgItem(dialog, 131);
    for (const char* s : {"one", "two", "three"}) SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    RECT r = screen_rect(131);
    RECT inner;
    GetClientRect(list, &inner);
    int row = 0;
    {
        HDC dc = GetDC(list);
        TEXTMETRIC tm;
        SelectObject(dc, (HFONT)SendMessage(list, WM_GETFONT, 0, 0));
        GetTextMetrics(dc, &tm);
        ReleaseDC(list, dc);
        row = tm.tmHeight;
    }
    POINT second{r.left + 10, r.top + 1 + row + row / 2};  // inside the border, second row
    press(second, 2);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), list);
    Lines list_codes;
    for (const std::string& s : seen_of(WM_COMMAND))
        if (s.rfind("131 ", 0) == 0) list_codes.push_back(s);
    // The focus, the selection by the first press, then the double click (the second press
    // comes as WM_LBUTTONDBLCLK).
    EXPECT_EQ(list_codes, (Lines{"131 4", "131 1", "131 2"}));
    // Below the last entry a double click is no LBN_DBLCLK.
    g_seen.clear();
    press(POINT{r.left + 10, r.bottom - 3}, 2);
    for (const std::string& s : seen_of(WM_COMMAND)) EXPECT_NE(s, "131 2");
}

TEST_F(MouseTest, PressesOnTheScrollBarParts) {
    HWND bar = GetDlgItem(dialog, 140);
    SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    SetScrollPos(bar, SB_CTL, 50, TRUE);
    RECT r = screen_rect(140);
    int h = r.bottom - r.top, mid_y = (r.top + r.bottom) / 2;
    struct Case {
        const char* name;
        int x;
        int code;
    };
    const Case cases[] = {
        {"left arrow", r.left + h / 2, SB_LINEUP},
        {"right arrow", r.right - h / 2, SB_LINEDOWN},
        {"track left of the thumb", r.left + h + 3, SB_PAGEUP},
        {"track right of the thumb", r.right - h - 3, SB_PAGEDOWN},
    };
    for (const Case& c : cases) {
        g_seen.clear();
        press(POINT{c.x, mid_y});
        std::vector<Seen> scrolls;
        for (const Seen& s : g_seen)
            if (s.message == WM_HSCROLL) scrolls.push_back(s);
        ASSERT_EQ(scrolls.size(), 2u) << c.name;
        EXPECT_EQ((int)scrolls[0].wparam, c.code) << c.name;
        EXPECT_EQ((int)scrolls[1].wparam, SB_ENDSCROLL) << c.name;
        EXPECT_EQ((HWND)HIWORD(scrolls[0].lparam), bar) << c.name;
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << c.name;  // the parent moves the thumb
    }
}

TEST_F(MouseTest, ClicksOnButtonsAndTheParentNotification) {
    RECT r = screen_rect(120);
    press(POINT{r.left + 5, (r.top + r.bottom) / 2});
    EXPECT_EQ(IsDlgButtonChecked(dialog, 120), 1u);
    // The edit control lost the focus to the check box (EN_KILLFOCUS), then BN_CLICKED.
    EXPECT_EQ(seen_of(WM_COMMAND), (Lines{"102 512", "120 0"}));
    // WM_PARENTNOTIFY for the press, with the point in the dialog's client coordinates.
    ASSERT_EQ(seen_of(WM_PARENTNOTIFY).size(), 1u);
    EXPECT_EQ(g_seen.front().message, (UINT)WM_PARENTNOTIFY);
    EXPECT_EQ(g_seen.front().wparam, (WPARAM)WM_LBUTTONDOWN);
    // A disabled button takes no click; a press released outside the button is no click.
    g_seen.clear();
    RECT off = screen_rect(151);
    press(POINT{(off.left + off.right) / 2, (off.top + off.bottom) / 2});
    EXPECT_TRUE(seen_of(WM_COMMAND).empty());
    RECT apply = screen_rect(150);
    zivo::input_event e;
    e.x = (apply.left + apply.right) / 2;
    e.y = (apply.top + apply.bottom) / 2;
    e.kind = zivo::input_kind::button_down;
    e.modifiers = zivo::input_left_button;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::mouse_move;
    e.x = apply.right + 40;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::button_up;
    e.modifiers = 0;
    zivo::screen_push_input(e);
    drain_dialog();
    for (const std::string& s : seen_of(WM_COMMAND)) EXPECT_NE(s.rfind("150 ", 0), 0u) << s;
}

}  // namespace

namespace {

// The darkest channel value of the screen pixels inside a rectangle (inset to leave frames
// out): text in the window text colour reaches black, grey text stays near 128.
int darkest(RECT r, int inset) {
    InflateRect(&r, -inset, -inset);
    int dark = 255;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = zivo::screen_pixel(x, y);
            dark = std::min({dark, (int)GetRValue(c), (int)GetGValue(c), (int)GetBValue(c)});
        }
    return dark;
}

// While a message box runs over a dialog, the dialog is disabled: its controls are still drawn
// as they are (grey only for a control disabled itself) and take no clicks.
TEST_F(MouseTest, ControlsOfADisabledDialogAreDrawnNormallyButTakeNoInput) {
    SetDlgItemText(dialog, 102, "typed");
    SendDlgItemMessage(dialog, 131, LB_ADDSTRING, 0, (LPARAM) "entry");
    EnableWindow(dialog, FALSE);
    struct Case {
        int id;
        int inset;
        bool grey;
    } cases[] = {{150, 3, false}, {151, 3, true},  {122, 0, false}, {102, 2, false},
                 {131, 2, false}, {120, 0, false}, {121, 0, true}};
    for (const Case& c : cases) {
        InvalidateRect(GetDlgItem(dialog, c.id), nullptr, TRUE);
        drain_dialog();
        int dark = darkest(screen_rect(c.id), c.inset);
        if (c.grey)
            EXPECT_GE(dark, 96) << c.id;
        else
            EXPECT_LE(dark, 40) << c.id;
    }
    g_seen.clear();
    RECT apply = screen_rect(150);
    POINT middle{(apply.left + apply.right) / 2, (apply.top + apply.bottom) / 2};
    press(middle);
    EXPECT_TRUE(seen_of(WM_COMMAND).empty());
    EnableWindow(dialog, TRUE);
    press(middle);
    EXPECT_EQ(seen_of(WM_COMMAND), (Lines{"150 0"}));
}

// The dialog's system menu: Alt+Space opens it through the dialog keyboard, and its Close is
// the dialog's Cancel.
TEST_F(MouseTest, AltSpaceOpensTheSystemMenuWhoseCloseCancels) {
    auto key = [](unsigned vk, zivo::input_kind kind, unsigned modifiers) {
        zivo::input_event e;
        e.kind = kind;
        e.key = vk;
        e.modifiers = modifiers;
        zivo::screen_push_input(e);
    };
    key(VK_MENU, zivo::input_kind::key_down, zivo::input_alt);
    key(VK_SPACE, zivo::input_kind::key_down, zivo::input_alt);
    key(VK_SPACE, zivo::input_kind::key_up, zivo::input_alt);
    key(VK_MENU, zivo::input_kind::key_up, 0);
    key('C', zivo::input_kind::key_down, 0);
    key('C', zivo::input_kind::key_up, 0);
    drain_dialog();
    EXPECT_EQ(seen_of(WM_COMMAND), (Lines{"2 0"}));
}

TEST_F(MouseTest, ListBoxScrollsWithItsOwnBar) {
    HWND list = GetDlgItem(dialog, 131);
    for (const char* s : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"})
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    RECT r = screen_rect(131);
    RECT client;
    GetClientRect(list, &client);
    // The bar is at the right inside the border: its lower arrow scrolls one row down, its
    // upper arrow one row up.
    int bar_x = r.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2;
    POINT down{bar_x, r.bottom - 1 - GetSystemMetrics(SM_CYVSCROLL) / 2};
    POINT up{bar_x, r.top + 1 + GetSystemMetrics(SM_CYVSCROLL) / 2};
    press(down);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    press(down);  // quickly again: a second press, not a double click that does nothing
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 2);
    press(up);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    press(up);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    press(down);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 1);
    // Whole rows only: the client height is a multiple of the row height.
    HDC dc = GetDC(list);
    SelectObject(dc, (HFONT)SendMessage(list, WM_GETFONT, 0, 0));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(list, dc);
    EXPECT_EQ(client.bottom % tm.tmHeight, 0) << client.bottom << " " << tm.tmHeight;
}

}  // namespace
