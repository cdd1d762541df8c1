// The frame: painting order on showing, caption buttons by mouse, the system-menu box and its
// menu, message boxes answered by keys.
#include <string>
#include <vector>

#include "platform/automation.h"
#include "user_internal.h"
#include "user_test_support.h"

namespace {
// Queues a move, a press and a release at one screen point; the windows react at the next drain()
// or inside a modal loop. Each event carries the current tick, so two calls in a row fall within
// the double-click time and make a double click.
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

// The failure handler gets no context pointer, so the message reaches the test through this
// global. An empty string means that no failure was reported, which is why it is cleared before
// each script.
std::string g_failure;
void record_failure(int, const char* message) {
    g_failure = message;
}
}  // namespace

// The window is created hidden and the log cleared after that, so the recorded messages come from
// ShowWindow alone.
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
    // The order is that of arrival: WM_PAINT comes first, and the frame and background messages
    // follow while it is being handled, as BeginPaint sends them. The client's own drawing
    // therefore still lands on top of both.
    EXPECT_EQ(order, (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    // The frame was drawn: the caption's active colour is on the screen, beside the grey
    // system-menu box at its left end.
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(zivo::screen_pixel(r.left + 40, r.top + 8), RGB(0, 0, 128));
    EXPECT_EQ(zivo::screen_pixel(r.left + 5, r.top + 5), RGB(192, 192, 192));
    // The client area was erased with the class brush.
    POINT p{5, 5};
    // Pixels are read in screen coordinates, so the client point has to be converted first.
    ClientToScreen(w, &p);
    EXPECT_EQ(zivo::screen_pixel(p.x, p.y), RGB(255, 255, 255));
}

TEST_F(UserTest, CaptionButtonsMaximiseAndRestore) {
    HWND w = top("c", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200);
    drain();
    // Centre of the rightmost caption button: half a button in from the frame's inner edge. It is
    // computed anew before each click because maximising and restoring move the window's corner.
    auto max_button = [&] {
        RECT r;
        GetWindowRect(w, &r);
        int size = GetSystemMetrics(SM_CXSIZE), b = GetSystemMetrics(SM_CXFRAME);
        return POINT{r.right - b - size / 2, r.top + b + size / 2};
    };
    POINT max = max_button();
    click_at(max.x, max.y);
    drain();
    EXPECT_TRUE(IsZoomed(w));
    max = max_button();
    click_at(max.x, max.y);
    drain();
    EXPECT_FALSE(IsZoomed(w));
    RECT r;
    GetWindowRect(w, &r);
    // Restoring must bring back the place from before maximising, not just clear the zoomed state.
    EXPECT_EQ(r.left, 40);
    // A press that leaves the button before the release does nothing.
    max = max_button();
    // click_at releases where it pressed, so this sequence is built by hand. One event object is
    // reused: y and the left-button flag carry over into the move, which makes it a drag, and the
    // flag is cleared for the release 100 pixels to the left.
    zivo::input_event e;
    e.kind = zivo::input_kind::button_down;
    e.x = max.x;
    e.y = max.y;
    e.modifiers = zivo::input_left_button;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::mouse_move;
    e.x = max.x - 100;
    zivo::screen_push_input(e);
    e.kind = zivo::input_kind::button_up;
    e.modifiers = 0;
    zivo::screen_push_input(e);
    drain();
    EXPECT_FALSE(IsZoomed(w));
}

namespace {
// Queues a press and a release of one key. The modifiers go with both halves, so a key struck
// under Alt still has Alt held when it comes up.
void push_key(unsigned vk, unsigned modifiers = 0) {
    for (zivo::input_kind k : {zivo::input_kind::key_down, zivo::input_kind::key_up}) {
        zivo::input_event e;
        e.kind = k;
        e.key = vk;
        e.modifiers = modifiers;
        e.time = GetTickCount();
        zivo::screen_push_input(e);
    }
}

// Queues Alt down, the key's press and release with Alt held, then Alt up. The nesting matters:
// Alt released earlier would make the key a plain one, and Alt with nothing in between would be a
// menu key stroke of its own.
void push_alt_with(unsigned vk) {
    zivo::input_event e;
    e.kind = zivo::input_kind::key_down;
    e.key = VK_MENU;
    e.modifiers = zivo::input_alt;
    zivo::screen_push_input(e);
    push_key(vk, zivo::input_alt);
    e.kind = zivo::input_kind::key_up;
    e.modifiers = 0;
    zivo::screen_push_input(e);
}

// The mirror image of the maximise button's centre, measured from the left end of the caption.
POINT system_box_centre(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    int size = GetSystemMetrics(SM_CXSIZE), b = GetSystemMetrics(SM_CXFRAME);
    return POINT{r.left + b + size / 2, r.top + b + size / 2};
}

// The state of the system menu's items when it opens (WM_INITMENUPOPUP with the system-menu
// flag), by SC_ code: enabled or grayed; "" when it is not there.
std::string g_system_items;
// Notes the item states at the moment the menu opens, then hands the message on, so the usual
// recording goes on as for other test windows.
LRESULT system_menu_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The high word of lparam is nonzero for the system menu; other popups are ignored.
    if (message == WM_INITMENUPOPUP && HIWORD(lparam)) {
        g_system_items.clear();
        // This order fixes what each letter stands for: "geeeee" means Restore grayed and the
        // other five enabled.
        for (UINT sc : {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) {
            // A missing item answers -1, which has all bits set. It has to be tested before
            // MF_GRAYED, or a missing item would be noted as grayed.
            UINT state = GetMenuState((HMENU)wparam, sc, MF_BYCOMMAND);
            g_system_items += state == (UINT)-1 ? '-' : (state & MF_GRAYED) ? 'g' : 'e';
        }
        char text[40];
        GetMenuString((HMENU)wparam, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
        g_system_items += std::string(" ") + text;
    }
    return recording_proc(hwnd, message, wparam, lparam);
}
}  // namespace

// The system-menu box at the left end of the caption: a click opens the system menu, whose
// Close (or a double click on the box, Alt+F4, Alt+Space and Close) closes the window.
TEST_F(UserTest, SystemMenuBoxClosesTheWindow) {
    // Each act just queues input and leaves the draining to the loop below, so a whole gesture is
    // waiting before the first event is handled.
    struct Case {
        const char* name;
        void (*act)(HWND);
        bool closes;
    } cases[] = {
        {"click, C",
         [](HWND w) {
             POINT p = system_box_centre(w);
             click_at(p.x, p.y);
             push_key('C');
         },
         true},
        {"click, Up, Enter",
         [](HWND w) {
             POINT p = system_box_centre(w);
             click_at(p.x, p.y);
             // Up in a freshly opened menu has to land on Close, which Enter then runs.
             push_key(VK_UP);
             push_key(VK_RETURN);
         },
         true},
        {"double click",
         [](HWND w) {
             POINT p = system_box_centre(w);
             click_at(p.x, p.y);
             click_at(p.x, p.y);
         },
         true},
        {"Alt+Space, C",
         [](HWND) {
             push_alt_with(VK_SPACE);
             push_key('C');
         },
         true},
        {"Alt+F4", [](HWND) { push_alt_with(VK_F4); }, true},
        {"click, Escape",
         [](HWND w) {
             POINT p = system_box_centre(w);
             click_at(p.x, p.y);
             // Two Escapes, so that no level of the menu is left open; the loop checks that
             // tracking has ended.
             push_key(VK_ESCAPE);
             push_key(VK_ESCAPE);
         },
         false},
        {"click, click later, Escape",
         [](HWND w) {
             POINT p = system_box_centre(w);
             click_at(p.x, p.y);
             // Built by hand because click_at stamps the current tick, and this press on the same
             // spot would then count as a double click and close the window.
             zivo::input_event e;
             e.kind = zivo::input_kind::button_down;
             e.x = p.x;
             e.y = p.y;
             e.modifiers = zivo::input_left_button;
             e.time = GetTickCount() + 2000;  // long after: closes the menu only
             zivo::screen_push_input(e);
             e.kind = zivo::input_kind::button_up;
             e.modifiers = 0;
             zivo::screen_push_input(e);
         },
         false},
    };
    for (const Case& c : cases) {
        // A new window for each case, since most cases destroy theirs.
        HWND w = top("s", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 50, 300, 200);
        drain();
        seen().clear();
        c.act(w);
        drain();
        EXPECT_EQ(!IsWindow(w), c.closes) << c.name;
        auto commands = seen_of(WM_SYSCOMMAND, w);
        bool close_sent = false;
        // The system uses the low four bits of a WM_SYSCOMMAND wparam for itself, so they are
        // masked off before comparing: 0xF063 still counts as SC_CLOSE, 0xF060.
        for (const Seen& s : commands) close_sent |= (s.wparam & 0xFFF0) == SC_CLOSE;
        EXPECT_EQ(close_sent, c.closes) << c.name;
        // A menu still tracking would take the input meant for the next case.
        EXPECT_FALSE(zivo::menu_track_info().active) << c.name;
        if (IsWindow(w)) DestroyWindow(w);
    }
}

TEST_F(UserTest, SystemMenuItemsFollowTheWindowState) {
    WNDCLASS wc{};
    wc.lpfnWndProc = system_menu_proc;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "SystemMenuProbe";
    // Static, so the class is registered once per process even when the test is repeated;
    // registering the same name again would fail and give 0.
    static WORD atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    // The letters follow the list in system_menu_proc. "eggege" for a maximised window: Restore,
    // Minimize and Close enabled; Move, Size and Maximize grayed. The dialog frame has neither a
    // sizing border nor minimise and maximise boxes, so just Move and Close remain.
    struct Case {
        const char* name;
        DWORD style;
        int show;
        const char* items;  // Restore Move Size Minimize Maximize Close
    } cases[] = {
        {"normal", WS_OVERLAPPEDWINDOW, SW_SHOWNORMAL, "geeeee &Close\tAlt+F4"},
        {"maximised", WS_OVERLAPPEDWINDOW, SW_SHOWMAXIMIZED, "eggege &Close\tAlt+F4"},
        {"minimised", WS_OVERLAPPEDWINDOW, SW_SHOWMINIMIZED, "eeggee &Close\tAlt+F4"},
        {"dialog frame", WS_POPUP | WS_CAPTION | WS_SYSMENU, SW_SHOWNORMAL,
         "geggge &Close\tAlt+F4"},
    };
    for (const Case& c : cases) {
        HWND w = CreateWindow("SystemMenuProbe", "p", c.style, 60, 50, 300, 200, 0, 0, 0, nullptr);
        ShowWindow(w, c.show);
        drain();
        // Without this, a menu that fails to open would leave the previous case's string to be
        // compared.
        g_system_items.clear();
        push_alt_with(VK_SPACE);
        // The menu is closed again before the window is destroyed.
        push_key(VK_ESCAPE);
        push_key(VK_ESCAPE);
        drain();
        EXPECT_EQ(g_system_items, c.items) << c.name;
        DestroyWindow(w);
    }
}

// Move and Size from the system menu: the arrows move the window or the border they chose,
// Enter keeps it there, Escape puts it back.
TEST_F(UserTest, SystemMenuMovesAndSizesByKeys) {
    // An arrow moves by 8 pixels: two Rights and one Down give 16 and 8 on both edges. When
    // sizing, the first arrow merely chooses the border, so three Rights move the right edge by
    // 16. In the corner case Left chooses, Up takes in the top border and moves it by 8, and the
    // last Left moves the left border by 8.
    struct Case {
        const char* name;
        std::vector<unsigned> keys;  // after Alt+Space
        RECT moved_by;               // change of left, top, right, bottom
    } cases[] = {
        {"move", {'M', VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN}, {16, 8, 16, 8}},
        {"move cancelled", {'M', VK_RIGHT, VK_DOWN, VK_ESCAPE}, {0, 0, 0, 0}},
        {"size right border", {'S', VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RETURN}, {0, 0, 16, 0}},
        {"size top-left corner", {'S', VK_LEFT, VK_UP, VK_LEFT, VK_RETURN}, {-8, -8, 0, 0}},
    };
    for (const Case& c : cases) {
        HWND w = top("m", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 50, 300, 200);
        drain();
        push_alt_with(VK_SPACE);
        // The letter picks the menu item; the keys after it are read by the move or size loop that
        // the item starts, so their order is part of the case.
        for (unsigned k : c.keys) push_key(k);
        drain();
        RECT r;
        GetWindowRect(w, &r);
        // The window starts at 60, 50 with a size of 300 x 200, so its right and bottom edges
        // start at 360 and 250.
        EXPECT_EQ(r.left - 60, c.moved_by.left) << c.name;
        EXPECT_EQ(r.top - 50, c.moved_by.top) << c.name;
        EXPECT_EQ(r.right - 360, c.moved_by.right) << c.name;
        EXPECT_EQ(r.bottom - 250, c.moved_by.bottom) << c.name;
        DestroyWindow(w);
    }
}

TEST_F(UserTest, MessageBoxButtonsByKeysAndClicks) {
    // A script that fails leaves its message in g_failure, where each case can compare it with "".
    zivo_automation_set_failure_handler(record_failure);
    HWND owner = top("o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    drain();
    // Each case pairs a box type with the keys or click that answer it. MB_DEFBUTTON2 makes Enter
    // press the second button, hence IDCANCEL; with Yes and No, Tab moves on from No and wraps to
    // Yes. The 7 in the last script is the control id of the No button, IDNO.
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
        // Started before the box, because MessageBox does not return until it is answered; the
        // script runs from inside its message loop.
        zivo_automation_start(c.script, "box");
        EXPECT_EQ(MessageBox(owner, "two\nlines", "Box", c.type), c.answer) << c.script;
        EXPECT_EQ(g_failure, "") << c.script;
        EXPECT_TRUE(IsWindowEnabled(owner));  // disabled only while the box runs
        EXPECT_EQ(GetActiveWindow(), owner);
    }
    zivo_automation_start(nullptr, nullptr);
    zivo_automation_set_failure_handler(nullptr);
}

namespace {
// Measures a line without drawing it, in the font given by system_font(). DT_NOPREFIX keeps an
// ampersand as a character with a width instead of taking it for an underline mark. The old font
// is selected back before the DC is deleted, so the font is not still in use by it.
int drawn_width(const std::string& line) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, zivo::system_font());
    RECT r{0, 0, 0, 0};
    DrawText(dc, line.c_str(), (int)line.size(), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteDC(dc);
    return r.right - r.left;
}

// Drops blanks and line breaks, so that two texts compare equal wherever the lines were broken,
// while a lost or doubled character still shows.
std::string without_breaks(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n') out.push_back(c);
    return out;
}

// Builds a path without a single blank. It starts with 22 characters, the first round adds
// "/holiday-22" for 33, and so on until 206; with the ending it has 210.
std::string long_path() {
    std::string p = "/home/someone/pictures";
    while (p.size() < 200) p += "/holiday-" + std::to_string(p.size());
    return p + ".jpg";
}

// Looks at the box from within and then closes it. The test itself cannot, as it is waiting for
// MessageBox to return.
void close_box_timer(HWND, UINT, UINT id, DWORD) {
    // Stopped first, so the timer does not fire again while the box is closing. A timer without a
    // window is known by its id alone.
    KillTimer(0, id);
    const zivo::MessageBoxInfo* box = zivo::current_message_box();
    ASSERT_NE(box, nullptr);
    RECT r;
    GetWindowRect(box->box, &r);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT inside;
    // The part of the box on the screen equals the whole box just when nothing of it sticks out.
    IntersectRect(&inside, &r, &screen);
    EXPECT_TRUE(EqualRect(&inside, &r)) << "the box lies on the screen";
    EXPECT_LT(r.right - r.left, screen.right);
    // Posted, not sent, so that this procedure returns before the box begins to close. With a lone
    // OK button, closing answers IDOK.
    PostMessage(box->box, WM_CLOSE, 0, 0);
}
}  // namespace

// A message box quoting a long path breaks its lines at blanks, or inside the path, so that the
// whole text fits on the screen.
TEST_F(UserTest, LongMessageTextIsBrokenToFitTheScreen) {
    const std::string path = long_path();
    // whole_word names a word that must not be split: a line holding its first three letters has
    // to hold all of it. With "Overwrite", a line ending in "Over" contains "Ove" but not the
    // word, and fails.
    struct Case {
        const char* name;
        std::string text;
        size_t lines;  // 0: more than one
        const char* whole_word;
    } cases[] = {
        {"short", "Save the changes?", 1, "changes?"},
        {"own breaks", "Line one\nLine two", 2, "two"},
        {"path alone", path, 0, nullptr},
        {"path in a sentence", "The file " + path + " already exists.  Overwrite it?", 0,
         "Overwrite"},
        {"long sentence",
         "This sentence has many words and goes on and on so that it is much wider than the "
         "box may be on this screen, which breaks it at its blanks only.",
         0, "blanks"},
    };
    const int width = 400;
    for (const Case& c : cases) {
        // Breaks the text by the function under test; the lines are then measured separately with
        // drawn_width, in the same pixel width.
        std::vector<std::string> lines = zivo::message_box_lines(c.text, width);
        if (c.lines)
            EXPECT_EQ(lines.size(), c.lines) << c.name;
        else
            EXPECT_GT(lines.size(), 1u) << c.name;
        std::string joined;
        for (const std::string& l : lines) {
            EXPECT_LE(drawn_width(l), width) << c.name << ": " << l;
            EXPECT_FALSE(l.empty()) << c.name;
            joined += l + "\n";
            if (c.whole_word &&
                l.find(std::string(c.whole_word).substr(0, 3)) != std::string::npos) {
                EXPECT_NE(l.find(c.whole_word), std::string::npos) << c.name << ": " << l;
            }
        }
        // Nothing may be lost or added by the breaking, apart from blanks and line ends.
        EXPECT_EQ(without_breaks(joined), without_breaks(c.text)) << c.name;
    }
    // Broken inside the path only where it has no blanks: the sentence's words stay whole.
    for (const std::string& l : zivo::message_box_lines("The file " + path + " exists", width))
        EXPECT_TRUE(l.find("The") == std::string::npos || l.find("The file") == 0) << l;

    // The second half shows a real box, to check that the broken text also gives a window that
    // fits the screen.
    HWND owner = top("o", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200);
    drain();
    // The timer has to be set before the call that blocks. It fires when messages are dispatched,
    // which next happens inside the box's own loop, so the box exists by then.
    SetTimer(0, 0, 1, close_box_timer);
    EXPECT_EQ(MessageBox(owner, ("Cannot open " + path).c_str(), "Box", MB_OK | MB_ICONHAND), IDOK);
}

TEST_F(UserTest, IconResourceIsDrawnThroughItsMask) {
    HICON icon = LoadIcon(zivo_program_instance(), "TESTICON");
    ASSERT_NE(icon, 0);
    // A name that is not among the resources gives 0, not some default icon.
    EXPECT_EQ(LoadIcon(zivo_program_instance(), "NOICON"), 0);
    // A popup without caption or border, so client point 0, 0 is screen point 100, 100 and icon
    // pixels can be read at 100 + x, 100 + y.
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
// A minimal scroll bar control: a press starts the tracking, which reports to the parent, and
// everything else gets default handling.
LRESULT scroll_control_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_LBUTTONDOWN) {
        // The casts to short keep coordinates signed; tracking wants a screen point, so the
        // position is converted.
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
    // The bar covers screen x 110 to 310 and y 110 to 127, as the parent has no frame.
    HWND bar = CreateWindow("TestScrollBar", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 17, parent,
                            (HMENU)222, 0, nullptr);
    // Position 100 in the range 25 to 300 puts the thumb a little over a quarter of the way along
    // ((100 - 25) / 275). A click at offset 180 of 200 is therefore beyond the thumb and pages,
    // while offsets 4 and 195 hit the arrows at the ends.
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
        // One click gives exactly two messages: the scroll code and then SB_ENDSCROLL on release.
        // Further ones would mean that the press was repeated.
        ASSERT_EQ(got.size(), 2u) << c.code;
        EXPECT_EQ(got[0].wparam, c.code);
        // The high word of lparam names the control, which lets a parent with several bars tell
        // them apart.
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
    // The bar lies just outside the client area, so the x is past client.right; the down arrow is
    // its lowest square, half a button above the client's bottom edge.
    POINT arrow{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
    ClientToScreen(w, &arrow);
    seen().clear();
    click_at(arrow.x, arrow.y);
    click_at(arrow.x, arrow.y);  // within the double-click time
    drain();
    int line_downs = 0;
    // Adds 1 for each SB_LINEDOWN and 0 for other codes such as SB_ENDSCROLL. A second press taken
    // for a mere double click and ignored would leave the sum at 1.
    for (const Seen& s : seen_of(WM_VSCROLL, w)) line_downs += s.wparam == SB_LINEDOWN;
    EXPECT_EQ(line_downs, 2);
}
