// The script's `scroll` command: clicks the arrows or the track of a scroll bar, or drags its
// thumb, through the mouse input path as a person would, so the bar's own tracking sends the
// scroll codes. The bar is the main window's own vertical or horizontal bar, or a scroll-bar
// control named by its id (its parent gets WM_HSCROLL or WM_VSCROLL with the control in lParam).
#include <algorithm>
#include <cstdlib>

#include "../user/dialog_internal.h"
#include "automation_internal.h"
#include "platform/automation.h"

namespace zivo::automation {

namespace {

// A bar the script drives: its parts on the screen and its range and position.
struct ScrollTarget {
    ScrollGeometry geometry;
    ScrollBarState state;
};

// The main window's own bar ("vert" or "horz").
bool window_bar(const ScriptCommand& cmd, bool vertical, ScrollTarget* target) {
    Window* w = win(main_window());
    if (!w || !(w->style & (vertical ? WS_VSCROLL : WS_HSCROLL))) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
             std::string("the window shows no ") + (vertical ? "vertical" : "horizontal") +
                 " scroll bar");
        return false;
    }
    FrameLayout f = frame_layout(w);
    POINT o = window_origin_on_screen(w);
    RECT bar = rect_offset(vertical ? f.vscroll : f.hscroll, o.x, o.y);
    target->state = vertical ? w->vbar : w->hbar;
    target->geometry = scroll_geometry(bar, vertical, target->state);
    return true;
}

// A scroll-bar control: the bar is its client area, vertical with SBS_VERT, its state SB_CTL.
bool control_bar(const ScriptCommand& cmd, const std::string& key, ScrollTarget* target) {
    HWND control = find_control(key);
    Window* w = win(control);
    if (!w) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
             "there is no control " + key + " (the bar is vert, horz or a scroll-bar control)");
        return false;
    }
    if (!is_class(control, "SCROLLBAR")) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the control " + key + " is not a scroll bar");
        return false;
    }
    if (!really_visible(w) || !really_enabled(w)) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the control " + key + " is hidden or disabled");
        return false;
    }
    target->state = w->hbar;
    target->geometry =
        scroll_geometry(client_rect_on_screen(w), (w->style & SBS_VERT) != 0, target->state);
    return true;
}

// The thumb start (screen pixels along the bar) whose position is nearest to `pos`: exactly
// `pos` whenever a pixel of the track stands for it. The tracking itself turns the thumb start
// into the position, so asking it for every pixel gives what a drag can reach.
int thumb_start_for(const ScrollGeometry& g, const ScrollBarState& s, long pos) {
    int room = g.track_length - g.thumb_size;
    int best = g.track_start;
    long best_gap = -1;
    for (int offset = 0; offset <= room; ++offset) {
        long gap = labs(scroll_position_from_thumb(g, s, g.track_start + offset) - pos);
        if (best_gap < 0 || gap < best_gap) {
            best_gap = gap;
            best = g.track_start + offset;
            if (gap == 0) break;
        }
    }
    return best;
}

// Presses the thumb in its middle, moves it so that it starts at `start` and lets it go.
void drag_thumb(const ScrollGeometry& g, int start) {
    bool vertical = g.vertical;
    auto along = [&](int v) {
        return vertical ? POINT{(g.bar.left + g.bar.right) / 2, v}
                        : POINT{v, (g.bar.top + g.bar.bottom) / 2};
    };
    int thumb_start = vertical ? g.thumb.top : g.thumb.left;
    int thumb_end = vertical ? g.thumb.bottom : g.thumb.right;
    int grab = (thumb_start + thumb_end) / 2;
    int drop = start + (grab - thumb_start);
    POINT from = along(grab), to = along(drop);
    push(input_kind::mouse_move, from, 0, 0);
    push(input_kind::button_down, from, 0, input_left_button);
    push(input_kind::mouse_move, along((grab + drop) / 2), 0, input_left_button);
    push(input_kind::mouse_move, to, 0, input_left_button);
    push(input_kind::button_up, to, 0, 0);
}

}  // namespace

Step run_scroll(const ScriptCommand& cmd) {
    std::string which = cmd.args[0], part = cmd.args[1];
    ScrollTarget t;
    if (which == "vert" || which == "vertical" || which == "horz" || which == "horizontal") {
        if (!window_bar(cmd, which[0] == 'v', &t)) return Step::failed;
    } else if (!control_bar(cmd, which, &t)) {
        return Step::failed;
    }
    const ScrollGeometry& g = t.geometry;
    int thumb_start = g.vertical ? g.thumb.top : g.thumb.left;
    int thumb_end = g.vertical ? g.thumb.bottom : g.thumb.right;
    auto along = [&](int v) {
        return g.vertical ? POINT{(g.bar.left + g.bar.right) / 2, v}
                          : POINT{v, (g.bar.top + g.bar.bottom) / 2};
    };
    if (part == "lineup" || part == "lineleft") {
        push_click(centre(g.arrow_up));
    } else if (part == "linedown" || part == "lineright") {
        push_click(centre(g.arrow_down));
    } else if ((part == "pageup" || part == "pagedown" || part == "pageleft" ||
                part == "pageright") &&
               !rect_empty(g.thumb)) {
        bool up = part == "pageup" || part == "pageleft";
        int track_end = g.track_start + g.track_length;
        if (up ? thumb_start <= g.track_start : thumb_end >= track_end) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "there is no room beside the thumb");
            return Step::failed;
        }
        push_click(along(up ? (g.track_start + thumb_start) / 2 : (thumb_end + track_end) / 2));
    } else if (part == "thumb" && cmd.args.size() == 3 && !rect_empty(g.thumb)) {
        long pos;
        if (!parse_int(cmd.args[2], &pos)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the thumb position is a number");
            return Step::failed;
        }
        pos = std::clamp(pos, static_cast<long>(t.state.min), static_cast<long>(t.state.max));
        drag_thumb(g, thumb_start_for(g, t.state, pos));
    } else {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
             "the part is lineup, linedown, pageup, pagedown or thumb POS (with a thumb shown)");
        return Step::failed;
    }
    return Step::done;
}

}  // namespace zivo::automation
