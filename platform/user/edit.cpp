// The EDIT class, single line: the text with a caret and a selection, keyboard editing (typing,
// Backspace, Delete, Left, Right, Home, End, Shift to select), the mouse (a press places the
// caret, dragging selects, a double click selects all), the length limit for what the user types
// (EM_LIMITTEXT; EN_MAXTEXT and a beep when a character does not fit), WM_SETTEXT and WM_GETTEXT,
// EM_GETSEL, EM_SETSEL and EM_REPLACESEL. EN_CHANGE follows every change of the text.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialog_internal.h"

namespace zivo {

namespace {

constexpr int kDefaultLimit = 30000;
constexpr int kMaxLimit = 32767;
constexpr int kPad = 2;

struct EditState : ControlState {
    int caret = 0;
    int anchor = 0;  // the other end of the selection
    int limit = kDefaultLimit;
    int first = 0;  // first character shown (horizontal scrolling)
    bool dragging = false;
};

EditState* estate(HWND h) {
    return state_of_window<EditState>(h);
}

int sel_start(const EditState* s) {
    return std::min(s->caret, s->anchor);
}
int sel_end(const EditState* s) {
    return std::max(s->caret, s->anchor);
}

int width_of(const EditState* s, const std::string& text, int from, int to) {
    if (to <= from) return 0;
    return text_width_with(s->font,
                           text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

int inner_width(const Window* w) {
    return w->client.right - w->client.left - 2 * kPad;
}

// Keeps the caret inside the shown part of the text.
void scroll_to_caret(Window* w, EditState* s) {
    if (s->caret < s->first) s->first = s->caret;
    int room = std::max(1, inner_width(w));
    while (s->first < s->caret && width_of(s, w->text, s->first, s->caret) > room) ++s->first;
}

void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, EN_UPDATE);
    notify_parent(hwnd, EN_CHANGE);
}

void moved(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Replaces the selection with `text`; by the user, the limit cuts what does not fit.
void replace_selection(HWND hwnd, std::string text, bool by_user) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (!w || !s) return;
    text.erase(
        std::remove_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }),
        text.end());
    if (w->style & ES_UPPERCASE)
        for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (w->style & ES_LOWERCASE)
        for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    int a = sel_start(s), b = sel_end(s);
    int kept = static_cast<int>(w->text.size()) - (b - a);
    if (by_user && kept + static_cast<int>(text.size()) > s->limit) {
        text.resize(static_cast<size_t>(std::max(0, s->limit - kept)));
        MessageBeep(0);
        notify_parent(hwnd, EN_MAXTEXT);
        if (text.empty()) return;
    }
    w->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), text);
    s->caret = s->anchor = a + static_cast<int>(text.size());
    scroll_to_caret(w, s);
    changed(hwnd);
}

int index_at(Window* w, EditState* s, int x) {
    int n = static_cast<int>(w->text.size());
    int prev = 0;
    for (int i = s->first + 1; i <= n; ++i) {
        int wdt = width_of(s, w->text, s->first, i);
        if (x - kPad < (prev + wdt) / 2) return i - 1;
        prev = wdt;
    }
    return n;
}

void key_down(HWND hwnd, WPARAM vk) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (!w || !s) return;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    int n = static_cast<int>(w->text.size());
    int to = s->caret;
    switch (vk) {
        case VK_LEFT:
            to = (!shift && s->caret != s->anchor) ? sel_start(s) : std::max(0, s->caret - 1);
            break;
        case VK_RIGHT:
            to = (!shift && s->caret != s->anchor) ? sel_end(s) : std::min(n, s->caret + 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n;
            break;
        case VK_DELETE:
            if (s->caret == s->anchor) {
                if (s->caret >= n) return;
                s->anchor = s->caret + 1;
            }
            replace_selection(hwnd, "", false);
            return;
        default:
            return;
    }
    s->caret = to;
    if (!shift) s->anchor = to;
    scroll_to_caret(w, s);
    moved(hwnd);
}

void character(HWND hwnd, WPARAM ch) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (!w || !s) return;
    if (ch == 8) {
        if (s->caret == s->anchor) {
            if (s->caret == 0) return;
            s->anchor = s->caret - 1;
        }
        replace_selection(hwnd, "", false);
        return;
    }
    if (ch < 32 || ch == 127 || ch > 255) return;
    replace_selection(hwnd, std::string(1, static_cast<char>(ch)), true);
}

void paint_edit(HWND hwnd) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w && s) {
        RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        fill_rect(dc, r, sys_color(COLOR_WINDOW));
        bool enabled = IsWindowEnabled(hwnd);  // its own state, not its dialog's
        bool focused = GetFocus() == hwnd;
        int th = text_height_with(s->font);
        int top = (r.bottom - th) / 2;
        const std::string& t = w->text;
        int n = static_cast<int>(t.size());
        int a = focused ? sel_start(s) : 0, b = focused ? sel_end(s) : 0;
        // Three runs: before, inside and after the selection.
        int x = kPad;
        int bounds[4] = {s->first, std::clamp(a, s->first, n), std::clamp(b, s->first, n), n};
        for (int run = 0; run < 3; ++run) {
            int from = bounds[run], to = std::max(bounds[run], bounds[run + 1]);
            if (to <= from) continue;
            std::string part = t.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            int wdt = text_width_with(s->font, part);
            bool selected = run == 1;
            if (selected)
                fill_rect(dc, RECT{x, top, x + wdt, top + th}, sys_color(COLOR_HIGHLIGHT));
            COLORREF colour = !enabled   ? sys_color(COLOR_GRAYTEXT)
                              : selected ? sys_color(COLOR_HIGHLIGHTTEXT)
                                         : sys_color(COLOR_WINDOWTEXT);
            draw_text_with(dc, s->font, part, RECT{x, top, x + wdt + 1, top + th},
                           DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, colour);
            x += wdt;
        }
        if (focused && a == b) {
            int cx = kPad + width_of(s, t, s->first, s->caret);
            fill_rect(dc, RECT{cx, top, cx + 1, top + th}, sys_color(COLOR_WINDOWTEXT));
        }
    }
    EndPaint(hwnd, &ps);
}

