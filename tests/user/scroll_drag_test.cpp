// The script's thumb drags (`scroll ID thumb POS`, `scroll vert thumb POS`) against what a
// person's drags can reach: for each bar, the test first drags the thumb by hand through the
// input path to every pixel of the track and collects the positions the bar reports; the
// script must then land exactly on every reachable position it is asked for, and on the
// nearest reachable one otherwise. A press on the thumb without moving keeps the position.
#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/automation.h"
#include "user_test_support.h"

namespace {

std::string g_failure;
void record_failure(int, const char* message) {
    g_failure = message;
}

constexpr int kBarId = 222;
constexpr int kThickness = 17;  // the bar's height (a horizontal control) or width (the window's)

struct DragCase {
    const char* name;
    bool window_bar;  // the window's own vertical bar, else a horizontal scroll-bar control
    int room;         // pixels the thumb can travel
    int min, max;
    std::vector<int> asked;
};

class ScrollDragTest : public UserTest {
  protected:
    void SetUp() override {
        UserTest::SetUp();
        zivo_automation_set_failure_handler(record_failure);
        g_failure.clear();
    }
    void TearDown() override {
        zivo_automation_start(nullptr, nullptr);
        zivo_automation_set_failure_handler(nullptr);
        UserTest::TearDown();
    }

    // Makes the bar of a case with a track of exactly c.room pixels of thumb travel.
    void make_bar(const DragCase& c) {
        int thumb = GetSystemMetrics(c.window_bar ? SM_CYVTHUMB : SM_CXHTHUMB);
        int length = c.room + thumb + 2 * kThickness;
        if (c.window_bar) {
            window_ = top("bar", WS_POPUP | WS_VSCROLL | WS_VISIBLE, 40, 10, 200, length);
            bar_ = window_;
            which_ = SB_VERT;
            SetScrollRange(window_, SB_VERT, c.min, c.max, FALSE);
            RECT client;
            GetClientRect(window_, &client);
            track_ = POINT{client.right + kThickness / 2, kThickness};
            ClientToScreen(window_, &track_);
        } else {
            window_ = top("dialog", WS_POPUP | WS_VISIBLE, 10, 100, length + 40, 60);
            bar_ = CreateWindow("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_HORZ, 20, 20, length,
                                kThickness, window_, static_cast<HMENU>(kBarId), 0, nullptr);
            which_ = SB_CTL;
            SetScrollRange(bar_, SB_CTL, c.min, c.max, FALSE);
            track_ = POINT{kThickness, kThickness / 2};
            ClientToScreen(bar_, &track_);
        }
        vertical_ = c.window_bar;
        thumb_ = thumb;
        ASSERT_NE(bar_, 0);
        drain();
    }

    // Where the thumb's middle is for a position, give or take the rounding.
    POINT thumb_middle(const DragCase& c, int pos) const {
        int along = c.room * (pos - c.min) / (c.max - c.min) + thumb_ / 2;
        return vertical_ ? POINT{track_.x, track_.y + along} : POINT{track_.x + along, track_.y};
    }

    void input(zivo::input_kind kind, POINT at, unsigned modifiers) {
        zivo::input_event e;
        e.kind = kind;
        e.x = at.x;
        e.y = at.y;
        e.modifiers = modifiers;
        zivo::screen_push_input(e);
    }

    // A person's drag: presses at `from`, moves by `by` pixels along the bar, lets go. Returns
    // the position of SB_THUMBPOSITION, or INT_MIN when none came.
    int drag_by_hand(POINT from, int by) {
        seen().clear();
        POINT to = vertical_ ? POINT{from.x, from.y + by} : POINT{from.x + by, from.y};
        input(zivo::input_kind::mouse_move, from, 0);
        input(zivo::input_kind::button_down, from, zivo::input_left_button);
        if (by != 0) input(zivo::input_kind::mouse_move, to, zivo::input_left_button);
        input(zivo::input_kind::button_up, to, 0);
        drain();
        return reported_position();
    }

    int reported_position() const {
        HWND parent = which_ == SB_CTL ? window_ : bar_;
        int pos = INT_MIN;
        for (const Seen& s : seen_of(vertical_ ? WM_VSCROLL : WM_HSCROLL, parent))
            if (s.wparam == SB_THUMBPOSITION) pos = static_cast<short>(LOWORD(s.lparam));
        return pos;
    }

    // Every position a hand drag from the lowest position reaches, one pixel at a time.
    std::set<int> reachable(const DragCase& c) {
        std::set<int> out;
        for (int by = 0; by <= c.room + 2; ++by) {
            SetScrollPos(bar_, which_, c.min, FALSE);
            out.insert(drag_by_hand(thumb_middle(c, c.min), by));
        }
        return out;
    }

