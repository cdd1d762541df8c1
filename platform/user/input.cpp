// Input: raw presenter events become mouse and key messages (and dropped files WM_DROPFILES)
// when the queue takes them, so hit testing, activation by a click, capture and the focus are
// those of that moment. Mouse presses on a child send WM_PARENTNOTIFY up the parent chain;
// presses on a disabled window (the owner of a message box) are refused with a beep.
#include <cctype>
#include <cstdlib>

#include "user_internal.h"

namespace zivo {

bool next_raw_character(unsigned char* ch);

namespace {
constexpr BYTE kKeyDown = 0x80;  // the bit of g_keys that is set while the key is down
BYTE g_keys[256];
unsigned char g_chars[256];  // character of the last key-down of each key
POINT g_mouse{0, 0};
// A key-down whose character was worked out here: the presenter's own character event for it,
// when it comes late, must not type the character a second time.
unsigned char g_derived_char = 0;
DWORD g_derived_time = 0;
struct LastClick {
    HWND window = 0;
    UINT message = 0;
    DWORD time = 0;
    POINT pt{0, 0};
} g_last_click;

// The character of a key on a US keyboard when the presenter did not send one.
unsigned char key_character(unsigned vk, bool shift, bool control) {
    if (control) {
        if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned char>(vk - 'A' + 1);
        return 0;
    }
    if (vk >= 'A' && vk <= 'Z') return static_cast<unsigned char>(shift ? vk : vk + 32);
    if (vk >= '0' && vk <= '9') {
        static const char shifted[] = ")!@#$%^&*(";
        return static_cast<unsigned char>(shift ? shifted[vk - '0'] : vk);
    }
    switch (vk) {
        case VK_SPACE:
            return ' ';
        case VK_RETURN:
            return '\r';
        case VK_ESCAPE:
            return 27;
        case VK_TAB:
            return '\t';
        case VK_BACK:
            return 8;
        default:
            return 0;
    }
}

UINT button_message(int button, bool down, bool dbl, bool client) {
    UINT base = client ? WM_LBUTTONDOWN : WM_NCLBUTTONDOWN;
    if (!client) {
        if (button != 0) return 0;  // the frame reacts to the left button only
        return dbl ? WM_NCLBUTTONDBLCLK : (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP);
    }
    UINT first = base + static_cast<UINT>(button) * 3;
    return dbl ? first + 2 : (down ? first : first + 1);
}

WPARAM mouse_keys(unsigned modifiers) {
    WPARAM k = 0;
    if (modifiers & input_left_button) k |= MK_LBUTTON;
    if (modifiers & input_right_button) k |= MK_RBUTTON;
    if (modifiers & input_middle_button) k |= MK_MBUTTON;
    if (modifiers & input_shift) k |= MK_SHIFT;
    if (modifiers & input_control) k |= MK_CONTROL;
    return k;
}

bool mouse_to_message(const input_event& e, MSG* msg) {
    g_mouse = POINT{e.x, e.y};
    if (e.kind == input_kind::button_down || e.kind == input_kind::button_up) {
        int vk = e.button == 0 ? VK_LBUTTON : e.button == 1 ? VK_RBUTTON : VK_MBUTTON;
        g_keys[vk] = e.kind == input_kind::button_down ? kKeyDown : 0;
    }
    msg->time = e.time;
    msg->pt = g_mouse;
    HWND capture = GetCapture();
    HWND target;
    int hit;
    if (capture && win(capture)) {
        target = capture;
        hit = HTCLIENT;
    } else {
        target = child_from_screen_point(desktop(), g_mouse, false);
        if (target == desktop_handle()) return false;
        hit = static_cast<int>(send(target, WM_NCHITTEST, 0, MAKELPARAM(e.x, e.y)));
        if (!win(target)) return false;
    }
    Window* w = win(target);
    bool down = e.kind == input_kind::button_down;
    bool is_button = down || e.kind == input_kind::button_up;
    UINT raw_message = e.kind == input_kind::mouse_move
                           ? WM_MOUSEMOVE
                           : button_message(e.button, down, false, true);
    if (!capture && !really_enabled(w)) {
        // A disabled window takes no mouse input; a press brings its modal window forward.
        if (down) {
            MessageBeep(0);
            Window* top = top_level_of(w);
            if (HWND modal = top ? modal_window_of(top->handle) : 0) activate_window(modal, true);
        }
        return false;
    }
    send(target, WM_SETCURSOR, target, MAKELPARAM(hit, raw_message));
    if (!win(target)) return false;
    if (down && !capture) {
        Window* top = top_level_of(w);
        if (top && top->handle != GetActiveWindow() && !(top->ex_style & WS_EX_TOPMOST)) {
            LRESULT ma = send(target, WM_MOUSEACTIVATE, top->handle, MAKELPARAM(hit, raw_message));
            if (ma != MA_NOACTIVATE) activate_window(top->handle, true);
            if (ma == MA_ACTIVATEANDEAT) return false;
            if (!win(target)) return false;
        }
        // WM_PARENTNOTIFY for a press in a child, to each parent up to the top-level window.
        Window* c = win(target);
        while (c && !is_top_level(c) && !(c->ex_style & WS_EX_NOPARENTNOTIFY)) {
            Window* p = win(c->parent);
            if (!p || p->handle == desktop_handle()) break;
            POINT o = client_origin_on_screen(p);
            send(p->handle, WM_PARENTNOTIFY, raw_message, MAKELPARAM(e.x - o.x, e.y - o.y));
            c = p;
        }
        if (!win(target)) return false;
        w = win(target);
    }
    bool client = hit == HTCLIENT;
    msg->hwnd = target;
    if (e.kind == input_kind::mouse_move) {
        msg->message = client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    } else if (is_button) {
        bool dbl = false;
        if (down) {
            bool wants = !client || (w->cls->style & CS_DBLCLKS);
            UINT plain = button_message(e.button, true, false, client);
            if (wants && g_last_click.window == target && g_last_click.message == plain &&
                e.time - g_last_click.time <= kDoubleClickMs &&
                std::abs(e.x - g_last_click.pt.x) <= kDoubleClickSize &&
                std::abs(e.y - g_last_click.pt.y) <= kDoubleClickSize) {
                dbl = true;
                g_last_click.window = 0;
            } else {
                g_last_click = LastClick{target, plain, e.time, g_mouse};
            }
        }
        msg->message = button_message(e.button, down, dbl, client);
        if (!msg->message) return false;
    } else {
        return false;
    }
    if (client) {
        POINT o = client_origin_on_screen(w);
        msg->wParam = mouse_keys(e.modifiers);
        msg->lParam = MAKELPARAM(e.x - o.x, e.y - o.y);
    } else {
        msg->wParam = static_cast<WPARAM>(hit);
        msg->lParam = MAKELPARAM(e.x, e.y);
    }
    return true;
}

bool key_to_message(const input_event& e, MSG* msg) {
    unsigned vk = e.key & 0xFF;
    bool down = e.kind == input_kind::key_down;
    bool was_down = (g_keys[vk] & kKeyDown) != 0;
    g_keys[vk] = down ? kKeyDown : 0;
    bool alt = (e.modifiers & input_alt) || vk == VK_MENU;
    bool control = (e.modifiers & input_control) != 0;
    if (down) {
        unsigned char ch = 0;
        if (!next_raw_character(&ch)) {
            ch = key_character(vk, (e.modifiers & input_shift) != 0, control);
            g_derived_char = ch;
            g_derived_time = e.time;
        }
        if (alt && ch >= 'A' && ch <= 'Z' && !(e.modifiers & input_shift))
            ch = static_cast<unsigned char>(ch + 32);
        g_chars[vk] = ch;
    }
    HWND target = GetFocus();
    bool sys = (alt && !control) || vk == VK_F10;
    if (!target || !win(target)) {
        target = GetActiveWindow();
        sys = true;
    }
    if (!target || !win(target)) return false;
    msg->hwnd = target;
    msg->time = e.time;
    msg->pt = g_mouse;
    msg->message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    msg->wParam = vk;
    DWORD lp = 1;
    if (alt) lp |= 1u << 29;
    if (down ? (was_down || e.repeat) : true) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    msg->lParam = static_cast<LPARAM>(lp);
    return true;
}
}  // namespace

bool input_to_message(const input_event& e, MSG* msg) {
    *msg = MSG{};
    // Only a character event right after its key-down can be the presenter's late copy.
    unsigned char derived = g_derived_char;
    g_derived_char = 0;
    switch (e.kind) {
        case input_kind::mouse_move:
        case input_kind::button_down:
        case input_kind::button_up:
            return mouse_to_message(e, msg);
        case input_kind::key_down:
        case input_kind::key_up:
            return key_to_message(e, msg);
        case input_kind::character: {
            // A character without its key (typed text): WM_CHAR to the focus.
            if (derived && e.ch == derived && e.time - g_derived_time < 100) return false;
            HWND target = GetFocus();
            if (!target) return false;
            msg->hwnd = target;
            msg->message = WM_CHAR;
            msg->wParam = e.ch;
            msg->lParam = 1;
            msg->time = e.time;
            msg->pt = g_mouse;
            return true;
        }
        case input_kind::drop_files:
            return drop_to_message(e, msg);
        case input_kind::wheel: {
            // No wheel message in Windows 3.1: the focus window's vertical bar scrolls.
            HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
            Window* w = win(target);
            if (!w || !(w->style & WS_VSCROLL)) return false;
            msg->hwnd = target;
            msg->message = WM_VSCROLL;
            msg->wParam = e.delta > 0 ? SB_LINEUP : SB_LINEDOWN;
            msg->time = e.time;
            msg->pt = g_mouse;
            return true;
        }
        default:
            return false;
    }
}

unsigned char pending_character(unsigned vk) {
    unsigned char c = g_chars[vk & 0xFF];
    g_chars[vk & 0xFF] = 0;
    return c;
}

void set_mouse_position(POINT p) {
    g_mouse = p;
}
POINT mouse_position() {
    return g_mouse;
}

}  // namespace zivo

using namespace zivo;

extern "C" int GetKeyState(int virtual_key) {
    return (g_keys[virtual_key & 0xFF] & kKeyDown) ? static_cast<int>(static_cast<short>(0x8000))
                                                   : 0;
}

extern "C" int GetAsyncKeyState(int virtual_key) {
    return GetKeyState(virtual_key);
}

extern "C" BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    *point = g_mouse;
    return TRUE;
}

extern "C" void SetCursorPos(int x, int y) {
    g_mouse = POINT{x, y};
}

extern "C" void MessageBeep(UINT) {}
