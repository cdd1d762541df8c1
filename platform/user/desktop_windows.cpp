// The window manager's side of the seamless presenter: the visible top-level windows it shows
// as native windows of the desktop, and what the desktop does to those windows, taken back into
// the program's window state. A move or size by the desktop moves or sizes the window; a close
// asks it to close as the system menu's Close does; a switch to a window activates it, or, while
// its modal dialog or message box is up, that box (the owner stays inactive); the focus going
// to another program's window deactivates the program's active window.
#include "user_internal.h"

namespace zivo {

namespace {

void desktop_close(HWND handle) {
    if (!handle) {
        // The presenter's own window (the virtual desktop) was closed: the program is asked
        // to close its main windows.
        for (HWND h : desktop()->children) {
            Window* w = win(h);
            if (w && !w->owner && !(w->ex_style & WS_EX_TOPMOST)) PostMessage(h, WM_CLOSE, 0, 0);
        }
        return;
    }
    Window* w = win(handle);
    if (!w || !is_top_level(w) || (w->ex_style & WS_EX_TOPMOST)) return;
    if (!really_enabled(w)) {
        // As a press on it: its modal window comes forward instead.
        if (HWND modal = modal_window_of(handle)) activate_window(modal, false);
        return;
    }
    PostMessage(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void desktop_moved(HWND handle, const RECT& r) {
    Window* w = win(handle);
    if (!w || !is_top_level(w) || (w->ex_style & WS_EX_TOPMOST)) return;
    SetWindowPos(handle, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void desktop_activate(HWND handle) {
    Window* w = win(handle);
    if (!w || !is_top_level(w) || !(w->style & WS_VISIBLE) || (w->ex_style & WS_EX_TOPMOST)) return;
    if (!really_enabled(w)) {
        if (HWND modal = modal_window_of(handle)) activate_window(modal, false);
        return;
    }
    if (GetActiveWindow() != handle) activate_window(handle, false);
}

}  // namespace

HWND modal_window_of(HWND owner) {
    for (HWND h : desktop()->children) {
        Window* o = win(h);
        if (!o || o->owner != owner || !(o->style & WS_VISIBLE) || h == owner) continue;
        // A dialog that is itself disabled has a box of its own up: that one is in front.
        if (o->style & WS_DISABLED) {
            HWND inner = modal_window_of(h);
            return inner ? inner : h;
        }
        return h;
    }
    return 0;
}

void list_top_level_windows(std::vector<top_level_window>* out) {
    HWND active = GetActiveWindow();
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (!w || !(w->style & WS_VISIBLE) || w->destroying || rect_empty(w->rect)) continue;
        top_level_window t;
        t.handle = h;
        t.rect = w->rect;
        t.owner = w->owner;
        t.menu = (w->ex_style & WS_EX_TOPMOST) != 0;
        t.sizable = (w->style & WS_THICKFRAME) != 0;
        t.active = h == active;
        t.title = w->text;
        out->push_back(std::move(t));
    }
}

bool take_desktop_input(const input_event& e) {
    switch (e.kind) {
        case input_kind::close:
            desktop_close(e.window);
            return true;
        case input_kind::window_moved:
            desktop_moved(e.window, e.rect);
            return true;
        case input_kind::window_activate:
            desktop_activate(e.window);
            return true;
        case input_kind::deactivate:
            if (GetActiveWindow()) activate_window(0, false);
            return true;
        default:
            return false;
    }
}

}  // namespace zivo
