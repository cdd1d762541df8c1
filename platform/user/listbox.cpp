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

struct ListState : ControlState {
    std::vector<std::string> items;
    int sel = -1;
    int top = 0;
    bool scrolls = false;  // made with WS_VSCROLL: the bar shows while there is more than fits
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
        for (int i = s->top, y = 0; i < static_cast<int>(s->items.size()) && y < r.bottom;
             ++i, y += h) {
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

// WM_NCCREATE: the record, which remembers whether the list was made with its own bar.
LRESULT create_list(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    if (ListState* made = attach_state<ListState>(hwnd))
        made->scrolls = (reinterpret_cast<CREATESTRUCT*>(lparam)->style & WS_VSCROLL) != 0;
    return DefWindowProc(hwnd, WM_NCCREATE, wparam, lparam);
}

// WM_CREATE: a list with its own bar starts with the empty range (the bar hidden).
LRESULT list_created(HWND hwnd) {
    ListState* s = lstate(hwnd);
    if (s && s->scrolls) SetScrollRange(hwnd, SB_VERT, 0, 0, FALSE);
    return 0;
}

// WM_SETFONT: the rows take the font's height; the list is cut to whole rows.
LRESULT set_font(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    if (ListState* s = lstate(hwnd)) s->font = static_cast<HFONT>(wparam);
    fit_whole_rows(hwnd);
    update_scroll(hwnd);
    if (lparam) InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// WM_SETFOCUS, WM_KILLFOCUS: the focus rectangle shows or goes; with LBS_NOTIFY the parent hears
// of it.
LRESULT focus_changed(HWND hwnd, bool taken) {
    Window* w = win(hwnd);
    if (taken) note_control_focus(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (w && (w->style & LBS_NOTIFY)) notify_parent(hwnd, taken ? LBN_SETFOCUS : LBN_KILLFOCUS);
    return 0;
}

// WM_CHAR: a letter selects the next item that starts with it.
LRESULT character(HWND hwnd, WPARAM ch) {
    ListState* s = lstate(hwnd);
    if (s && isgraph(static_cast<int>(static_cast<unsigned char>(ch)))) {
        char prefix[2] = {static_cast<char>(ch), 0};
        int i = find_prefix(s, s->sel, prefix, false);
        if (i >= 0 && i != s->sel) select(hwnd, i, true);
    }
    return 0;
}

// WM_LBUTTONDOWN: the focus, the item under the mouse selected, and the mouse kept while the
// button is down.
LRESULT mouse_press(HWND hwnd, LPARAM lparam) {
    SetFocus(hwnd);
    if (!win(hwnd)) return 0;
    int i = index_at(hwnd, static_cast<short>(HIWORD(lparam)));
    if (i >= 0) select(hwnd, i, true);
    SetCapture(hwnd);
    return 0;
}

// WM_MOUSEMOVE: while the button is down, the item under the mouse is selected.
LRESULT mouse_move(HWND hwnd, LPARAM lparam) {
    ListState* s = lstate(hwnd);
    if (GetCapture() == hwnd && s) {
        int i = index_at(hwnd, static_cast<short>(HIWORD(lparam)));
        if (i >= 0 && i != s->sel) select(hwnd, i, true);
    }
    return 0;
}

// WM_LBUTTONUP: the mouse is let go.
LRESULT mouse_release(HWND hwnd) {
    if (GetCapture() == hwnd) ReleaseCapture();
    return 0;
}

// WM_LBUTTONDBLCLK: on an item, LBN_DBLCLK to the parent (with LBS_NOTIFY).
LRESULT double_click(HWND hwnd, LPARAM lparam) {
    Window* w = win(hwnd);
    if (w && index_at(hwnd, static_cast<short>(HIWORD(lparam))) >= 0 && (w->style & LBS_NOTIFY))
        notify_parent(hwnd, LBN_DBLCLK);
    return 0;
}

// LB_DELETESTRING: removes item `index`; returns how many are left, or LB_ERR.
LRESULT delete_item(HWND hwnd, int index) {
    ListState* s = lstate(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
    s->items.erase(s->items.begin() + index);
    if (s->sel == index)
        s->sel = -1;
    else if (s->sel > index)
        --s->sel;
    update_scroll(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return static_cast<LRESULT>(s->items.size());
}

// LB_RESETCONTENT: no items, no selection, the list at its top.
LRESULT clear_items(HWND hwnd) {
    if (ListState* s = lstate(hwnd)) {
        s->items.clear();
        s->sel = -1;
        s->top = 0;
        update_scroll(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return 0;
}

// LB_SETCURSEL: selects item `index` (none, and LB_ERR, for an index it does not have).
LRESULT set_selection(HWND hwnd, int index) {
    ListState* s = lstate(hwnd);
    if (!s) return LB_ERR;
    if (index < 0 || index >= static_cast<int>(s->items.size())) {
        select(hwnd, -1, false);
        return LB_ERR;
    }
    select(hwnd, index, false);
    return index;
}

// LB_GETTEXT, LB_GETTEXTLEN: the length of item `index`, its text copied to `buffer` (LB_GETTEXT
// with a buffer); LB_ERR for an index it does not have.
LRESULT item_text(HWND hwnd, int index, char* buffer) {
    ListState* s = lstate(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
    const std::string& t = s->items[static_cast<size_t>(index)];
    if (buffer) memcpy(buffer, t.c_str(), t.size() + 1);
    return static_cast<LRESULT>(t.size());
}

// LB_SELECTSTRING: selects the next item after `after` that starts with `text`; its index or
// LB_ERR.
LRESULT select_string(HWND hwnd, int after, const char* text) {
    ListState* s = lstate(hwnd);
    int i = s ? find_prefix(s, after, text, false) : LB_ERR;
    if (i >= 0) select(hwnd, i, false);
    return i;
}

// LB_SETTOPINDEX: item `index` at the top (as far as the list scrolls); LB_ERR for an index it
// does not have.
LRESULT set_top_index(HWND hwnd, int index) {
    ListState* s = lstate(hwnd);
    if (!s || index < 0 || index >= static_cast<int>(s->items.size())) return LB_ERR;
    set_top(hwnd, index);
    return 0;
}

// The item index a list-box message carries in wParam (a signed 16-bit number, -1 for none).
int index_param(WPARAM wparam) {
    return static_cast<short>(wparam);
}

LRESULT listbox_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ListState* s = lstate(hwnd);
    const char* text = reinterpret_cast<const char*>(lparam);
    switch (message) {
        case WM_NCCREATE:
            return create_list(hwnd, wparam, lparam);
        case WM_CREATE:
            return list_created(hwnd);
        case WM_SETFONT:
            return set_font(hwnd, wparam, lparam);
        case WM_GETDLGCODE:
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_SIZE:
            update_scroll(hwnd);
            return 0;
        case WM_PAINT:
            paint_list(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            return focus_changed(hwnd, message == WM_SETFOCUS);
        case WM_VSCROLL:
            vscroll(hwnd, static_cast<int>(wparam), static_cast<short>(LOWORD(lparam)));
            return 0;
        case WM_KEYDOWN:
            key_down(hwnd, wparam);
            return 0;
        case WM_CHAR:
            return character(hwnd, wparam);
        case WM_LBUTTONDOWN:
            return mouse_press(hwnd, lparam);
        case WM_MOUSEMOVE:
            return mouse_move(hwnd, lparam);
        case WM_LBUTTONUP:
            return mouse_release(hwnd);
        case WM_LBUTTONDBLCLK:
            return double_click(hwnd, lparam);
        case LB_ADDSTRING:
            return insert(hwnd, -1, text, true);
        case LB_INSERTSTRING:
            return insert(hwnd, index_param(wparam), text, false);
        case LB_DELETESTRING:
            return delete_item(hwnd, index_param(wparam));
        case LB_RESETCONTENT:
            return clear_items(hwnd);
        case LB_SETCURSEL:
            return set_selection(hwnd, index_param(wparam));
        case LB_GETCURSEL:
            return s ? s->sel : LB_ERR;
        case LB_GETTEXT:
            return item_text(hwnd, index_param(wparam), reinterpret_cast<char*>(lparam));
        case LB_GETTEXTLEN:
            return item_text(hwnd, index_param(wparam), nullptr);
        case LB_GETCOUNT:
            return s ? static_cast<LRESULT>(s->items.size()) : 0;
        case LB_FINDSTRING:
            return s ? find_prefix(s, index_param(wparam), text, false) : LB_ERR;
        case LB_SELECTSTRING:
            return select_string(hwnd, index_param(wparam), text);
        case LB_GETTOPINDEX:
            return s ? s->top : 0;
        case LB_SETTOPINDEX:
            return set_top_index(hwnd, index_param(wparam));
        case ZIVO_AM_SELECT:
            return automation_pick(hwnd, text, false);
        case ZIVO_AM_DBLCLICK:
            return automation_pick(hwnd, text, true);
        default:
            return control_default_proc(hwnd, message, wparam, lparam);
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
