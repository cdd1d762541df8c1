// The SCROLLBAR class: a scroll-bar control, horizontal (SBS_HORZ) or vertical (SBS_VERT). Its
// range and position are set with SetScrollRange and SetScrollPos on SB_CTL. The mouse and the
// keys (arrows, Page Up, Page Down, Home, End while it has the focus) send WM_HSCROLL or
// WM_VSCROLL to its parent with the scroll code in wParam and MAKELONG(thumb position, control)
// in lParam; every action ends with SB_ENDSCROLL. The control does not move its own thumb: the
// parent does, with SetScrollPos, as in Windows.
#include <algorithm>

#include "dialog_internal.h"

namespace zivo {

namespace {

constexpr DWORD kRepeatDelay = 400;
constexpr DWORD kRepeatInterval = 50;

bool vertical(const Window* w) { return (w->style & SBS_VERT) != 0; }

ScrollGeometry geometry(Window* w, bool on_screen) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    if (on_screen) r = client_rect_on_screen(w);
    return scroll_geometry(r, vertical(w), w->hbar);
}

void notify(HWND hwnd, int code, int pos) {
    Window* w = win(hwnd);
    if (!w || !w->parent || w->parent == desktop_handle()) return;
    send(w->parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, (WPARAM)code, MAKELPARAM(pos, hwnd));
}

int part_at(const ScrollGeometry& g, POINT pt) {
    if (rect_contains(g.arrow_up, pt.x, pt.y)) return SB_LINEUP;
    if (rect_contains(g.arrow_down, pt.x, pt.y)) return SB_LINEDOWN;
    if (!rect_contains(g.bar, pt.x, pt.y) || rect_empty(g.thumb)) return -1;
    if (rect_contains(g.thumb, pt.x, pt.y)) return SB_THUMBTRACK;
    int along = g.vertical ? pt.y : pt.x;
    return along < (g.vertical ? g.thumb.top : g.thumb.left) ? SB_PAGEUP : SB_PAGEDOWN;
}

struct Track {
    HWND handle;
    int part;
    int grab_offset = 0;
    int last_pos = 0;
    DWORD next_repeat = 0;
    int pressed = -1;  // the part drawn pressed
};

Track* g_track = nullptr;  // the tracking now running, for painting

bool track_step(void* ctx, const MSG& m, POINT pt) {
    auto* t = static_cast<Track*>(ctx);
    Window* w = win(t->handle);
    if (!w) return false;
    ScrollGeometry g = geometry(w, true);
    if (t->part == SB_THUMBTRACK) {
        if (m.message == WM_KEYDOWN) return false;
        int along = g.vertical ? pt.y : pt.x;
        int pos = scroll_position_from_thumb(g, w->hbar, along - t->grab_offset);
        if (m.message == WM_LBUTTONUP) {
            t->last_pos = pos;
            return false;
        }
        if (pos != t->last_pos) {
            t->last_pos = pos;
            notify(t->handle, SB_THUMBTRACK, pos);
        }
        return true;
    }
    if (m.message == WM_TIMER) {
        if (now_ms() < t->next_repeat) return true;
        t->next_repeat = now_ms() + kRepeatInterval;
        if (part_at(g, pt) == t->part) notify(t->handle, t->part, 0);
        return true;
    }
    return m.message != WM_KEYDOWN;
}

void track(HWND hwnd, POINT screen_pt) {
    Window* w = win(hwnd);
    if (!w) return;
    ScrollGeometry g = geometry(w, true);
    int part = part_at(g, screen_pt);
    if (part < 0) return;
    Track t{hwnd, part};
    t.last_pos = w->hbar.pos;
    Track* outer = g_track;
    g_track = &t;
    if (part == SB_THUMBTRACK) {
        t.grab_offset = g.vertical ? screen_pt.y - g.thumb.top : screen_pt.x - g.thumb.left;
        mouse_loop(hwnd, track_step, &t);
        if (win(hwnd)) notify(hwnd, SB_THUMBPOSITION, t.last_pos);
    } else {
        t.pressed = part;
        InvalidateRect(hwnd, nullptr, FALSE);
        notify(hwnd, part, 0);
        if (win(hwnd)) {
            t.next_repeat = now_ms() + kRepeatDelay;
            SetTimer(hwnd, kTrackTimer, kRepeatInterval, nullptr);
            mouse_loop(hwnd, track_step, &t);
            KillTimer(hwnd, kTrackTimer);
        }
    }
    g_track = outer;
    if (!win(hwnd)) return;
    notify(hwnd, SB_ENDSCROLL, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void key(HWND hwnd, WPARAM vk) {
    Window* w = win(hwnd);
    if (!w) return;
    int code;
    switch (vk) {
        case VK_LEFT:
        case VK_UP: code = SB_LINEUP; break;
        case VK_RIGHT:
        case VK_DOWN: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return;
    }
    notify(hwnd, code, 0);
    if (win(hwnd)) notify(hwnd, SB_ENDSCROLL, 0);
}

void paint(HWND hwnd) {
    Window* w = win(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w) {
        ScrollGeometry g = geometry(w, false);
        int pressed = g_track && g_track->handle == hwnd ? g_track->pressed : -1;
        draw_scroll_bar(dc, g, pressed);
        if (GetFocus() == hwnd && !rect_empty(g.thumb)) {
            RECT f = g.thumb;
            InflateRect(&f, -2, -2);
            draw_focus_rect(dc, f);
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT scrollbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    switch (message) {
        case WM_CREATE:
            // A new control has the range 0..0, as in Windows.
            if (w) w->hbar = ScrollBarState{0, 0, 0};
            return 0;
        case WM_GETDLGCODE: return DLGC_WANTARROWS;
        case WM_PAINT: paint(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (w && (w->style & WS_TABSTOP)) SetFocus(hwnd);
            POINT pt{(short)LOWORD(lparam), (short)HIWORD(lparam)};
            ClientToScreen(hwnd, &pt);
            track(hwnd, pt);
            return 0;
        }
        case WM_KEYDOWN: key(hwnd, wparam); return 0;
        default: return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void register_scrollbar_control_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = scrollbar_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "SCROLLBAR";
    register_layer_class(&wc);
}

}  // namespace zivo
