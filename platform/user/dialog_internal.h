// Internal records of the dialogs and controls: the parsed template, the per-window state of the
// dialog class and of each control class, and the helpers the control files share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "user_internal.h"

namespace zivo {

// ---- Templates ----------------------------------------------------------------------------------
struct ControlTemplate {
    std::string class_name;  // BUTTON, STATIC, EDIT, LISTBOX, SCROLLBAR
    DWORD style = 0;         // WS_CHILD is added when the control is made
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string text;
    int line = 0;  // in the template text, for messages
};

struct DialogTemplate {
    std::string name;
    DWORD style = 0;                   // WS_ and DS_ bits
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string caption;
    int font_points = 0;  // 0: the system font
    std::string font_face;
    std::vector<ControlTemplate> controls;
};

// Parses the text of one template (docs/platform-dialogs.md). Returns an empty string on
// success, else "line N: what is wrong".
std::string parse_dialog_template(const std::string& text, DialogTemplate* out);
// Finds and parses the RT_DIALOG resource `name` of `instance` (0: the program).
bool load_dialog_template(HINSTANCE instance, LPCSTR name, DialogTemplate* out, std::string* error);

// ---- Controls -----------------------------------------------------------------------------------
// Registration of each control class (one file each); register_control_classes calls them all.
void register_button_class();
void register_static_class();
void register_edit_class();
void register_listbox_class();
void register_scrollbar_control_class();
// The state record of a control: its class's own fields and the font WM_SETFONT gave it.
struct ControlState : ClassState {
    HFONT font = 0;
};

// The state record of a control or dialog (T, the class's record), owned by the window: made on
// WM_NCCREATE and dropped on WM_NCDESTROY by the class's procedure. Null before and after.
template <class T>
T* state_of_window(HWND hwnd) {
    Window* w = win(hwnd);
    return w ? static_cast<T*>(w->class_state.get()) : nullptr;
}
template <class T>
T* attach_state(HWND hwnd) {
    Window* w = win(hwnd);
    if (!w) return nullptr;
    w->class_state = std::make_unique<T>();
    return static_cast<T*>(w->class_state.get());
}
// Drops the window's state record.
void detach_state(HWND hwnd);

// WM_NCCREATE of a control class whose record is T: makes the record, then the default handling.
template <class T>
LRESULT create_control_state(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    attach_state<T>(hwnd);
    return DefWindowProc(hwnd, WM_NCCREATE, wparam, lparam);
}
// The messages the control classes with a record answer alike, for the default branch of their
// procedures: WM_NCDESTROY drops the record, WM_SETFONT and WM_GETFONT keep and give the font,
// WM_ERASEBKGND is left to WM_PAINT, WM_ENABLE draws the control again; everything else goes to
// DefWindowProc.
LRESULT control_default_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
// WM_SETFONT of a control: keeps the font in its record and repaints when lparam asks for it.
// Returns the message's result, 0.
LRESULT set_control_font(HWND hwnd, WPARAM wparam, LPARAM lparam);
// WM_GETFONT of a control: the font WM_SETFONT gave it (0: the system font).
LRESULT control_font(HWND hwnd);
// A control's look changed (focus, enabling, pressing): its client area is drawn again, without
// erasing. Returns 0, the result of the messages that call it.
LRESULT repaint_control(HWND hwnd);
// WM_SETFOCUS of a control that shows its focus: the dialog's default button may change
// (note_control_focus) and the control is drawn again. Returns the message's result, 0.
LRESULT take_control_focus(HWND hwnd);
// WM_SETTEXT of a control: the default handling, then the control is drawn again (erased first
// when `erase`). Returns the default handling's result.
LRESULT set_control_text(HWND hwnd, WPARAM wparam, LPARAM lparam, bool erase);

// The dotted focus rectangle of buttons and list entries.
void draw_focus_rect(HDC dc, const RECT& r);
// Sends WM_COMMAND(id, MAKELPARAM(control, code)) to the control's parent.
void notify_parent(HWND control, WORD code);
// The control's kind of button (BS_ low 4 bits), or -1 when it is not a BUTTON.
int button_kind(HWND control);
bool is_class(HWND control, const char* class_name);
// A control of a dialog got the focus: a push button becomes the default button meanwhile.
void note_control_focus(HWND control);
// Clicks a button as the keyboard would (checks an automatic box or radio button, sends
// BN_CLICKED).
void click_button(HWND control);

}  // namespace zivo
