// The LISTBOX class, single selection: items added, inserted (in order with LBS_SORT), deleted
// and cleared; the selection by the mouse (a press selects, a double click also sends LBN_DBLCLK),
// by the keys (arrows, Page Up, Page Down, Home, End, a letter selects the next item starting
// with it) and by LB_SETCURSEL and LB_SELECTSTRING; scrolling with its own vertical bar
// (WM_VSCROLL, also a posted SB_THUMBPOSITION) so that GetScrollPos gives the top item. With
// LBS_NOTIFY the parent gets LBN_SELCHANGE when the user changes the selection. The automation
// selects and double-clicks items by their text (ZIVO_AM_SELECT, ZIVO_AM_DBLCLICK).
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "dialog_internal.h"
#include "platform/automation.h"

namespace zivo {

namespace {

struct ListState {
    std::vector<std::string> items;
    int sel = -1;
    int top = 0;
    bool scrolls = false;  // made with WS_VSCROLL: the bar shows while there is more than fits
    HFONT font = 0;
};

ListState* lstate(HWND h) {
    return state_of_window<ListState>(h);
}

int item_height(const ListState* s) {
    return text_height_with(s->font);
}

int rows_shown(const Window* w, const ListState* s) {
    int h = w->client.bottom - w->client.top;
    return std::max(1, h / std::max(1, item_height(s)));
}

int max_top(const Window* w, const ListState* s) {
    return std::max(0, static_cast<int>(s->items.size()) - rows_shown(w, s));
}

void update_scroll(HWND hwnd) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s) return;
    s->top = std::clamp(s->top, 0, max_top(w, s));
    if (!s->scrolls) return;
    SetScrollRange(hwnd, SB_VERT, 0, max_top(w, s), TRUE);
    if ((w = win(hwnd)) == nullptr) return;
    SetScrollPos(hwnd, SB_VERT, s->top, TRUE);
}

// The list's height is cut to whole rows, as Windows does for list boxes, so that no row shows
// in part.
void fit_whole_rows(HWND hwnd) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s) return;
    int client_h = w->client.bottom - w->client.top, row = std::max(1, item_height(s));
    int extra = client_h - std::max(1, client_h / row) * row;
    if (extra <= 0 || client_h < row) return;
    RECT r = w->rect;
    SetWindowPos(hwnd, 0, 0, 0, r.right - r.left, r.bottom - r.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void set_top(HWND hwnd, int top) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s) return;
    top = std::clamp(top, 0, max_top(w, s));
    if (top == s->top) return;
    s->top = top;
    if (s->scrolls) SetScrollPos(hwnd, SB_VERT, top, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void make_visible(HWND hwnd, int index) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s || index < 0) return;
    int rows = rows_shown(w, s);
    if (index < s->top)
        set_top(hwnd, index);
    else if (index >= s->top + rows)
        set_top(hwnd, index - rows + 1);
}

