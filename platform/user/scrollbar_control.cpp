// The SCROLLBAR class: a scroll-bar control, horizontal (SBS_HORZ) or vertical (SBS_VERT). Its
// range and position are set with SetScrollRange and SetScrollPos on SB_CTL. The mouse and the
// keys (arrows, Page Up, Page Down, Home, End while it has the focus) send WM_HSCROLL or
// WM_VSCROLL to its parent with the scroll code in wParam and MAKELONG(thumb position, control)
// in lParam; every action ends with SB_ENDSCROLL. The control does not move its own thumb: the
// parent does, with SetScrollPos, as in Windows.
#include "dialog_internal.h"

namespace zivo {

namespace {

bool vertical(const Window* w) {
    return (w->style & SBS_VERT) != 0;
}

ScrollGeometry geometry(Window* w) {
    RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return scroll_geometry(r, vertical(w), w->hbar);
}

void notify(HWND hwnd, int code, int pos) {
    Window* w = win(hwnd);
    if (!w || !w->parent || w->parent == desktop_handle()) return;
    send(w->parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code),
         MAKELPARAM(pos, hwnd));
}

void key(HWND hwnd, WPARAM vk) {
    Window* w = win(hwnd);
    if (!w) return;
    int code;
    switch (vk) {
        case VK_LEFT:
        case VK_UP:
            code = SB_LINEUP;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            code = SB_PAGEUP;
            break;
        case VK_NEXT:
            code = SB_PAGEDOWN;
            break;
        case VK_HOME:
            code = SB_TOP;
            break;
        case VK_END:
            code = SB_BOTTOM;
            break;
        default:
            return;
    }
    notify(hwnd, code, 0);
    if (win(hwnd)) notify(hwnd, SB_ENDSCROLL, 0);
}

void paint(HWND hwnd) {
    Window* w = win(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w) {
        ScrollGeometry g = geometry(w);
        draw_scroll_bar(dc, g, -1);
        if (GetFocus() == hwnd && !rect_empty(g.thumb)) {
            RECT f = g.thumb;
            InflateRect(&f, -2, -2);
            draw_focus_rect(dc, f);
        }
    }
    EndPaint(hwnd, &ps);
}

// WM_CREATE: a new control has the range 0..0, as in Windows.
LRESULT empty_range(HWND hwnd) {
    if (Window* w = win(hwnd)) w->hbar = ScrollBarState{0, 0, 0};
    return 0;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK: the focus (a tab stop), then the layer's tracking of the
// press, which sends the scroll codes to the parent.
LRESULT mouse_press(HWND hwnd, LPARAM lparam) {
    Window* w = win(hwnd);
    if (w && (w->style & WS_TABSTOP)) SetFocus(hwnd);
    POINT pt{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    ClientToScreen(hwnd, &pt);
    track_scroll_control(hwnd, pt);
    return 0;
}

LRESULT scrollbar_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            return empty_range(hwnd);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS;
        case WM_PAINT:
            paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            return take_control_focus(hwnd);
        case WM_KILLFOCUS:
        case WM_ENABLE:
            return repaint_control(hwnd);
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return mouse_press(hwnd, lparam);
        case WM_KEYDOWN:
            key(hwnd, wparam);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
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
