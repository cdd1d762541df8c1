// Activation, keyboard focus, mouse capture and enabling. One top-level window is active; the
// focus is it or one of its descendants. Activating a window brings it (and the windows it owns)
// to the front and sends WM_QUERYNEWPALETTE, WM_NCACTIVATE and WM_ACTIVATE.
#include <algorithm>

#include "user_internal.h"

namespace zivo {

namespace {
HWND g_active = 0;
HWND g_focus = 0;
HWND g_capture = 0;
bool g_activating = false;

bool can_activate(Window* w) {
    return w && is_top_level(w) && (w->style & WS_VISIBLE) && !(w->ex_style & WS_EX_TOPMOST) &&
           !w->destroying;
}

// The window that should become active when `leaving` goes away: its owner when it can be
// activated, else the frontmost top-level window that can.
HWND next_active(HWND leaving) {
    Window* l = win(leaving);
    if (l && l->owner) {
        Window* o = win(l->owner);
        if (can_activate(o) && !(o->style & WS_DISABLED)) return o->handle;
    }
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (h != leaving && can_activate(w) && !(w->style & WS_DISABLED) &&
            !(w->style & WS_MINIMIZE))
            return h;
    }
    return 0;
}

void raise_with_owned(HWND handle) {
    Window* w = win(handle);
    Window* d = desktop();
    if (!w) return;
    auto& v = d->children;
    // Menu popups (WS_EX_TOPMOST) stay in front of everything.
    size_t first = 0;
    while (first < v.size() && win(v[first]) && (win(v[first])->ex_style & WS_EX_TOPMOST)) ++first;
    if (std::find(v.begin(), v.end(), handle) - v.begin() == static_cast<long>(first)) return;
    set_window_pos(w, first == 0 ? HWND_TOP : v[first - 1], 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, false);
    // Windows owned by it go in front of it again.
    std::vector<HWND> owned;
    for (HWND h : d->children) {
        Window* o = win(h);
        if (o && o->owner == handle && h != handle) owned.push_back(h);
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        Window* o = win(*it);
        if (o)
            set_window_pos(o, first == 0 ? HWND_TOP : v[first - 1], 0, 0, 0, 0,
                           SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE, false);
    }
}
}  // namespace

void activate_window(HWND handle, bool click) {
    Window* w = win(handle);
    if (w) w = top_level_of(w);
    HWND target = w ? w->handle : 0;
    if (target == g_active || g_activating) return;
    g_activating = true;
    HWND old = g_active;
    if (old && win(old)) {
        Window* o = win(old);
        send(old, WM_NCACTIVATE, FALSE, 0);
        send(old, WM_ACTIVATE, WA_INACTIVE, MAKELPARAM(target, (o->style & WS_MINIMIZE) ? 1 : 0));
    }
    g_active = target;
    if (target) {
        raise_with_owned(target);
        send(target, WM_QUERYNEWPALETTE, 0, 0);
        if (win(target)) send(target, WM_NCACTIVATE, TRUE, 0);
        if ((w = win(target)) != nullptr)
            send(target, WM_ACTIVATE, click ? WA_CLICKACTIVE : WA_ACTIVE,
                 MAKELPARAM(old, (w->style & WS_MINIMIZE) ? 1 : 0));
        // The focus moves into the active window even when its procedure does not pass
        // WM_ACTIVATE on to DefWindowProc, so its keys arrive as WM_KEYDOWN.
        w = win(target);
        if (w && g_active == target && !(w->style & WS_MINIMIZE) &&
            (g_focus == 0 || (g_focus != target && !IsChild(target, g_focus))))
            SetFocus(target);
    } else if (g_focus) {
        SetFocus(0);
    }
    g_activating = false;
}

void hidden_window(HWND handle) {
    if (g_focus && (g_focus == handle || IsChild(handle, g_focus))) {
        Window* w = win(handle);
        if (w && !is_top_level(w)) SetFocus(0);
    }
    if (g_active == handle) activate_window(next_active(handle), false);
}

void before_destroy(HWND handle) {
    if (g_capture && (g_capture == handle || IsChild(handle, g_capture))) g_capture = 0;
    if (g_focus && (g_focus == handle || IsChild(handle, g_focus))) {
        Window* w = win(handle);
        HWND parent = (w && !is_top_level(w)) ? w->parent : 0;
        SetFocus(parent);
    }
    if (g_active == handle) activate_window(next_active(handle), false);
}

void forget_window(HWND handle) {
    if (g_active == handle) g_active = 0;
    if (g_focus == handle) g_focus = 0;
    if (g_capture == handle) g_capture = 0;
    extern void forget_window_messages(HWND);
    forget_window_messages(handle);
}

}  // namespace zivo

using namespace zivo;

extern "C" HWND SetActiveWindow(HWND window) {
    HWND old = g_active;
    Window* w = win(window);
    if (!w || !is_top_level(w)) return 0;
    activate_window(window, false);
    return old;
}

extern "C" HWND GetActiveWindow(void) {
    return g_active;
}

// Moves the keyboard focus; the window's top-level window is activated first. WM_KILLFOCUS goes
// to the old focus, WM_SETFOCUS to the new one.
extern "C" HWND SetFocus(HWND window) {
    HWND old = g_focus;
    if (window == g_focus) return old;
    Window* w = nullptr;
    if (window) {
        w = win(window);
        if (!w || window == desktop_handle()) return 0;
        Window* top = top_level_of(w);
        if (top && top->handle != g_active) activate_window(top->handle, false);
        if (!win(window)) return 0;
    }
    if (old && win(old)) send(old, WM_KILLFOCUS, window, 0);
    if (window && !win(window)) return old;
    g_focus = window;
    if (window) send(window, WM_SETFOCUS, old, 0);
    return old;
}

extern "C" HWND GetFocus(void) {
    return g_focus;
}

extern "C" HWND SetCapture(HWND window) {
    HWND old = g_capture;
    if (win(window)) g_capture = window;
    return old;
}

extern "C" void ReleaseCapture(void) {
    g_capture = 0;
}

extern "C" HWND GetCapture(void) {
    return g_capture;
}

// Enables or disables mouse and keyboard input; returns TRUE when the window was disabled.
extern "C" BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = win(window);
    if (!w) return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) != 0;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        send(window, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        w->style |= WS_DISABLED;
        if (g_focus && (g_focus == window || IsChild(window, g_focus))) SetFocus(0);
        if (g_capture == window) g_capture = 0;
        send(window, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}