void select(HWND hwnd, int index, bool notify) {
    ListState* s = lstate(hwnd);
    Window* w = win(hwnd);
    if (!s || !w) return;
    if (index < -1 || index >= static_cast<int>(s->items.size())) index = -1;
    if (index != s->sel) {
        s->sel = index;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    make_visible(hwnd, index);
    if (notify && (w->style & LBS_NOTIFY)) notify_parent(hwnd, LBN_SELCHANGE);
}

bool less_nocase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

int insert(HWND hwnd, int index, const char* text, bool sorted) {
    ListState* s = lstate(hwnd);
    Window* w = win(hwnd);
    if (!s || !w) return LB_ERR;
    std::string t = text ? text : "";
    int n = static_cast<int>(s->items.size());
    if (sorted && (w->style & LBS_SORT)) {
        auto it = std::upper_bound(s->items.begin(), s->items.end(), t, less_nocase);
        index = static_cast<int>(it - s->items.begin());
    } else if (index < 0 || index > n) {
        if (index > n) return LB_ERR;
        index = n;
    }
    s->items.insert(s->items.begin() + index, t);
    if (s->sel >= index) ++s->sel;
    update_scroll(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

int find_prefix(const ListState* s, int after, const char* text, bool exact) {
    int n = static_cast<int>(s->items.size());
    if (!text || n == 0) return LB_ERR;
    size_t len = strlen(text);
    for (int k = 1; k <= n; ++k) {
        int i = ((after < 0 ? -1 : after) + k) % n;
        const std::string& item = s->items[static_cast<size_t>(i)];
        bool match = exact ? item == text : strncasecmp(item.c_str(), text, len) == 0;
        if (match) return i;
    }
    return LB_ERR;
}

int index_at(HWND hwnd, int y) {
    ListState* s = lstate(hwnd);
    if (!s || y < 0) return -1;
    int i = s->top + y / std::max(1, item_height(s));
    return i < static_cast<int>(s->items.size()) ? i : -1;
}

void vscroll(HWND hwnd, int code, int pos) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s) return;
    int page = std::max(1, rows_shown(w, s) - 1);
    switch (code) {
        case SB_LINEUP:
            set_top(hwnd, s->top - 1);
            break;
        case SB_LINEDOWN:
            set_top(hwnd, s->top + 1);
            break;
        case SB_PAGEUP:
            set_top(hwnd, s->top - page);
            break;
        case SB_PAGEDOWN:
            set_top(hwnd, s->top + page);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            set_top(hwnd, pos);
            break;
        case SB_TOP:
            set_top(hwnd, 0);
            break;
        case SB_BOTTOM:
            set_top(hwnd, max_top(w, s));
            break;
        default:
            break;
    }
}

void key_down(HWND hwnd, WPARAM vk) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    if (!w || !s || s->items.empty()) return;
    int n = static_cast<int>(s->items.size()), page = std::max(1, rows_shown(w, s) - 1);
    int to = s->sel;
    switch (vk) {
        case VK_UP:
            to = s->sel < 0 ? 0 : s->sel - 1;
            break;
        case VK_DOWN:
            to = s->sel + 1;
            break;
        case VK_PRIOR:
            to = s->sel - page;
            break;
        case VK_NEXT:
            to = s->sel < 0 ? page : s->sel + page;
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = n - 1;
            break;
        default:
            return;
    }
    to = std::clamp(to, 0, n - 1);
    if (to != s->sel) select(hwnd, to, true);
}

void paint_list(HWND hwnd) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && w && s) {
        RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        fill_rect(dc, r, sys_color(COLOR_WINDOW));
        int h = item_height(s);
        bool enabled = IsWindowEnabled(hwnd), focused = GetFocus() == hwnd;
        for (int i = s->top, y = 0; i < static_cast<int>(s->items.size()) && y < r.bottom; ++i, y += h) {
            RECT row{0, y, r.right, y + h};
            bool selected = i == s->sel;
            if (selected) fill_rect(dc, row, sys_color(COLOR_HIGHLIGHT));
            COLORREF c = !enabled   ? sys_color(COLOR_GRAYTEXT)
                         : selected ? sys_color(COLOR_HIGHLIGHTTEXT)
                                    : sys_color(COLOR_WINDOWTEXT);
            RECT t = row;
            t.left += 2;
            draw_text_with(dc, s->font, s->items[static_cast<size_t>(i)], t,
                           DT_LEFT | DT_SINGLELINE | DT_NOPREFIX, c);
            if (selected && focused) draw_focus_rect(dc, row);
        }
    }
    EndPaint(hwnd, &ps);
}