// WM_SETFOCUS: the caret and the selection show; the parent hears of it.
LRESULT focus_taken(HWND hwnd) {
    note_control_focus(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, EN_SETFOCUS);
    return 0;
}

// WM_KILLFOCUS: the caret and the selection no longer show; the parent hears of it.
LRESULT focus_lost(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
    notify_parent(hwnd, EN_KILLFOCUS);
    return 0;
}

// WM_LBUTTONDOWN: the focus, and the caret where the mouse is (with Shift the selection grows to
// it); dragging selects from there.
LRESULT mouse_press(HWND hwnd, WPARAM keys, LPARAM lparam) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (!w || !s) return 0;
    SetFocus(hwnd);
    if (!win(hwnd)) return 0;
    s->caret = index_at(w, s, static_cast<short>(LOWORD(lparam)));
    if (!(keys & MK_SHIFT)) s->anchor = s->caret;
    s->dragging = true;
    SetCapture(hwnd);
    moved(hwnd);
    return 0;
}

// WM_MOUSEMOVE: while dragging, the caret follows the mouse and the selection with it.
LRESULT mouse_move(HWND hwnd, LPARAM lparam) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (s && w && s->dragging && GetCapture() == hwnd) {
        int i = index_at(w, s, static_cast<short>(LOWORD(lparam)));
        if (i != s->caret) {
            s->caret = i;
            scroll_to_caret(w, s);
            moved(hwnd);
        }
    }
    return 0;
}

// WM_LBUTTONUP: the drag ends.
LRESULT mouse_release(HWND hwnd) {
    EditState* s = estate(hwnd);
    if (s && s->dragging) {
        s->dragging = false;
        if (GetCapture() == hwnd) ReleaseCapture();
    }
    return 0;
}

// WM_LBUTTONDBLCLK: the whole text is selected.
LRESULT select_all(HWND hwnd) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (s && w) {
        s->anchor = 0;
        s->caret = static_cast<int>(w->text.size());
        moved(hwnd);
    }
    return 0;
}

// WM_SETTEXT: the new text, with the caret at its start; the parent hears of the change.
LRESULT set_text(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    LRESULT r = DefWindowProc(hwnd, WM_SETTEXT, wparam, lparam);
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (s && w) {
        s->caret = s->anchor = s->first = 0;
        changed(hwnd);
    }
    return r;
}

// EM_GETSEL: the selection's start in the low word, its end in the high word.
LRESULT selection(HWND hwnd) {
    EditState* s = estate(hwnd);
    return s ? MAKELONG(sel_start(s), sel_end(s)) : 0;
}

// EM_SETSEL: selects from the low word of lparam to the high word (-1 or beyond the text: its
// end), the caret at the later one.
LRESULT set_selection(HWND hwnd, LPARAM lparam) {
    Window* w = win(hwnd);
    EditState* s = estate(hwnd);
    if (!s || !w) return 0;
    int n = static_cast<int>(w->text.size());
    int a = static_cast<short>(LOWORD(lparam)), b = static_cast<short>(HIWORD(lparam));
    if (a < 0 || a > n) a = n;
    if (b < 0 || b > n) b = n;
    s->anchor = std::min(a, b);
    s->caret = std::max(a, b);
    scroll_to_caret(w, s);
    moved(hwnd);
    return 1;
}

// EM_LIMITTEXT: how many characters the user may type (0: as many as the control holds).
LRESULT set_limit(HWND hwnd, WPARAM wparam) {
    if (EditState* s = estate(hwnd))
        s->limit = wparam == 0 || wparam > static_cast<WPARAM>(kMaxLimit)
                       ? kMaxLimit
                       : static_cast<int>(wparam);
    return 0;
}

LRESULT edit_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE:
            return create_control_state<EditState>(hwnd, wparam, lparam);
        case WM_GETDLGCODE:
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        case WM_PAINT:
            paint_edit(hwnd);
            return 0;
        case WM_SETFOCUS:
            return focus_taken(hwnd);
        case WM_KILLFOCUS:
            return focus_lost(hwnd);
        case WM_CHAR:
            character(hwnd, wparam);
            return 0;
        case WM_KEYDOWN:
            key_down(hwnd, wparam);
            return 0;
        case WM_LBUTTONDOWN:
            return mouse_press(hwnd, wparam, lparam);
        case WM_MOUSEMOVE:
            return mouse_move(hwnd, lparam);
        case WM_LBUTTONUP:
            return mouse_release(hwnd);
        case WM_LBUTTONDBLCLK:
            return select_all(hwnd);
        case WM_SETTEXT:
            return set_text(hwnd, wparam, lparam);
        case EM_GETSEL:
            return selection(hwnd);
        case EM_SETSEL:
            return set_selection(hwnd, lparam);
        case EM_REPLACESEL:
            replace_selection(hwnd, lparam ? reinterpret_cast<const char*>(lparam) : "", false);
            return 0;
        case EM_LIMITTEXT:
            return set_limit(hwnd, wparam);
        default:
            return control_default_proc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void register_edit_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = edit_proc;
    wc.hCursor = LoadCursor(0, IDC_IBEAM);
    wc.lpszClassName = "EDIT";
    register_layer_class(&wc);
}

}  // namespace zivo
