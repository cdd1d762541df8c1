// Internal records of the dialogs and controls: the parsed template, the per-window state of the
// dialog class and of each control class, and the helpers the control files share.
#pragma once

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
// The state record of a control or dialog: kept in Window::internal, made on WM_NCCREATE and
// deleted on WM_NCDESTROY by the class's procedure.
template <class T>
T* state_of_window(HWND hwnd) {
    Window* w = win(hwnd);
    return w ? static_cast<T*>(w->internal) : nullptr;
}
template <class T>
T* attach_state(HWND hwnd) {
    Window* w = win(hwnd);
    if (!w) return nullptr;
    T* s = new T();
    w->internal = s;
    return s;
}
template <class T>
void detach_state(HWND hwnd) {
    Window* w = win(hwnd);
    if (!w || !w->internal) return;
    delete static_cast<T*>(w->internal);
    w->internal = nullptr;
}

// WM_SETFONT of a control that keeps its font in `font` (null before its state exists): keeps
// the font and repaints when lparam asks for it. Returns the message's result, 0.
LRESULT set_control_font(HWND hwnd, HFONT* font, WPARAM wparam, LPARAM lparam);

// Drawing in a control's font (the one WM_SETFONT gave it, the system font otherwise).
void draw_text_with(HDC dc, HFONT font, const std::string& text, RECT r, UINT format,
                    COLORREF colour);
int text_width_with(HFONT font, const std::string& text);
int text_height_with(HFONT font);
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