// A person's click on the item, for the automation: the focus, the selection and its
// notification; a double click then sends LBN_DBLCLK.
LRESULT automation_pick(HWND hwnd, const char* text, bool twice) {
    ListState* s = lstate(hwnd);
    Window* w = win(hwnd);
    if (!s || !w || !text) return 0;
    int i = find_prefix(s, -1, text, true);
    if (i < 0) return 0;
    SetFocus(hwnd);
    if (!win(hwnd)) return 1;
    select(hwnd, i, true);
    if (twice && win(hwnd) && (w->style & LBS_NOTIFY)) notify_parent(hwnd, LBN_DBLCLK);
    return 1;
}

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    ListState* s = lstate(hwnd);
    switch (message) {
        case WM_NCCREATE:
            if (ListState* made = attach_state<ListState>(hwnd))
                made->scrolls = (reinterpret_cast<CREATESTRUCT*>(lparam)->style & WS_VSCROLL) != 0;
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_CREATE:
            if (s && s->scrolls) SetScrollRange(hwnd, SB_VERT, 0, 0, FALSE);
            return 0;
        case WM_NCDESTROY:
            detach_state<ListState>(hwnd);
            return 0;
        case WM_SETFONT:
            if (s) s->font = static_cast<HFONT>(wparam);
            fit_whole_rows(hwnd);
            update_scroll(hwnd);
            if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return s ? s->font : 0;
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SIZE:
            update_scroll(hwnd);
            return 0;
        case WM_PAINT:
            paint_list(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (message == WM_SETFOCUS) note_control_focus(hwnd);
            InvalidateRect(hwnd, nullptr, FALSE);
            if (w && (w->style & LBS_NOTIFY))
                notify_parent(hwnd, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_VSCROLL:
            vscroll(hwnd, static_cast<int>(wparam), static_cast<short>(LOWORD(lparam)));
            return 0;
        case WM_KEYDOWN:
            key_down(hwnd, wparam);
            return 0;
        case WM_CHAR:
            if (s && isgraph(static_cast<int>(static_cast<unsigned char>(wparam)))) {
                char prefix[2] = {static_cast<char>(wparam), 0};
                int i = find_prefix(s, s->sel, prefix, false);
                if (i >= 0 && i != s->sel) select(hwnd, i, true);
            }
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(hwnd);
            if (!win(hwnd)) return 0;
            int i = index_at(hwnd, static_cast<short>(HIWORD(lparam)));
            if (i >= 0) select(hwnd, i, true);
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (GetCapture() == hwnd && s) {
                int i = index_at(hwnd, static_cast<short>(HIWORD(lparam)));
                if (i >= 0 && i != s->sel) select(hwnd, i, true);
            }
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == hwnd) ReleaseCapture();
            return 0;
        case WM_LBUTTONDBLCLK:
            if (w && index_at(hwnd, static_cast<short>(HIWORD(lparam))) >= 0 && (w->style & LBS_NOTIFY))
                notify_parent(hwnd, LBN_DBLCLK);
            return 0;
        case LB_ADDSTRING:
            return insert(hwnd, -1, reinterpret_cast<const char*>(lparam), true);
        case LB_INSERTSTRING:
            return insert(hwnd, static_cast<int>(static_cast<short>(wparam)), reinterpret_cast<const char*>(lparam), false);
        case LB_DELETESTRING: {
            int i = static_cast<int>(static_cast<short>(wparam));
            if (!s || i < 0 || i >= static_cast<int>(s->items.size())) return LB_ERR;
            s->items.erase(s->items.begin() + i);
            if (s->sel == i)
                s->sel = -1;
            else if (s->sel > i)
                --s->sel;
            update_scroll(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return static_cast<LRESULT>(s->items.size());
        }
        case LB_RESETCONTENT:
            if (s) {
                s->items.clear();
                s->sel = -1;
                s->top = 0;
                update_scroll(hwnd);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case LB_SETCURSEL: {
            int i = static_cast<int>(static_cast<short>(wparam));
            if (!s) return LB_ERR;
            if (i < 0 || i >= static_cast<int>(s->items.size())) {
                select(hwnd, -1, false);
                return LB_ERR;
            }
            select(hwnd, i, false);
            return i;
        }
        case LB_GETCURSEL:
            return s ? s->sel : LB_ERR;
        case LB_GETTEXT:
        case LB_GETTEXTLEN: {
            int i = static_cast<int>(static_cast<short>(wparam));
            if (!s || i < 0 || i >= static_cast<int>(s->items.size())) return LB_ERR;
            const std::string& t = s->items[static_cast<size_t>(i)];
            if (message == LB_GETTEXT && lparam) memcpy(reinterpret_cast<char*>(lparam), t.c_str(), t.size() + 1);
            return static_cast<LRESULT>(t.size());
        }
        case LB_GETCOUNT:
            return s ? static_cast<LRESULT>(s->items.size()) : 0;
        case LB_FINDSTRING:
            return s ? find_prefix(s, static_cast<int>(static_cast<short>(wparam)), reinterpret_cast<const char*>(lparam), false) : LB_ERR;
        case LB_SELECTSTRING: {
            int i = s ? find_prefix(s, static_cast<int>(static_cast<short>(wparam)), reinterpret_cast<const char*>(lparam), false) : LB_ERR;
            if (i >= 0) select(hwnd, i, false);
            return i;
        }
        case LB_GETTOPINDEX:
            return s ? s->top : 0;
        case LB_SETTOPINDEX:
            if (!s || static_cast<int>(static_cast<short>(wparam)) < 0 || static_cast<int>(static_cast<short>(wparam)) >= static_cast<int>(s->items.size()))
                return LB_ERR;
            set_top(hwnd, static_cast<int>(static_cast<short>(wparam)));
            return 0;
        case ZIVO_AM_SELECT:
            return automation_pick(hwnd, reinterpret_cast<const char*>(lparam), false);
        case ZIVO_AM_DBLCLICK:
            return automation_pick(hwnd, reinterpret_cast<const char*>(lparam), true);
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void register_listbox_class() {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = listbox_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "LISTBOX";
    register_layer_class(&wc);
}

}  // namespace zivo
