// The BUTTON class: push buttons (BS_PUSHBUTTON, BS_DEFPUSHBUTTON), check boxes (BS_CHECKBOX,
// BS_AUTOCHECKBOX), radio buttons (BS_RADIOBUTTON, BS_AUTORADIOBUTTON) and group boxes. A button
// is pressed by the mouse (released over it) or by the space bar, and then sends BN_CLICKED to
// its parent; an automatic check box toggles itself first, an automatic radio button checks
// itself and unchecks the other radio buttons of its group.
#include "dialog_internal.h"

namespace zivo {

namespace {

struct ButtonState : ControlState {
    UINT check = 0;
    bool pressed = false;  // drawn pushed in
    bool space_down = false;
};

constexpr int kBoxSize = 12;

ButtonState* bstate(HWND h) {
    return state_of_window<ButtonState>(h);
}

int kind_of(const Window* w) {
    return static_cast<int>(w->style & 0x0F);
}

bool is_push(int kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}
bool is_radio(int kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

RECT client_of(const Window* w) {
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// A filled disc of radius r centred at (cx, cy).
void disc(HDC dc, int cx, int cy, int r, COLORREF colour) {
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r) SetPixel(dc, cx + x, cy + y, colour);
}

void paint_button(HWND hwnd) {
    Window* w = win(hwnd);
    ButtonState* s = bstate(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc || !w || !s) {
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r = client_of(w);
    int kind = kind_of(w);
    // Drawn grey when disabled itself, not because its dialog is (a message box over it).
    bool enabled = IsWindowEnabled(hwnd);
    bool focused = GetFocus() == hwnd;
    COLORREF text_colour = sys_color(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    if (is_push(kind)) {
        bool is_default = kind == BS_DEFPUSHBUTTON;
        fill_rect(dc, r, sys_color(COLOR_WINDOWFRAME));
        RECT face = r;
        InflateRect(&face, is_default ? -2 : -1, is_default ? -2 : -1);
        draw_bevel(dc, face, s->pressed);
        RECT t = face;
        if (s->pressed) OffsetRect(&t, 1, 1);
        draw_text_with(dc, s->font, w->text, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                       text_colour);
        if (focused) {
            RECT f = face;
            InflateRect(&f, -3, -3);
            draw_focus_rect(dc, f);
        }
    } else if (kind == BS_GROUPBOX) {
        // The background, except where the controls inside the box lie: they paint themselves.
        Region area = region_from(r);
        POINT o = window_origin_on_screen(w);
        if (Window* parent = win(w->parent))
            for (HWND h : parent->children) {
                Window* c = win(h);
                if (h != hwnd && c && (c->style & WS_VISIBLE))
                    area.subtract(rect_offset(window_rect_on_screen(c), -o.x, -o.y));
            }
        for (const RECT& part : area.rects) fill_rect(dc, part, sys_color(COLOR_WINDOW));
        int th = text_height_with(s->font);
        RECT frame{r.left, r.top + th / 2, r.right, r.bottom};
        frame_rect(dc, frame, sys_color(COLOR_WINDOWFRAME));
        std::string shown = w->text;
        if (!shown.empty()) {
            int tw = text_width_with(s->font, strip_ampersands(shown));
            RECT label{r.left + 6, r.top, r.left + 6 + tw + 4, r.top + th};
            fill_rect(dc, label, sys_color(COLOR_WINDOW));
            label.left += 2;
            draw_text_with(dc, s->font, shown, label, DT_LEFT | DT_SINGLELINE, text_colour);
        }
    } else {
        fill_rect(dc, r, sys_color(COLOR_WINDOW));
        int cy = (r.top + r.bottom) / 2;
        bool left_text = (w->style & BS_LEFTTEXT) != 0;
        int box_left = left_text ? r.right - kBoxSize : r.left;
        RECT box{box_left, cy - kBoxSize / 2, box_left + kBoxSize, cy - kBoxSize / 2 + kBoxSize};
        COLORREF ink = sys_color(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
        if (is_radio(kind)) {
            int c = kBoxSize / 2;
            disc(dc, box.left + c, box.top + c, c, ink);
            disc(dc, box.left + c, box.top + c, c - 1,
                 sys_color(s->pressed ? COLOR_BTNFACE : COLOR_WINDOW));
            if (s->check) disc(dc, box.left + c, box.top + c, c - 4, ink);
        } else {
            fill_rect(dc, box, s->pressed ? sys_color(COLOR_BTNFACE) : sys_color(COLOR_WINDOW));
            frame_rect(dc, box, ink);
            if (s->check) {
                // An X from corner to corner inside the frame.
                for (int i = 2; i < kBoxSize - 2; ++i) {
                    SetPixel(dc, box.left + i, box.top + i, ink);
                    SetPixel(dc, box.left + kBoxSize - 1 - i, box.top + i, ink);
                }
            }
        }
        int tw = text_width_with(s->font, strip_ampersands(w->text));
        int th = text_height_with(s->font);
        RECT t = left_text
                     ? RECT{r.left, cy - th / 2, r.left + tw + 2, cy - th / 2 + th}
                     : RECT{box.right + 4, cy - th / 2, box.right + 4 + tw + 2, cy - th / 2 + th};
        draw_text_with(dc, s->font, w->text, t, DT_LEFT | DT_SINGLELINE, text_colour);
        if (focused) {
            RECT f = t;
            InflateRect(&f, 1, 0);
            draw_focus_rect(dc, f);
        }
    }
    EndPaint(hwnd, &ps);
}

void set_pressed(HWND hwnd, bool pressed) {
    ButtonState* s = bstate(hwnd);
    if (!s || s->pressed == pressed) return;
    s->pressed = pressed;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void set_check(HWND hwnd, UINT check) {
    ButtonState* s = bstate(hwnd);
    Window* w = win(hwnd);
    if (!s || !w) return;
    int kind = kind_of(w);
    if (is_push(kind) || kind == BS_GROUPBOX) return;
    UINT limit = (kind == BS_3STATE || kind == BS_AUTO3STATE) ? 2 : 1;
    if (check > limit) check = limit;
    if (s->check == check) return;
    s->check = check;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// WM_GETDLGCODE: how the dialog keyboard treats a button of this kind.
LRESULT dialog_code(int kind) {
    if (kind == BS_GROUPBOX) return DLGC_STATIC;
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (is_radio(kind)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
}

// WM_LBUTTONDOWN, WM_LBUTTONDBLCLK: the button takes the focus and the mouse and is drawn pushed
// in (a group box takes no clicks).
LRESULT mouse_press(HWND hwnd, int kind) {
    if (kind == BS_GROUPBOX) return 0;
    SetFocus(hwnd);
    if (!win(hwnd)) return 0;
    SetCapture(hwnd);
    set_pressed(hwnd, true);
    return 0;
}

// WM_MOUSEMOVE: while the button has the mouse, it is drawn pushed in when the mouse is over it.
LRESULT mouse_move(HWND hwnd, LPARAM lparam) {
    Window* w = win(hwnd);
    if (GetCapture() == hwnd && w) {
        RECT r = client_of(w);
        set_pressed(hwnd, rect_contains(r, static_cast<short>(LOWORD(lparam)),
                                        static_cast<short>(HIWORD(lparam))));
    }
    return 0;
}

// WM_LBUTTONUP: released over the button, the press is a click.
LRESULT mouse_release(HWND hwnd) {
    ButtonState* s = bstate(hwnd);
    if (GetCapture() == hwnd && s) {
        ReleaseCapture();
        bool was = s->pressed;
        set_pressed(hwnd, false);
        if (was) click_button(hwnd);
    }
    return 0;
}

// WM_KEYDOWN: the space bar pushes the button in.
LRESULT key_press(HWND hwnd, WPARAM vk, int kind) {
    ButtonState* s = bstate(hwnd);
    if (vk == VK_SPACE && s && kind != BS_GROUPBOX) {
        s->space_down = true;
        set_pressed(hwnd, true);
    }
    return 0;
}

// WM_KEYUP: releasing the space bar that pushed the button in clicks it.
LRESULT key_release(HWND hwnd, WPARAM vk) {
    ButtonState* s = bstate(hwnd);
    if (vk == VK_SPACE && s && s->space_down) {
        s->space_down = false;
        set_pressed(hwnd, false);
        click_button(hwnd);
    }
    return 0;
}

// WM_KILLFOCUS: a press by the space bar ends unclicked.
LRESULT focus_lost(HWND hwnd) {
    if (ButtonState* s = bstate(hwnd)) {
        s->space_down = false;
        set_pressed(hwnd, false);
    }
    return repaint_control(hwnd);
}

// BM_GETCHECK: 0 unchecked, 1 checked, 2 indeterminate (three-state boxes).
LRESULT check_state(HWND hwnd) {
    ButtonState* s = bstate(hwnd);
    return s ? s->check : 0;
}

// BM_GETSTATE: the check state, 4 while pushed in, 8 while it has the focus.
LRESULT button_state(HWND hwnd) {
    ButtonState* s = bstate(hwnd);
    return s ? (s->check | (s->pressed ? 4 : 0) | (GetFocus() == hwnd ? 8 : 0)) : 0;
}

// BM_SETSTYLE: a new kind (the low word of the style), redrawn when lparam asks for it.
LRESULT set_style(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    if (Window* w = win(hwnd)) {
        w->style = (w->style & ~0xFFFFu) | static_cast<DWORD>(wparam & 0xFFFF);
        if (lparam) InvalidateRect(hwnd, nullptr, FALSE);
    }
    return 0;
}

LRESULT button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    int kind = w ? kind_of(w) : 0;
    switch (message) {
        case WM_NCCREATE:
            return create_control_state<ButtonState>(hwnd, wparam, lparam);
        case WM_GETDLGCODE:
            return dialog_code(kind);
        case WM_PAINT:
            paint_button(hwnd);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return mouse_press(hwnd, kind);
        case WM_MOUSEMOVE:
            return mouse_move(hwnd, lparam);
        case WM_LBUTTONUP:
            return mouse_release(hwnd);
        case WM_KEYDOWN:
            return key_press(hwnd, wparam, kind);
        case WM_KEYUP:
            return key_release(hwnd, wparam);
        case WM_KILLFOCUS:
            return focus_lost(hwnd);
        case WM_SETFOCUS:
            return take_control_focus(hwnd);
        case WM_SETTEXT:
            return set_control_text(hwnd, wparam, lparam, false);
        case BM_GETCHECK:
            return check_state(hwnd);
        case BM_SETCHECK:
            set_check(hwnd, static_cast<UINT>(wparam));
            return 0;
        case BM_GETSTATE:
            return button_state(hwnd);
        case BM_SETSTATE:
            set_pressed(hwnd, wparam != 0);
            return 0;
        case BM_SETSTYLE:
            return set_style(hwnd, wparam, lparam);
        default:
            return control_default_proc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void click_button(HWND control) {
    Window* w = win(control);
    if (!w || !really_enabled(w)) return;
    int kind = kind_of(w);
    if (kind == BS_GROUPBOX) return;
    if (kind == BS_AUTOCHECKBOX) {
        set_check(control, bstate(control) && bstate(control)->check ? 0 : 1);
    } else if (kind == BS_AUTO3STATE) {
        set_check(control, bstate(control) ? (bstate(control)->check + 1) % 3 : 0);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // Checks itself and unchecks the other radio buttons of its group (disabled ones too):
        // the group runs from the control with WS_GROUP before it to the next one with WS_GROUP.
        Window* d = win(w->parent);
        if (d) {
            const std::vector<HWND>& kids = d->children;
            size_t at = 0;
            while (at < kids.size() && kids[at] != control) ++at;
            size_t first = at;
            while (first > 0 && !(win(kids[first]) && (win(kids[first])->style & WS_GROUP)))
                --first;
            for (size_t i = first; i < kids.size(); ++i) {
                Window* c = win(kids[i]);
                if (i > first && c && (c->style & WS_GROUP)) break;
                if (kids[i] != control && is_radio(button_kind(kids[i]))) set_check(kids[i], 0);
            }
        }
        set_check(control, 1);
    }
    notify_parent(control, BN_CLICKED);
}

void register_button_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = button_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "BUTTON";
    register_layer_class(&wc);
}

}  // namespace zivo
