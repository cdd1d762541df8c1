// What the control classes share: registering them with the layer, their state records, keeping
// and drawing in a control's font, the focus rectangle, and notifying the parent with WM_COMMAND.
#include <strings.h>

#include "dialog_internal.h"

namespace zivo {

// The flag is set before the first registration, so a repeated call, even one made from within,
// returns at once.
void register_control_classes() {
    static bool done = false;
    if (done) return;
    done = true;
    register_button_class();
    register_static_class();
    register_edit_class();
    register_listbox_class();
    register_scrollbar_control_class();
}

// A class not marked system never qualifies, whatever its name. The style's low four bits hold the
// button kind, so of the buttons only group boxes match.
bool hit_transparent(const Window* w) {
    if (!w || !w->cls || !w->cls->system) return false;
    if (strcasecmp(w->cls->name.c_str(), "STATIC") == 0) return true;
    return strcasecmp(w->cls->name.c_str(), "BUTTON") == 0 && (w->style & 0x0F) == BS_GROUPBOX;
}

// Runs at WM_NCDESTROY, the last message a window gets, so handlers of earlier messages still find
// their state.
void detach_state(HWND hwnd) {
    if (Window* w = win(hwnd)) w->class_state.reset();
}

LRESULT control_default_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCDESTROY:
            detach_state(hwnd);
            return 0;
        case WM_SETFONT:
            return set_control_font(hwnd, wparam, lparam);
        case WM_GETFONT:
            return control_font(hwnd);
        // Nonzero reports the background as erased, so the control's own painting has to fill it,
        // as paint_button does.
        case WM_ERASEBKGND:
            return 1;
        case WM_ENABLE:
            return repaint_control(hwnd);
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

LRESULT set_control_font(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    // Only the handle is kept and it is not freed here; the font's creator must keep it alive
    // while the control draws with it.
    if (ControlState* s = state_of_window<ControlState>(hwnd)) s->font = static_cast<HFONT>(wparam);
    if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT control_font(HWND hwnd) {
    ControlState* s = state_of_window<ControlState>(hwnd);
    return s ? s->font : 0;
}

LRESULT repaint_control(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// SetFocus records the new focus before it sends WM_SETFOCUS, so the repaint asked for here finds
// the control focused and shows its focus rectangle.
LRESULT take_control_focus(HWND hwnd) {
    note_control_focus(hwnd);
    return repaint_control(hwnd);
}

LRESULT set_control_text(HWND hwnd, WPARAM wparam, LPARAM lparam, bool erase) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wparam, lparam);
    InvalidateRect(hwnd, nullptr, erase ? TRUE : FALSE);
    return r;
}

void draw_focus_rect(HDC dc, const RECT& r) {
    // Dotted: every other pixel of the rectangle's edges.
    COLORREF c = sys_color(COLOR_WINDOWTEXT);
    // Right and bottom are exclusive: a rectangle from 0 to 10 gets dots at x = 0, 2, 4, 6 and 8,
    // and its right edge is column 9.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, c);
        SetPixel(dc, x, r.bottom - 1, c);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, c);
        SetPixel(dc, r.right - 1, y, c);
    }
}

// Packs the message the 16-bit way: the id in wparam, the control in the low word of lparam and
// the code in the high word.
void notify_parent(HWND control, WORD code) {
    Window* w = win(control);
    if (!w || !w->parent || w->parent == desktop_handle()) return;
    send(w->parent, WM_COMMAND, w->id, MAKELPARAM(control, code));
}

bool is_class(HWND control, const char* class_name) {
    Window* w = win(control);
    return w && w->cls && strcasecmp(w->cls->name.c_str(), class_name) == 0;
}

// The -1 matches no button kind, so click_button can pass any sibling through is_radio without
// checking its class first.
int button_kind(HWND control) {
    if (!is_class(control, "BUTTON")) return -1;
    return static_cast<int>(win(control)->style & 0x0F);
}

}  // namespace zivo
