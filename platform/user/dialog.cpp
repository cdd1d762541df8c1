// Dialogs: DialogBox and CreateDialog from templates, EndDialog, the dialog class and its default
// procedure, the dialog keyboard (IsDialogMessage), dialog units (MapDialogRect) and the
// GetDlgItem... family. A dialog is a popup window of the layer's dialog class; its procedure is
// called first for every message and the default handling runs when it returns FALSE.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dialog_internal.h"

namespace zivo {

namespace {

struct ModalRun {
    bool ended = false;
    int result = 0;
};

struct DialogState : ClassState {
    DLGPROC proc = nullptr;
    HFONT font = 0;
    int base_x = 4, base_y = 8;  // dialog base units of the font
    HWND saved_focus = 0;        // the control that gets the focus when the dialog is activated
    ModalRun* modal = nullptr;   // the DialogBox loop running for this dialog
    int default_id = -1;         // the template's default push button
    bool ended = false;          // EndDialog was called
    int result = 0;
};

// What create_dialog hands to the new window: the window takes the state record on WM_NCCREATE.
struct Creation {
    std::unique_ptr<DialogState>* state;
};

WORD g_dialog_class = 0;

DialogState* dialog_state(HWND dialog) {
    Window* w = win(dialog);
    if (!w || !w->cls || w->cls->atom != g_dialog_class) return nullptr;
    return static_cast<DialogState*>(w->class_state.get());
}

bool usable(HWND control) {
    Window* w = win(control);
    return w && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

UINT dlg_code(HWND control, MSG* msg) {
    return control
               ? static_cast<UINT>(send(control, WM_GETDLGCODE, 0, reinterpret_cast<LPARAM>(msg)))
               : 0;
}

// The direct child of `dialog` that holds `window` (the window itself, or a parent of it).
HWND control_of(HWND dialog, HWND window) {
    Window* w = win(window);
    while (w && w->parent != dialog) w = win(w->parent);
    return w ? w->handle : 0;
}

void focus_control(HWND control) {
    if (!control) return;
    SetFocus(control);
    // An edit control that gets the focus from the keyboard has all its text selected.
    if (dlg_code(control, nullptr) & DLGC_HASSETSEL) send(control, EM_SETSEL, 0, MAKELPARAM(0, -1));
}

HWND default_button(HWND dialog) {
    Window* d = win(dialog);
    if (!d) return 0;
    for (HWND h : d->children)
        if (dlg_code(h, nullptr) & DLGC_DEFPUSHBUTTON) return h;
    return 0;
}

// The command id Enter sends: the push button that has the focus, else the default button,
// else IDOK.
int enter_id(HWND dialog, HWND focus, HWND* control) {
    UINT code = dlg_code(focus, nullptr);
    if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) && usable(focus)) {
        *control = focus;
        return GetDlgCtrlID(focus);
    }
    HWND def = default_button(dialog);
    if (def) {
        *control = def;
        return usable(def) ? GetDlgCtrlID(def) : -1;
    }
    *control = GetDlgItem(dialog, IDOK);
    return IDOK;
}

char mnemonic_char(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] == '&') {
                ++i;
                continue;
            }
            return static_cast<char>(tolower(static_cast<unsigned char>(text[i + 1])));
        }
    return 0;
}

// Alt+letter or a plain letter: the next control after the focus whose text has that mnemonic.
// A label (static text, group box) passes the focus to the next tab stop after it; a button is
// pressed. Returns false when no control has it.
bool do_mnemonic(HWND dialog, HWND focus, char ch) {
    Window* d = win(dialog);
    if (!d || !ch) return false;
    ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    const std::vector<HWND>& kids = d->children;
    size_t n = kids.size(), start = 0;
    for (size_t i = 0; i < n; ++i)
        if (kids[i] == focus) start = i + 1;
    for (size_t k = 0; k < n; ++k) {
        HWND h = kids[(start + k) % n];
        Window* c = win(h);
        if (!c || !usable(h)) continue;
        UINT code = dlg_code(h, nullptr);
        bool icon = is_class(h, "STATIC") && (c->style & 0x0F) == SS_ICON;
        if (icon || (is_class(h, "STATIC") && (c->style & SS_NOPREFIX))) continue;
        if (mnemonic_char(c->text) != ch) continue;
        if (code & DLGC_STATIC) {
            // A label: the focus goes to the next control that can take it.
            for (size_t j = 1; j < n; ++j) {
                HWND t = kids[((start + k) % n + j) % n];
                if (usable(t) && !(dlg_code(t, nullptr) & DLGC_STATIC)) {
                    focus_control(t);
                    return true;
                }
            }
            return true;
        }
        if (code & DLGC_BUTTON) {
            focus_control(h);
            if (win(h)) click_button(h);
            return true;
        }
        focus_control(h);
        return true;
    }
    return false;
}