    int scripted_drag(const DragCase& c, int asked, int start) {
        SetScrollPos(bar_, which_, start, TRUE);
        drain();
        seen().clear();
        std::string script = std::string("scroll ") +
                             (c.window_bar ? "vert" : std::to_string(kBarId)) + " thumb " +
                             std::to_string(asked) + "\n";
        zivo_automation_start(script.c_str(), c.name);
        drain();
        return reported_position();
    }

    HWND window_ = 0, bar_ = 0;
    int which_ = SB_CTL;
    bool vertical_ = false;
    int thumb_ = 0;
    POINT track_{0, 0};  // screen point where the track starts, in the middle of the bar
};

const DragCase kCases[] = {
    {"track roomier than the range", false, 250, 0, 100, {0, 1, 37, 50, 99, 100}},
    {"track a little roomier than the range", false, 110, 0, 100, {0, 9, 10, 50, 91, 99, 100}},
    {"track as long as the range", false, 120, 0, 120, {0, 1, 60, 119, 120}},
    {"negative minimum", false, 173, -50, 50, {-50, -49, -1, 0, 1, 49, 50}},
    {"the Zoom dialog's range on a short track",
     false,
     100,
     25,
     300,
     {25, 26, 27, 100, 137, 299, 300}},
    {"range far larger than the track", false, 60, 0, 1000, {0, 1, 8, 500, 999, 1000}},
    {"the window's own vertical bar", true, 200, 0, 130, {0, 1, 99, 100, 129, 130}},
};

TEST_F(ScrollDragTest, ThumbLandsOnTheAskedPositionOrTheNearestReachable) {
    for (const DragCase& c : kCases) {
        SCOPED_TRACE(c.name);
        make_bar(c);
        std::set<int> reach = reachable(c);
        ASSERT_FALSE(reach.count(INT_MIN));
        ASSERT_TRUE(reach.count(c.min) && reach.count(c.max));
        for (size_t i = 0; i < c.asked.size(); ++i) {
            int asked = c.asked[i];
            // From either end, so the thumb starts on each side of where it goes.
            int start = i % 2 ? c.min : c.max;
            int got = scripted_drag(c, asked, start);
            EXPECT_EQ(g_failure, "");
            int nearest_gap = INT_MAX;
            for (int p : reach) nearest_gap = std::min(nearest_gap, std::abs(p - asked));
            if (reach.count(asked))
                EXPECT_EQ(got, asked) << "from " << start;
            else
                EXPECT_TRUE(reach.count(got) && std::abs(got - asked) == nearest_gap)
                    << asked << " is out of reach; got " << got << " from " << start;
        }
        DestroyWindow(window_);
        drain();
    }
}

TEST_F(ScrollDragTest, PressOnTheThumbWithoutMovingKeepsTheReachablePosition) {
    for (const DragCase& c : kCases) {
        SCOPED_TRACE(c.name);
        make_bar(c);
        std::set<int> reach = reachable(c);
        for (int p : reach) {
            SetScrollPos(bar_, which_, p, TRUE);
            drain();
            EXPECT_EQ(drag_by_hand(thumb_middle(c, p), 0), p);
        }
        DestroyWindow(window_);
        drain();
    }
}

TEST_F(ScrollDragTest, ThumbOfAControlIsDraggedThroughItsOwnTracking) {
    const DragCase& c = kCases[4];
    make_bar(c);
    scripted_drag(c, 300, 100);
    std::vector<WPARAM> codes;
    for (const Seen& s : seen_of(WM_HSCROLL, window_)) {
        codes.push_back(s.wparam);
        EXPECT_EQ(static_cast<HWND>(HIWORD(s.lparam)), bar_);  // the control names itself
    }
    ASSERT_GE(codes.size(), 3u);
    EXPECT_EQ(codes.front(), static_cast<WPARAM>(SB_THUMBTRACK));
    EXPECT_EQ(codes[codes.size() - 2], static_cast<WPARAM>(SB_THUMBPOSITION));
    EXPECT_EQ(codes.back(), static_cast<WPARAM>(SB_ENDSCROLL));
    // Something that is not a scroll bar is refused.
    HWND button = CreateWindow("BUTTON", "OK", WS_CHILD | WS_VISIBLE, 0, 40, 40, 16, window_,
                               static_cast<HMENU>(1), 0, nullptr);
    ASSERT_NE(button, 0);
    zivo_automation_start("scroll 1 thumb 5\n", "not a bar");
    drain();
    EXPECT_NE(g_failure.find("the control 1 is not a scroll bar"), std::string::npos) << g_failure;
}

}  // namespace
