// Scroll bars of a window (WS_HSCROLL, WS_VSCROLL) and the state of scroll-bar controls (SB_CTL):
// ranges, positions, showing and hiding, and mouse tracking. A range of min == max hides a window's
// bar and gives its room to the client area, which sends WM_SIZE. Mouse input gives SB_LINEUP and
// SB_LINEDOWN on the arrows, SB_PAGEUP and SB_PAGEDOWN beside the thumb (repeated while held),
// SB_THUMBTRACK while the thumb is dragged and SB_THUMBPOSITION where it is dropped, and always
// SB_ENDSCROLL when the button is released.
#include <algorithm>

#include "user_internal.h"

namespace zivo {

namespace {
constexpr DWORD kRepeatDelay = 400;
constexpr DWORD kRepeatInterval = 50;

ScrollBarState* state_of(Window* w, int bar) {
    if (bar == SB_VERT) return &w->vbar;
    if (bar == SB_HORZ || bar == SB_CTL) return &w->hbar;
    return nullptr;
}

RECT bar_rect_in_window(Window* w, int bar) {
    FrameLayout f = frame_layout(w);
    return bar == SB_VERT ? f.vscroll : f.hscroll;
}

void redraw_bar(Window* w, int bar, int pressed_part, const ScrollBarState* shown) {
    if (bar == SB_CTL) {
        InvalidateRect(w->handle, nullptr, FALSE);
        return;
    }
    if (!really_visible(w)) return;
    RECT r = bar_rect_in_window(w, bar);
    if (rect_empty(r)) return;
    POINT o = window_origin_on_screen(w);
    Region clip = region_from(rect_offset(r, o.x, o.y));
    HDC dc = make_dc(w, true, &clip);
    if (!dc) return;
    draw_scroll_bar(dc, scroll_geometry(r, bar == SB_VERT, shown ? *shown : *state_of(w, bar)),
                    pressed_part);
    ReleaseDC(w->handle, dc);
}

// Shows or hides a window's bar: the client area changes and WM_SIZE follows.
void set_bar_shown(Window* w, int bar, bool show) {
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    bool shown = (w->style & bit) != 0;
    if (shown == show) return;
    if (show)
        w->style |= bit;
    else
        w->style &= ~bit;
    set_window_pos(w, 0, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED,
                   false);
}

struct ScrollTrack {
    HWND handle;
    int bar;
    UINT message;
    int part;  // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, or SB_THUMBTRACK
    POINT press;
    int grab_offset;  // thumb drag: press position minus the thumb's start
    int last_pos;
    bool repeating = false;
    DWORD next_repeat = 0;
};

ScrollGeometry screen_geometry(Window* w, int bar) {
    if (bar == SB_CTL) {
        // A scroll-bar control is the bar: its client area, vertical with SBS_VERT (1).
        return scroll_geometry(client_rect_on_screen(w), (w->style & 1) != 0, w->hbar);
    }
    RECT r = bar_rect_in_window(w, bar);
    POINT o = window_origin_on_screen(w);
    return scroll_geometry(rect_offset(r, o.x, o.y), bar == SB_VERT, *state_of(w, bar));
}

// The part under a screen point: what a press there would do.
int part_at(const ScrollGeometry& g, POINT pt) {
    if (rect_contains(g.arrow_up, pt.x, pt.y)) return SB_LINEUP;
    if (rect_contains(g.arrow_down, pt.x, pt.y)) return SB_LINEDOWN;
    if (!rect_contains(g.bar, pt.x, pt.y)) return -1;
    if (rect_empty(g.thumb)) return -1;
    if (rect_contains(g.thumb, pt.x, pt.y)) return SB_THUMBTRACK;
    int along = g.vertical ? pt.y : pt.x;
    int thumb_start = g.vertical ? g.thumb.top : g.thumb.left;
    return along < thumb_start ? SB_PAGEUP : SB_PAGEDOWN;
}

// A window's own bar tells the window; a control tells its parent and names itself in lParam.
void notify(ScrollTrack* t, int code, int pos) {
    if (t->bar == SB_CTL) {
        Window* c = win(t->handle);
        if (c) send(c->parent, t->message, static_cast<WPARAM>(code), MAKELPARAM(pos, t->handle));
        return;
    }
    send(t->handle, t->message, static_cast<WPARAM>(code), MAKELPARAM(pos, 0));
}

bool scroll_step(void* ctx, const MSG& m, POINT pt) {
    auto* t = static_cast<ScrollTrack*>(ctx);
    Window* w = win(t->handle);
    if (!w) return false;
    ScrollGeometry g = screen_geometry(w, t->bar);
    ScrollBarState* s = state_of(w, t->bar);
    if (t->part == SB_THUMBTRACK) {
        if (m.message == WM_KEYDOWN) return false;
        int along = g.vertical ? pt.y : pt.x;
        int pos = scroll_position_from_thumb(g, *s, along - t->grab_offset);
        if (m.message == WM_LBUTTONUP) {
            t->last_pos = pos;
            return false;
        }
        if (pos != t->last_pos) {
            t->last_pos = pos;
            ScrollBarState shown = *s;
            shown.pos = pos;
            redraw_bar(w, t->bar, -1, &shown);
            notify(t, SB_THUMBTRACK, pos);
        }
        return true;
    }
    if (m.message == WM_TIMER) {
        if (now_ms() < t->next_repeat) return true;
        t->next_repeat = now_ms() + kRepeatInterval;
        if (part_at(g, pt) == t->part) notify(t, t->part, 0);
        return true;
    }
    return m.message != WM_KEYDOWN;
}
}  // namespace

void track_scroll_bar(Window* w, int bar, POINT pt) {
    ScrollGeometry g = screen_geometry(w, bar);
    int part = part_at(g, pt);
    if (part < 0) return;
    HWND handle = w->handle;
    UINT message = bar == SB_CTL ? (g.vertical ? WM_VSCROLL : WM_HSCROLL)
                                 : (bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL);
    ScrollTrack t{handle, bar, message, part, pt, 0, state_of(w, bar)->pos};
    if (part == SB_THUMBTRACK) {
        t.grab_offset = g.vertical ? pt.y - g.thumb.top : pt.x - g.thumb.left;
        mouse_loop(handle, scroll_step, &t);
        if (win(handle)) notify(&t, SB_THUMBPOSITION, t.last_pos);
    } else {
        redraw_bar(w, bar, part, nullptr);
        notify(&t, part, 0);
        if (win(handle)) {
            t.next_repeat = now_ms() + kRepeatDelay;
            SetTimer(handle, kTrackTimer, kRepeatInterval, nullptr);
            mouse_loop(handle, scroll_step, &t);
            KillTimer(handle, kTrackTimer);
        }
    }
    if (!win(handle)) return;
    notify(&t, SB_ENDSCROLL, 0);
    if ((w = win(handle)) != nullptr) redraw_bar(w, bar, -1, nullptr);
}

void track_scroll_control(HWND control, POINT screen_pt) {
    Window* w = win(control);
    if (w) track_scroll_bar(w, SB_CTL, screen_pt);
}

}  // namespace zivo