LRESULT dialog_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lparam);
        auto* c = cs ? static_cast<Creation*>(cs->lpCreateParams) : nullptr;
        if (c && c->state && win(hwnd)) win(hwnd)->class_state = std::move(*c->state);
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
    DialogState* s = dialog_state(hwnd);
    if (s && s->proc && message != WM_NCDESTROY) {
        BOOL handled = s->proc(hwnd, message, wparam, lparam);
        if (handled && message != WM_NCDESTROY) return handled;
        if (!win(hwnd)) return 0;
    }
    if (message == WM_NCDESTROY) {
        if (s && s->proc) s->proc(hwnd, message, wparam, lparam);
        if (s && s->modal) {
            s->modal->ended = true;
            if (!s->ended) s->modal->result = -1;
        }
        detach_state(hwnd);
        return DefWindowProc(hwnd, message, wparam, lparam);
    }
    return DefDlgProc(hwnd, message, wparam, lparam);
}

void register_dialog_class() {
    if (g_dialog_class) return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = dialog_window_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "#32770";
    g_dialog_class = register_layer_class(&wc);
}

int scale(int units, int base, int divisor) {
    return units * base / divisor;
}

HWND create_dialog(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param,
                   ModalRun* modal) {
    ensure_user_init();
    register_system_classes();
    register_dialog_class();
    if (!instance) instance = zivo_program_instance();
    DialogTemplate t;
    std::string error;
    if (!load_dialog_template(instance, name, &t, &error)) {
        fprintf(
            stderr, "zivo: dialog %s: %s\n",
            IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)).c_str() : name,
            error.c_str());
        return 0;
    }
    if (owner && !win(owner)) owner = 0;
    auto owned = std::make_unique<DialogState>();
    DialogState* s = owned.get();
    s->proc = proc;
    s->modal = modal;
    s->font = t.font_points ? font_for_points(t.font_face.c_str(), t.font_points, FW_NORMAL)
                            : system_font();
    dialog_base_units(s->font, &s->base_x, &s->base_y);
    if (s->base_x <= 0) s->base_x = 4;
    if (s->base_y <= 0) s->base_y = 8;

    DWORD style = t.style & ~(WS_VISIBLE | 0xFFFFu);
    DWORD ex_style = (t.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    RECT r{0, 0, scale(t.cx, s->base_x, 4), scale(t.cy, s->base_y, 8)};
    AdjustWindowRectEx(&r, style, FALSE, ex_style);
    int width = r.right - r.left, height = r.bottom - r.top;
    // The position is taken from the owner's client area, as in Windows (DS_ABSALIGN: the screen).
    POINT origin{0, 0};
    if (owner && !(t.style & DS_ABSALIGN)) {
        Window* o = win(owner);
        origin = client_origin_on_screen(o);
    }
    int x = origin.x + scale(t.x, s->base_x, 4), y = origin.y + scale(t.y, s->base_y, 8);
    RECT screen = desktop()->rect;
    x = std::clamp(x, 0, std::max(0, screen.right - width));
    y = std::clamp(y, 0, std::max(0, screen.bottom - height));

    // From here the dialog window owns the record; `owned` frees it if no window took it.
    Creation c{&owned};
    HWND dialog = CreateWindowEx(ex_style, MAKEINTRESOURCE(g_dialog_class), t.caption.c_str(),
                                 style, x, y, width, height, owner, 0, instance, &c);
    if (!dialog) return 0;
    for (const ControlTemplate& ct : t.controls) {
        HWND h =
            CreateWindowEx(0, ct.class_name.c_str(), ct.text.c_str(), WS_CHILD | ct.style,
                           scale(ct.x, s->base_x, 4), scale(ct.y, s->base_y, 8),
                           scale(ct.cx, s->base_x, 4), scale(ct.cy, s->base_y, 8), dialog,
                           static_cast<HMENU>(static_cast<uintptr_t>(static_cast<WORD>(ct.id))),
                           instance, nullptr);
        if (!h) {
            fprintf(stderr, "zivo: dialog %s: control %d (line %d) cannot be made\n",
                    t.name.c_str(), ct.id, ct.line);
            DestroyWindow(dialog);
            return 0;
        }
        send(h, WM_SETFONT, s->font, FALSE);
    }
    if (HWND def = default_button(dialog)) s->default_id = GetDlgCtrlID(def);
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    s->saved_focus = first;
    BOOL set_focus = proc ? proc(dialog, WM_INITDIALOG, first, param) : TRUE;
    if (!IsWindow(dialog)) return 0;
    if (set_focus && first && IsWindow(first)) s->saved_focus = first;
    // A modal dialog is shown by DialogBox once the owner is disabled.
    if ((t.style & WS_VISIBLE) && !modal) {
        ShowWindow(dialog, SW_SHOW);
        if (set_focus && s->saved_focus && GetActiveWindow() == dialog)
            focus_control(s->saved_focus);
    }
    return dialog;
}

