// The STATIC class: texts aligned left (broken at words), centred or right, and icons. A text
// control is a label: the dialog keyboard passes its mnemonic on to the next control. An icon
// control takes the icon named by its text from the module that made it and sizes itself to it.
#include "dialog_internal.h"

namespace zivo {

namespace {

struct StaticState : ControlState {
    HICON icon = 0;
};

StaticState* sstate(HWND h) {
    return state_of_window<StaticState>(h);
}

bool is_icon(const Window* w) {
    return (w->style & 0x0F) == SS_ICON;
}

void paint_static(HWND hwnd) {
    Window* w = win(hwnd);
    StaticState* s = sstate(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w && s) {
        RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        fill_rect(dc, r, sys_color(COLOR_WINDOW));
        if (is_icon(w)) {
            if (s->icon) DrawIcon(dc, 0, 0, s->icon);
        } else {
            UINT format = DT_WORDBREAK;
            switch (w->style & 0x0F) {
                case SS_CENTER:
                    format |= DT_CENTER;
                    break;
                case SS_RIGHT:
                    format |= DT_RIGHT;
                    break;
                default:
                    format |= DT_LEFT;
                    break;
            }
            if (w->style & SS_NOPREFIX) format |= DT_NOPREFIX;
            draw_text_with(dc, s->font, w->text, r, format,
                           sys_color(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        }
    }
    EndPaint(hwnd, &ps);
}

void set_icon(HWND hwnd, HICON icon) {
    StaticState* s = sstate(hwnd);
    if (!s) return;
    s->icon = icon;
    if (icon)
        SetWindowPos(hwnd, 0, 0, 0, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// WM_CREATE: an icon control takes the icon its text names, from the module that made it or
// else from the program.
LRESULT load_named_icon(HWND hwnd) {
    Window* w = win(hwnd);
    if (w && is_icon(w) && !w->text.empty()) {
        HICON icon = LoadIcon(w->instance, w->text.c_str());
        if (!icon) icon = LoadIcon(zivo_program_instance(), w->text.c_str());
        set_icon(hwnd, icon);
    }
    return 0;
}

// WM_SETTEXT: a text control shows the new text (an icon control keeps its icon).
LRESULT set_text(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wparam, lparam);
    Window* w = win(hwnd);
    if (w && !is_icon(w)) InvalidateRect(hwnd, nullptr, TRUE);
    return r;
}

// STM_SETICON: shows `icon`; returns the icon it showed before.
LRESULT replace_icon(HWND hwnd, HICON icon) {
    StaticState* s = sstate(hwnd);
    HICON old = s ? s->icon : 0;
    set_icon(hwnd, icon);
    return old;
}

LRESULT static_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    StaticState* s = sstate(hwnd);
    switch (message) {
        case WM_NCCREATE:
            return create_control_state<StaticState>(hwnd, wparam, lparam);
        case WM_CREATE:
            return load_named_icon(hwnd);
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_PAINT:
            paint_static(hwnd);
            return 0;
        case WM_SETTEXT:
            return set_text(hwnd, wparam, lparam);
        case STM_SETICON:
            return replace_icon(hwnd, static_cast<HICON>(wparam));
        case STM_GETICON:
            return s ? s->icon : 0;
        default:
            return control_default_proc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void register_static_class() {
    WNDCLASS wc{};
    wc.style = CS_PARENTDC;
    wc.lpfnWndProc = static_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "STATIC";
    register_layer_class(&wc);
}

}  // namespace zivo
