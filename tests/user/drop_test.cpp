// Dropped files: which window gets WM_DROPFILES for a drop from the presenter, and what its
// HDROP answers (names, count, point) until DragFinish.
#include <string>

#include "platform/shell.h"
#include "user_test_support.h"

namespace {

// Queues a drop as the presenter would report it. Nothing is delivered yet: the window sees
// WM_DROPFILES once the test calls drain(). x and y are screen coordinates and count only when
// has_position is true.
void push_drop(bool has_position, int x, int y, std::vector<std::string> files) {
    zivo::input_event e;
    e.kind = zivo::input_kind::drop_files;
    e.has_position = has_position;
    e.x = x;
    e.y = y;
    e.files = std::move(files);
    zivo::screen_push_input(e);
}

}  // namespace

TEST_F(UserTest, DropGoesToTheWindowThatAcceptsFiles) {
    HWND a = top("accepts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
    // A child that does not accept files: a drop on it goes to its parent.
    CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 10, 10, 60, 40, a, 0, 0, nullptr);
    HWND b = top("refuses", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 50, 200, 150);
    DragAcceptFiles(a, TRUE);
    EXPECT_TRUE(GetWindowLong(a, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // Switched on and then off again, so the check below proves that FALSE clears the style bit,
    // not just that a new window lacks it.
    DragAcceptFiles(b, TRUE);
    DragAcceptFiles(b, FALSE);
    EXPECT_FALSE(GetWindowLong(b, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    drain();
    // The client origin is asked for at run time because the expected points are measured from it.
    // A drop at client.y + 80 must answer 80, while the caption drop at screen y 60 lies above the
    // origin, so its expected y, 60 - client.y, is negative and in_client is FALSE.
    POINT client{0, 0};
    ClientToScreen(a, &client);
    struct Case {
        const char* name;
        bool has_position;
        POINT at;       // screen
        HWND active;    // made active first (0: leave it)
        bool disabled;  // `a` disabled meanwhile
        HWND gets;
        POINT point;  // DragQueryPoint's
        BOOL in_client;
    } cases[] = {
        {"client area", true, {client.x + 100, client.y + 80}, 0, false, a, {100, 80}, TRUE},
        {"caption", true, {client.x + 100, 60}, 0, false, a, {100, 60 - client.y}, FALSE},
        {"a child that does not accept",
         true,
         {client.x + 20, client.y + 20},
         0,
         false,
         a,
         {20, 20},
         TRUE},
        {"a window that does not accept", true, {450, 100}, 0, false, 0, {0, 0}, FALSE},
        {"the desktop", true, {630, 470}, 0, false, 0, {0, 0}, FALSE},
        {"no position, accepting window active", false, {0, 0}, a, false, a, {0, 0}, FALSE},
        {"no position, other window active", false, {0, 0}, b, false, 0, {0, 0}, FALSE},
        {"disabled", true, {client.x + 100, client.y + 80}, 0, true, 0, {0, 0}, FALSE},
    };
    for (const Case& c : cases) {
        // A drop without a position follows the active window: with `a` active it arrives, with
        // `b` active nobody gets it. The activation stays for later cases, so those depending on
        // it name their window.
        if (c.active) SetActiveWindow(c.active);
        EnableWindow(a, !c.disabled);
        // Handles the messages of activating and enabling before the log is cleared, so that what
        // is recorded belongs to the drop.
        drain();
        seen().clear();
        push_drop(c.has_position, c.at.x, c.at.y, {"/pictures/one.jpg"});
        drain();
        auto drops = seen_of(WM_DROPFILES);
        // The log of all windows was searched, so this also catches a drop handed to the wrong
        // one.
        if (!c.gets) {
            EXPECT_TRUE(drops.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(drops.size(), 1u) << c.name;
        EXPECT_EQ(drops[0].hwnd, c.gets) << c.name;
        HDROP drop = (HDROP)drops[0].wparam;
        // Starts at -1, -1 so that a call leaving the point untouched fails even where 0, 0 is
        // expected.
        POINT p{-1, -1};
        EXPECT_EQ(DragQueryPoint(drop, &p), c.in_client) << c.name;
        EXPECT_EQ(p.x, c.point.x) << c.name;
        EXPECT_EQ(p.y, c.point.y) << c.name;
        DragFinish(drop);
    }
}

TEST_F(UserTest, DropHandleGivesItsNamesUntilFinished) {
    HWND a = top("accepts", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200);
    DragAcceptFiles(a, TRUE);
    drain();
    const std::string second = "/home/someone/pictures/a rather long name.jpg";
    push_drop(false, 0, 0, {"/a.jpg", second});
    drain();
    auto drops = seen_of(WM_DROPFILES, a);
    ASSERT_EQ(drops.size(), 1u);
    HDROP drop = (HDROP)drops[0].wparam;
    // Has room for the longer name, 45 characters, with its terminator.
    char buffer[80];
    struct Case {
        const char* name;
        UINT index;
        bool with_buffer;
        UINT size;
        UINT result;
        const char* text;  // what the buffer holds after, when given
    } cases[] = {
        {"count", DRAG_QUERY_COUNT, false, 0, 2, nullptr},
        {"length of a name", 1, false, 0, (UINT)second.size(), nullptr},
        {"first name", 0, true, sizeof buffer, 6, "/a.jpg"},
        {"second name", 1, true, sizeof buffer, (UINT)second.size(), second.c_str()},
        {"cut to the buffer", 1, true, 8, 7, "/home/s"},
        {"no room", 0, true, 0, 0, nullptr},
        {"no such file", 2, true, sizeof buffer, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The filling shows a missing terminator: cut to 8 bytes, the name must be 7 characters
        // and a zero, with the x's after it left out of the comparison.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(DragQueryFile(drop, c.index, c.with_buffer ? buffer : nullptr, c.size), c.result)
            << c.name;
        if (c.text) {
            EXPECT_STREQ(buffer, c.text) << c.name;
        }
    }
    // From here the handle is stale on purpose: each query must answer 0 or FALSE.
    DragFinish(drop);
    EXPECT_EQ(DragQueryFile(drop, DRAG_QUERY_COUNT, nullptr, 0), 0u) << "a finished drop";
    EXPECT_EQ(DragQueryFile(drop, 0, buffer, sizeof buffer), 0u);
    POINT p;
    EXPECT_FALSE(DragQueryPoint(drop, &p));
    DragFinish(drop);  // twice: nothing
}