// The control that gets the focus when the dialog gets it back (activated again, or WM_SETFOCUS):
// the one that had it last while it can still take it, else the first tab stop.
HWND focus_on_return(HWND dialog, const DialogState* s) {
    if (s->saved_focus && IsWindow(s->saved_focus) && usable(s->saved_focus)) return s->saved_focus;
    return GetNextDlgTabItem(dialog, 0, FALSE);
}

// The dialog's Cancel, for Escape and for closing the dialog: WM_COMMAND IDCANCEL as a click on
// the Cancel button would send, unless that button is there and disabled.
void cancel_dialog(HWND dialog) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return;
    send(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(cancel, BN_CLICKED));
}

}  // namespace

// A push button that gets the focus is the default push button while it has it (Enter presses
// it); when the focus goes to any other control, the template's default button is the default
// again, as in Windows.
void note_control_focus(HWND control) {
    Window* c = win(control);
    DialogState* s = c ? dialog_state(c->parent) : nullptr;
    if (!s) return;
    Window* d = win(c->parent);
    bool push = is_class(control, "BUTTON") &&
                (button_kind(control) == BS_PUSHBUTTON || button_kind(control) == BS_DEFPUSHBUTTON);
    HWND wanted = push ? control : (s->default_id >= 0 ? GetDlgItem(d->handle, s->default_id) : 0);
    for (HWND h : d->children) {
        int kind = button_kind(h);
        if (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON) continue;
        int should = h == wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (kind != should) send(h, BM_SETSTYLE, static_cast<WPARAM>(should), TRUE);
    }
}

}  // namespace zivo

using namespace zivo;

extern "C" LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    DialogState* s = dialog_state(dialog);
    switch (message) {
        case WM_ACTIVATE:
            if (!s) break;
            if (LOWORD(wparam) == WA_INACTIVE) {
                HWND f = GetFocus();
                if (f && IsChild(dialog, f)) s->saved_focus = control_of(dialog, f);
            } else {
                HWND to = focus_on_return(dialog, s);
                if (to)
                    focus_control(to);
                else
                    SetFocus(dialog);
            }
            return 0;
        case WM_SETFOCUS:
            if (s) {
                HWND to = focus_on_return(dialog, s);
                if (to && to != dialog) focus_control(to);
            }
            return 0;
        case WM_CLOSE:
            cancel_dialog(dialog);
            return 0;
        case WM_NEXTDLGCTL: {
            HWND to = lparam ? static_cast<HWND>(wparam)
                             : GetNextDlgTabItem(dialog, GetFocus(), wparam != 0);
            if (to) focus_control(to);
            return 0;
        }
        case DM_GETDEFID: {
            HWND def = default_button(dialog);
            return def ? MAKELONG(GetDlgCtrlID(def), DC_HASDEFID) : 0;
        }
        case WM_GETDLGCODE:
            return 0;
        default:
            break;
    }
    return DefWindowProc(dialog, message, wparam, lparam);
}