using namespace zivo;

extern "C" void SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
    Window* w = win(window);
    if (!w) return;
    ScrollBarState* s = state_of(w, bar);
    if (!s) return;
    if (max < min) std::swap(min, max);
    s->min = min;
    s->max = max;
    s->pos = std::clamp(s->pos, min, max);
    if (bar == SB_CTL) {
        if (redraw) redraw_bar(w, bar, -1, nullptr);
        return;
    }
    bool show = min != max;
    DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (((w->style & bit) != 0) != show) {
        set_bar_shown(w, bar, show);
    } else if (redraw) {
        redraw_bar(w, bar, -1, nullptr);
    }
}

extern "C" void GetScrollRange(HWND window, int bar, int* min, int* max) {
    Window* w = win(window);
    ScrollBarState* s = w ? state_of(w, bar) : nullptr;
    if (min) *min = s ? s->min : 0;
    if (max) *max = s ? s->max : 0;
}

extern "C" int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
    Window* w = win(window);
    ScrollBarState* s = w ? state_of(w, bar) : nullptr;
    if (!s) return 0;
    int old = s->pos;
    s->pos = std::clamp(pos, s->min, s->max);
    if (redraw && s->pos != old) redraw_bar(w, bar, -1, nullptr);
    return old;
}

extern "C" int GetScrollPos(HWND window, int bar) {
    Window* w = win(window);
    ScrollBarState* s = w ? state_of(w, bar) : nullptr;
    return s ? s->pos : 0;
}

extern "C" void ShowScrollBar(HWND window, int bar, BOOL show) {
    Window* w = win(window);
    if (!w) return;
    if (bar == SB_CTL) {
        ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
        return;
    }
    if (bar == SB_VERT || bar == SB_BOTH) set_bar_shown(w, SB_VERT, show != FALSE);
    if ((w = win(window)) && (bar == SB_HORZ || bar == SB_BOTH))
        set_bar_shown(w, SB_HORZ, show != FALSE);
}
