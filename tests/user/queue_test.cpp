// The message queue: order of retrieval, filters, WM_QUIT, key translation, mouse input with
// WM_PARENTNOTIFY and disabled windows, timers.
#include "user_test_support.h"

namespace {
// Posts messages and simulated input, pumps the queue and checks what comes out, in which order
// and with which parameters. take_all notes each message before translating and dispatching it, so
// a character made from a key appears later in the same list; its window argument limits the list,
// not what is removed. Other tests peek by hand, or push input, drain the queue and look up what
// the windows recorded. Those clear the record first, so that messages from creating and showing
// windows do not count.
std::vector<UINT> take_all(HWND only = 0) {
    std::vector<UINT> out;
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (!only || m.hwnd == only) out.push_back(m.message);
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    return out;
}
}  // namespace

TEST_F(UserTest, PostedMessagesComeBeforeInputAndPaintComesLast) {
    HWND w = top("q", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    drain();
    PostMessage(w, WM_USER + 1, 0, 0);
    // Invalidated between the two posts, yet WM_PAINT is expected last: it is produced only when
    // nothing else waits. Its handler must validate the window, or take_all would never run dry.
    InvalidateRect(w, nullptr, TRUE);
    push(zivo::input_kind::key_down, 0, 0, 'X');
    PostMessage(w, WM_USER + 2, 0, 0);
    EXPECT_EQ(take_all(w),
              (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_KEYDOWN, WM_CHAR, WM_PAINT}));
}

TEST_F(UserTest, FiltersTakeMatchingMessagesAndLeaveTheRest) {
    HWND a = top("a", WS_POPUP, 0, 0, 10, 10);
    HWND b = top("b", WS_POPUP, 0, 0, 10, 10);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostMessage(a, WM_USER + 3, 3, 0);
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 2);
    // The filter skips the older WM_USER + 1, and PM_NOREMOVE leaves the match queued, so the
    // unfiltered calls below still return both in posting order.
    ASSERT_TRUE(PeekMessage(&m, 0, WM_USER + 3, WM_USER + 3, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 3u);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, (UINT)WM_USER + 3);
    EXPECT_FALSE(PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_FALSE(PostMessage(0x7777, WM_USER, 0, 0));  // no such window
}

TEST_F(UserTest, QuitComesAfterWhatWasPostedBeforeItAndCarriesTheCode) {
    HWND w = top("q", WS_POPUP, 0, 0, 10, 10);
    PostMessage(w, WM_USER, 0, 0);
    PostQuitMessage(5);
    MSG m;
    EXPECT_TRUE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_USER);
    EXPECT_FALSE(GetMessage(&m, 0, 0, 0));
    EXPECT_EQ(m.message, (UINT)WM_QUIT);
    EXPECT_EQ(m.wParam, 5u);
}

TEST_F(UserTest, KeysBecomeCharactersAndAltMakesSystemKeys) {
    HWND w = top("k", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100);
    drain();
    // Key input goes to the window with the focus; without it the lookups by window below would
    // find nothing.
    ASSERT_EQ(GetFocus(), w);
    struct Case {
        const char* name;
        unsigned key, modifiers;
        // A chr of 0 marks a key that must produce no character.
        UINT down, chr;
        WPARAM ch;
    } cases[] = {
        {"letter", 'A', 0, WM_KEYDOWN, WM_CHAR, 'a'},
        {"shifted", 'A', zivo::input_shift, WM_KEYDOWN, WM_CHAR, 'A'},
        {"digit", '7', 0, WM_KEYDOWN, WM_CHAR, '7'},
        {"enter", VK_RETURN, 0, WM_KEYDOWN, WM_CHAR, '\r'},
        {"alt letter", 'F', zivo::input_alt, WM_SYSKEYDOWN, WM_SYSCHAR, 'f'},
        {"arrow has no character", VK_DOWN, 0, WM_KEYDOWN, 0, 0},
    };
    for (const Case& c : cases) {
        seen().clear();
        push(zivo::input_kind::key_down, 0, 0, c.key, c.modifiers);
        push(zivo::input_kind::key_up, 0, 0, c.key, c.modifiers);
        drain();
        auto downs = seen_of(c.down, w);
        ASSERT_EQ(downs.size(), 1u) << c.name;
        EXPECT_EQ(downs[0].wparam, (WPARAM)c.key) << c.name;
        if (c.chr) {
            auto chars = seen_of(c.chr, w);
            ASSERT_EQ(chars.size(), 1u) << c.name;
            EXPECT_EQ(chars[0].wparam, c.ch) << c.name;
        } else {
            EXPECT_TRUE(seen_of(WM_CHAR, w).empty()) << c.name;
        }
    }
}

TEST_F(UserTest, ClickOnAChildNotifiesItsParentAndDisabledWindowsGetNothing) {
    HWND parent = top("p", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
    HWND child = CreateWindow("Recorder", "c", WS_CHILD | WS_VISIBLE, 20, 30, 50, 40, parent,
                              (HMENU)9, 0, nullptr);
    drain();
    seen().clear();
    // The parent's client area starts at (100, 100) and the child at (20, 30) inside it, so screen
    // point (125, 135) is (25, 35) for the parent and (5, 5) for the child.
    push(zivo::input_kind::button_down, 100 + 25, 100 + 35, 0, zivo::input_left_button);
    push(zivo::input_kind::button_up, 100 + 25, 100 + 35);
    drain();
    auto notes = seen_of(WM_PARENTNOTIFY, parent);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wparam, (WPARAM)WM_LBUTTONDOWN);
    EXPECT_EQ(LOWORD(notes[0].lparam), 25);  // in the parent's client coordinates
    EXPECT_EQ(HIWORD(notes[0].lparam), 35);
    auto downs = seen_of(WM_LBUTTONDOWN, child);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(LOWORD(downs[0].lparam), 5);  // in the child's client coordinates
    EXPECT_EQ(HIWORD(downs[0].lparam), 5);
    EXPECT_EQ(seen_of(WM_LBUTTONUP, child).size(), 1u);

    // Disabling the parent shuts out its child too: the same click must now reach neither window.
    EnableWindow(parent, FALSE);
    seen().clear();
    push(zivo::input_kind::button_down, 100 + 25, 100 + 35, 0, zivo::input_left_button);
    push(zivo::input_kind::button_up, 100 + 25, 100 + 35);
    drain();
    EXPECT_TRUE(seen_of(WM_LBUTTONDOWN).empty());
    EXPECT_TRUE(seen_of(WM_PARENTNOTIFY).empty());
}

TEST_F(UserTest, TimersArriveAsWmTimer) {
    HWND w = top("t", WS_POPUP, 0, 0, 10, 10);
    ASSERT_TRUE(SetTimer(w, 3, 5, nullptr));
    DWORD start = GetTickCount();
    MSG m{};
    // The limit turns a missing timer into a failure instead of a hang, as m.message then stays 0.
    // The unsigned difference remains right even if the tick count wraps.
    while (GetTickCount() - start < 2000) {
        if (PeekMessage(&m, w, WM_TIMER, WM_TIMER, PM_REMOVE)) break;
    }
    EXPECT_EQ(m.message, (UINT)WM_TIMER);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_TRUE(KillTimer(w, 3));
    EXPECT_FALSE(KillTimer(w, 3));
}