extern "C" int DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                              LPARAM param) {
    ModalRun run;
    HWND dialog = create_dialog(instance, template_name, owner, proc, param, &run);
    if (!dialog) return -1;
    if (owner && !win(owner)) owner = 0;
    DialogState* s = dialog_state(dialog);
    // EndDialog inside WM_INITDIALOG ends the dialog before it is shown.
    bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (!s->ended) {
        if (owner_was_enabled) EnableWindow(owner, FALSE);
        if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
        if (GetActiveWindow() != dialog) SetActiveWindow(dialog);
    }
    ++g_nesting;
    bool quit = false;
    int quit_code = 0;
    while (!run.ended && IsWindow(dialog)) {
        MSG m;
        if (!fetch_message(&m, 0, 0, 0, true, true)) continue;
        if (m.message == WM_QUIT) {
            quit = true;
            quit_code = static_cast<int>(m.wParam);
            break;
        }
        if (!IsDialogMessage(dialog, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }
    --g_nesting;
    int result = run.result;
    if (IsWindow(dialog)) {
        if ((s = dialog_state(dialog)) != nullptr) s->modal = nullptr;
        // The owner is enabled again before the dialog goes, so that it becomes active again.
        if (owner_was_enabled && IsWindow(owner)) EnableWindow(owner, TRUE);
        DestroyWindow(dialog);
    } else if (owner_was_enabled && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
    }
    if (quit) PostQuitMessage(quit_code);
    return result;
}

extern "C" int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, template_name, owner, proc, 0);
}

extern "C" HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                  DLGPROC proc, LPARAM param) {
    return create_dialog(instance, template_name, owner, proc, param, nullptr);
}

extern "C" HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc) {
    return create_dialog(instance, template_name, owner, proc, 0, nullptr);
}

extern "C" void EndDialog(HWND dialog, int result) {
    DialogState* s = dialog_state(dialog);
    if (!s) return;
    s->ended = true;
    s->result = result;
    if (s->modal) {
        s->modal->ended = true;
        s->modal->result = result;
    } else {
        ShowWindow(dialog, SW_HIDE);
    }
}

extern "C" BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    DialogState* s = dialog_state(dialog);
    if (!msg || !s) return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    HWND control = focus && IsChild(dialog, focus) ? control_of(dialog, focus) : 0;
    // The control that has the focus now gets it back when the dialog is activated again (a
    // message box over the dialog takes the focus away before the dialog is deactivated).
    if (control) s->saved_focus = control;
    bool is_key =
        msg->message == WM_KEYDOWN || msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    UINT code = is_key ? dlg_code(msg->hwnd, msg) : 0;
    if (code & DLGC_WANTMESSAGE) {
        // The control takes every key itself (the dialog keyboard does not apply).
    } else if (msg->message == WM_KEYDOWN) {
        bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg->wParam) {
            case VK_TAB:
                if (code & DLGC_WANTTAB) break;
                if (HWND to = GetNextDlgTabItem(dialog, control, shift)) focus_control(to);
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
                HWND to = GetNextDlgGroupItem(dialog, control, back);
                if (to && to != control) {
                    focus_control(to);
                    // Moving onto an automatic radio button checks it.
                    if (button_kind(to) == BS_AUTORADIOBUTTON) click_button(to);
                }
                return TRUE;
            }
            case VK_RETURN: {
                HWND button = 0;
                int id = enter_id(dialog, control, &button);
                if (id >= 0)
                    send(dialog, WM_COMMAND, static_cast<WPARAM>(id),
                         MAKELPARAM(button, BN_CLICKED));
                return TRUE;
            }
            case VK_ESCAPE:
                cancel_dialog(dialog);
                return TRUE;
            default:
                break;
        }
    } else if (msg->message == WM_SYSCHAR && msg->wParam != ' ') {
        // Alt with a letter is a mnemonic; Alt+Space goes on to open the system menu.
        if (do_mnemonic(dialog, control, static_cast<char>(msg->wParam))) return TRUE;
        MessageBeep(0);
        return TRUE;
    } else if (msg->message == WM_CHAR) {
        // Typed characters go to a control that wants them; elsewhere a letter is a mnemonic.
        if (!(code & DLGC_WANTCHARS) &&
            isgraph(static_cast<int>(static_cast<unsigned char>(msg->wParam)))) {
            if (do_mnemonic(dialog, control, static_cast<char>(msg->wParam))) return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

extern "C" void MapDialogRect(HWND dialog, RECT* rect) {
    if (!rect) return;
    int bx = 4, by = 8;
    if (DialogState* s = dialog_state(dialog)) {
        bx = s->base_x;
        by = s->base_y;
    } else {
        dialog_base_units(system_font(), &bx, &by);
    }
    rect->left = scale(rect->left, bx, 4);
    rect->right = scale(rect->right, bx, 4);
    rect->top = scale(rect->top, by, 8);
    rect->bottom = scale(rect->bottom, by, 8);
}

extern "C" LONG GetDialogBaseUnits(void) {
    int bx = 0, by = 0;
    dialog_base_units(system_font(), &bx, &by);
    return MAKELONG(bx, by);
}

// The next (or previous) control with WS_TABSTOP that is visible and enabled, wrapping around.
extern "C" HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = win(dialog);
    if (!d || d->children.empty()) return 0;
    const std::vector<HWND>& kids = d->children;
    long n = static_cast<long>(kids.size());
    long at = previous ? 0 : -1;
    for (long i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == control) at = i;
    for (long k = 1; k <= n; ++k) {
        long i = ((at + (previous ? -k : k)) % n + n) % n;
        HWND h = kids[static_cast<size_t>(i)];
        Window* c = win(h);
        if (c && (c->style & WS_TABSTOP) && usable(h)) {
            // Tabbing into a radio group lands on its checked button.
            if (button_kind(h) == BS_AUTORADIOBUTTON || button_kind(h) == BS_RADIOBUTTON) {
                HWND g = h;
                for (HWND x = GetNextDlgGroupItem(dialog, h, FALSE); x && x != h;
                     x = GetNextDlgGroupItem(dialog, x, FALSE))
                    if (send(x, BM_GETCHECK, 0, 0)) g = x;
                if (send(h, BM_GETCHECK, 0, 0)) g = h;
                return g;
            }
            return h;
        }
    }
    return control && usable(control) ? control : 0;
}

// The next (or previous) visible, enabled control of the group that holds `control`: a group
// runs from a control with WS_GROUP to the control before the next one with WS_GROUP.
extern "C" HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = win(dialog);
    if (!d || d->children.empty()) return 0;
    const std::vector<HWND>& kids = d->children;
    long n = static_cast<long>(kids.size()), at = -1;
    for (long i = 0; i < n; ++i)
        if (kids[static_cast<size_t>(i)] == control) at = i;
    if (at < 0) return 0;
    auto starts_group = [&](long i) {
        Window* c = win(kids[static_cast<size_t>(i)]);
        return i == 0 || (c && (c->style & WS_GROUP));
    };
    long first = at;
    while (!starts_group(first)) --first;
    long last = at;
    while (last + 1 < n && !starts_group(last + 1)) ++last;
    long size = last - first + 1;
    for (long k = 1; k < size; ++k) {
        long i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        if (usable(kids[static_cast<size_t>(i)])) return kids[static_cast<size_t>(i)];
    }
    return control;
}

extern "C" void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    if (HWND h = GetDlgItem(dialog, id)) SetWindowText(h, text ? text : "");
}

extern "C" int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) {
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(h, buffer, size);
}

extern "C" void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    char text[16];
    if (is_signed)
        snprintf(text, sizeof text, "%d",
                 static_cast<int>(static_cast<short>(static_cast<WORD>(value))));
    else
        snprintf(text, sizeof text, "%u", static_cast<unsigned>(static_cast<WORD>(value)));
    SetDlgItemText(dialog, id, text);
}

extern "C" UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    if (translated) *translated = FALSE;
    char text[64];
    if (!GetDlgItem(dialog, id)) return 0;
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ') ++p;
    bool negative = false;
    if (is_signed && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (!isdigit(static_cast<unsigned char>(*p))) return 0;
    long value = 0;
    while (isdigit(static_cast<unsigned char>(*p))) {
        value = value * 10 + (*p++ - '0');
        if (value > 65535) return 0;
    }
    while (*p == ' ') ++p;
    if (*p) return 0;
    if (negative) value = -value;
    if (is_signed ? (value < -32768 || value > 32767) : value > 65535) return 0;
    if (translated) *translated = TRUE;
    return static_cast<UINT>(static_cast<WORD>(value));
}

extern "C" BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND h = GetDlgItem(dialog, id);
    if (!h) return FALSE;
    send(h, BM_SETCHECK, check, 0);
    return TRUE;
}

extern "C" UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND h = GetDlgItem(dialog, id);
    return h ? static_cast<UINT>(send(h, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    Window* d = win(dialog);
    if (!d) return FALSE;
    for (HWND h : d->children) {
        int id = GetDlgCtrlID(h);
        if (id >= first && id <= last) send(h, BM_SETCHECK, id == check ? 1 : 0, 0);
    }
    return TRUE;
}

extern "C" LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam,
                                      LPARAM lparam) {
    HWND h = GetDlgItem(dialog, id);
    return h ? SendMessage(h, message, wparam, lparam) : 0;
}
