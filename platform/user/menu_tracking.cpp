// Menu mode: the modal loop that runs while the menu bar or the system menu is in use, by mouse
// (a press on the bar or on the system-menu box) or by keys (Alt alone or F10 selects the first
// item; Alt with a mnemonic opens that popup; Alt+Space opens the system menu; arrows move, the
// system-menu box coming before the bar's first item, Enter or a mnemonic chooses, Escape backs
// out). Popups are real windows in front of everything, of a CS_SAVEBITS class, so what they
// cover is put back when they close. The chosen item reaches the window as a posted WM_COMMAND
// with the item number in wParam and 0 in lParam, an item of the system menu as a posted
// WM_SYSCOMMAND with its SC_ code.
#include <algorithm>
#include <cctype>

#include "user_internal.h"

namespace zivo {

namespace {
constexpr int kCheckMargin = 18;
constexpr int kRightMargin = 18;
constexpr int kSeparatorHeight = 8;

struct Level {
    HMENU menu;
    HWND popup;
    int sel;
};

struct Track {
    bool active = false;
    HWND owner = 0;
    HMENU bar = 0;
    int bar_sel = -1;
    HMENU system = 0;        // the owner's system menu, made for this run (0: no system-menu box)
    bool on_system = false;  // the system-menu box is the selected place, not a bar item
    DWORD opened_at = 0;     // time of the press on the box that opened the system menu
    std::vector<Level> levels;
    bool done = false;
    bool chosen = false;
    bool system_command = false;  // the chosen item is one of the system menu
    UINT command = 0;
} g_track;

WORD g_popup_class = 0;

bool choosable(const MenuItem& it) {
    return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

int item_height(const MenuItem& it) {
    return (it.flags & MF_SEPARATOR) ? kSeparatorHeight : text_height() + 4;
}

std::string label_part(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? text : text.substr(0, tab);
}
std::string accel_part(const std::string& text) {
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Lays out a popup's items in its client coordinates; returns the client size.
POINT layout_popup(Menu* m) {
    int label = 0, accel = 0;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        label = std::max(label, text_width(label_part(it.text)));
        std::string a = accel_part(it.text);
        if (!a.empty()) accel = std::max(accel, text_width(a) + 12);
    }
    int width = kCheckMargin + label + accel + kRightMargin;
    m->item_rects.clear();
    int y = 0;
    for (const MenuItem& it : m->items) {
        int h = item_height(it);
        m->item_rects.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    return POINT{width, y};
}

void draw_check(HDC dc, const RECT& r, COLORREF colour) {
    int x = r.left + 5, y = (r.top + r.bottom) / 2;
    for (int i = 0; i < 3; ++i) fill_rect(dc, RECT{x + i, y + i - 1, x + i + 1, y + i + 2}, colour);
    for (int i = 0; i < 6; ++i)
        fill_rect(dc, RECT{x + 3 + i, y + 1 - i, x + 4 + i, y + 4 - i}, colour);
}

void paint_popup(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Window* w = win(hwnd);
    Level* level = nullptr;
    for (Level& l : g_track.levels)
        if (l.popup == hwnd) level = &l;
    Menu* m = level ? menu_of(level->menu) : nullptr;
    if (dc && m) {
        RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
        fill_rect(dc, all, sys_color(COLOR_MENU));
        layout_popup(m);
        for (size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& it = m->items[i];
            RECT r = m->item_rects[i];
            if (it.flags & MF_SEPARATOR) {
                int y = (r.top + r.bottom) / 2;
                fill_rect(dc, RECT{r.left, y, r.right, y + 1}, sys_color(COLOR_MENUTEXT));
                continue;
            }
            bool sel = static_cast<int>(i) == level->sel;
            if (sel) fill_rect(dc, r, sys_color(COLOR_HIGHLIGHT));
            COLORREF colour = (it.flags & MF_GRAYED) ? sys_color(COLOR_GRAYTEXT)
                              : sel                  ? sys_color(COLOR_HIGHLIGHTTEXT)
                                                     : sys_color(COLOR_MENUTEXT);
            if (it.flags & MF_CHECKED) draw_check(dc, r, colour);
            RECT tr{r.left + kCheckMargin, r.top, r.right - kRightMargin, r.bottom};
            draw_text_in(dc, label_part(it.text), tr, DT_LEFT | DT_VCENTER | DT_SINGLELINE, colour);
            std::string a = accel_part(it.text);
            if (!a.empty())
                draw_text_in(dc, a, tr, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                             colour);
            if (it.flags & MF_POPUP) {
                int cx = r.right - 10, cy = (r.top + r.bottom) / 2;
                for (int k = 0; k < 4; ++k)
                    fill_rect(dc, RECT{cx + k, cy - 3 + k, cx + k + 1, cy + 4 - k}, colour);
            }
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT popup_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_PAINT:
            paint_popup(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

bool has_system_box(const Window* w) {
    return w && (w->style & WS_SYSMENU) && has_caption(w->style);
}

// The system menu as the window's state allows: Restore for a minimised or maximised window,
// Move unless maximised, Size for a sizable window in its normal state, Minimize and Maximize
// when the caption has their buttons and the window is not in that state already, Close always.
HMENU build_system_menu(const Window* w) {
    HMENU m = CreatePopupMenu();
    if (!m) return 0;
    bool min = (w->style & WS_MINIMIZE) != 0, max = (w->style & WS_MAXIMIZE) != 0;
    auto item = [&](UINT id, const char* text, bool enabled) {
        AppendMenu(m, MF_STRING | (enabled ? MF_ENABLED : MF_GRAYED), id, text);
    };
    item(SC_RESTORE, "&Restore", min || max);
    item(SC_MOVE, "&Move", !max);
    item(SC_SIZE, "&Size", (w->style & WS_THICKFRAME) && !min && !max);
    item(SC_MINIMIZE, "Mi&nimize", (w->style & WS_MINIMIZEBOX) && !min);
    item(SC_MAXIMIZE, "Ma&ximize", (w->style & WS_MAXIMIZEBOX) && !max);
    AppendMenu(m, MF_SEPARATOR, 0, nullptr);
    item(SC_CLOSE, "&Close\tAlt+F4", true);
    return m;
}

// The owner's system-menu box on the screen (empty without one).
RECT system_box_on_screen() {
    Window* w = win(g_track.owner);
    if (!w || !g_track.system) return RECT{0, 0, 0, 0};
    POINT o = window_origin_on_screen(w);
    return rect_offset(frame_layout(w).system_box, o.x, o.y);
}

void redraw_bar() {
    Window* w = win(g_track.owner);
    if (w && really_visible(w)) paint_frame(w);
}

void close_levels_from(size_t first) {
    while (g_track.levels.size() > first) {
        HWND p = g_track.levels.back().popup;
        g_track.levels.pop_back();
        DestroyWindow(p);
    }
}

void refresh_popup(const Level& l) {
    InvalidateRect(l.popup, nullptr, FALSE);
    UpdateWindow(l.popup);
}

int first_selectable(Menu* m, int from, int step) {
    int n = static_cast<int>(m->items.size());
    for (int k = 0; k < n; ++k) {
        int i = ((from + step * k) % n + n) % n;
        if (!(m->items[static_cast<size_t>(i)].flags & MF_SEPARATOR)) return i;
    }
    return -1;
}

// Opens `popup` as a new level with its top-left at the screen point.
void open_level(HMENU popup, POINT at, int index_in_parent, bool select_first) {
    Menu* m = menu_of(popup);
    if (!m) return;
    // The high word says whether the popup is the system menu, as in Windows.
    send(g_track.owner, WM_INITMENUPOPUP, popup,
         MAKELPARAM(index_in_parent, popup == g_track.system ? 1 : 0));
    POINT size = layout_popup(m);
    int b = GetSystemMetrics(SM_CXBORDER);
    int width = size.x + 2 * b, height = size.y + 2 * b;
    RECT screen = desktop()->rect;
    if (at.x + width > screen.right) at.x = std::max(0, screen.right - width);
    if (at.y + height > screen.bottom) at.y = std::max(0, screen.bottom - height);
    HWND hwnd = CreateWindowEx(WS_EX_TOPMOST, MAKEINTRESOURCE(g_popup_class), "",
                               WS_POPUP | WS_BORDER, at.x, at.y, width, height, 0, 0, 0, nullptr);
    if (!hwnd) return;
    g_track.levels.push_back(Level{popup, hwnd, select_first ? first_selectable(m, 0, 1) : -1});
    ShowWindow(hwnd, SW_SHOWNA);
    UpdateWindow(hwnd);
}

void select_bar(int index, bool open, bool select_first) {
    close_levels_from(0);
    g_track.bar_sel = index;
    g_track.on_system = false;
    redraw_bar();
    Menu* bar = menu_of(g_track.bar);
    if (!open || !bar || index < 0 || static_cast<size_t>(index) >= bar->items.size()) return;
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    if (!(it.flags & MF_POPUP) || (it.flags & (MF_GRAYED | MF_DISABLED))) return;
    RECT r;
    if (!menu_bar_item_screen_rect(g_track.owner, index, &r)) return;
    open_level(it.popup, POINT{r.left, r.bottom}, index, select_first);
}

// Selects the system-menu box and, with `open`, opens the system menu under it.
void select_system(bool open, bool select_first) {
    close_levels_from(0);
    g_track.bar_sel = -1;
    g_track.on_system = true;
    redraw_bar();
    RECT box = system_box_on_screen();
    if (!open || rect_empty(box)) return;
    // Under the box and the line below the caption.
    open_level(g_track.system, POINT{box.left, box.bottom + 1}, 0, select_first);
}

// Moves along the places of the bar in keyboard order: the system-menu box (when the window has
// one), then the bar's items, wrapping.
void move_along_bar(int step, bool open) {
    Menu* bar = menu_of(g_track.bar);
    int items = bar ? static_cast<int>(bar->items.size()) : 0;
    int first = g_track.system ? 1 : 0;
    int places = items + first;
    if (places == 0) return;
    int at = g_track.on_system ? 0 : std::max(g_track.bar_sel, 0) + first;
    int to = ((at + step) % places + places) % places;
    if (to == at && (!g_track.levels.empty() || !open)) return;
    if (first && to == 0)
        select_system(open, true);
    else
        select_bar(to - first, open, true);
}

void finish(UINT command) {
    g_track.done = true;
    g_track.chosen = true;
    g_track.command = command;
    g_track.system_command =
        g_track.system && !g_track.levels.empty() && g_track.levels[0].menu == g_track.system;
}

// Chooses item i of level li (or of the bar when li is -1).
void choose(int li, int i, bool select_first) {
    if (li < 0) {
        Menu* bar = menu_of(g_track.bar);
        if (!bar || i < 0 || static_cast<size_t>(i) >= bar->items.size()) return;
        const MenuItem& it = bar->items[static_cast<size_t>(i)];
        if (it.flags & MF_POPUP) {
            select_bar(i, true, select_first);
        } else if (choosable(it)) {
            finish(it.id);
        } else {
            MessageBeep(0);
        }
        return;
    }
    Level& l = g_track.levels[static_cast<size_t>(li)];
    Menu* m = menu_of(l.menu);
    if (!m || i < 0 || static_cast<size_t>(i) >= m->items.size()) return;
    const MenuItem& it = m->items[static_cast<size_t>(i)];
    if (!choosable(it)) {
        MessageBeep(0);
        return;
    }
    if (it.flags & MF_POPUP) {
        close_levels_from(static_cast<size_t>(li) + 1);
        l.sel = i;
        refresh_popup(l);
        RECT r;
        if (menu_item_screen_rect(g_track.owner, l.menu, i, &r))
            open_level(it.popup, POINT{r.right, r.top}, i, select_first);
        return;
    }
    finish(it.id);
}

constexpr int kSystemBoxLevel = -2;  // locate(): the point is on the system-menu box

// Where a screen point lies: (level, item) with level -1 for the bar and kSystemBoxLevel for the
// system-menu box; item -1 when over a popup but no item; false when outside the bar, the box
// and every popup.
bool locate(POINT pt, int* level, int* item) {
    for (int li = static_cast<int>(g_track.levels.size()) - 1; li >= 0; --li) {
        Level& l = g_track.levels[static_cast<size_t>(li)];
        Window* pw = win(l.popup);
        if (!pw || !rect_contains(window_rect_on_screen(pw), pt.x, pt.y)) continue;
        *level = li;
        *item = -1;
        Menu* m = menu_of(l.menu);
        POINT o = client_origin_on_screen(pw);
        for (size_t i = 0; m && i < m->item_rects.size(); ++i)
            if (rect_contains(m->item_rects[i], pt.x - o.x, pt.y - o.y))
                *item = static_cast<int>(i);
        return true;
    }
    if (rect_contains(system_box_on_screen(), pt.x, pt.y)) {
        *level = kSystemBoxLevel;
        *item = -1;
        return true;
    }
    Menu* bar = menu_of(g_track.bar);
    for (size_t i = 0; bar && i < bar->items.size(); ++i) {
        RECT r;
        if (menu_bar_item_screen_rect(g_track.owner, static_cast<int>(i), &r) &&
            rect_contains(r, pt.x, pt.y) && !(bar->items[i].flags & MF_SEPARATOR)) {
            *level = -1;
            *item = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

void on_mouse(const MSG& m) {
    int level = 0, item = -1;
    bool over = locate(m.pt, &level, &item);
    switch (m.message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            if (!over) {
                g_track.done = true;  // a press outside closes the menu
            } else if (level == kSystemBoxLevel) {
                // A quick second press on the box that opened the system menu closes the window;
                // a later one closes the menu.
                bool open = g_track.on_system && !g_track.levels.empty();
                if (open && m.message != WM_RBUTTONDOWN &&
                    m.time - g_track.opened_at <= kDoubleClickMs) {
                    close_levels_from(0);
                    finish(SC_CLOSE);
                    g_track.system_command = true;
                } else if (open) {
                    g_track.done = true;
                } else {
                    select_system(true, false);
                    g_track.opened_at = m.time;
                }
            } else if (level < 0) {
                if (item == g_track.bar_sel && !g_track.levels.empty())
                    close_levels_from(0);
                else
                    select_bar(item, true, false);
            } else if (item >= 0) {
                Level& l = g_track.levels[static_cast<size_t>(level)];
                close_levels_from(static_cast<size_t>(level) + 1);
                l.sel = item;
                refresh_popup(l);
                Menu* menu = menu_of(l.menu);
                if (menu && (menu->items[static_cast<size_t>(item)].flags & MF_POPUP))
                    choose(level, item, false);
            }
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
            if (over && level >= 0 && item >= 0) {
                Menu* menu = menu_of(g_track.levels[static_cast<size_t>(level)].menu);
                if (menu && !(menu->items[static_cast<size_t>(item)].flags & MF_POPUP))
                    choose(level, item, false);
            } else if (over && level < 0 && item == g_track.bar_sel) {
                // A command on the bar itself is chosen when the button is released over it.
                Menu* bar = menu_of(g_track.bar);
                if (bar && !(bar->items[static_cast<size_t>(item)].flags & MF_POPUP))
                    choose(-1, item, false);
            }
            break;
        case WM_MOUSEMOVE:
            if (!over) break;
            if (level == kSystemBoxLevel) {
                if (!g_track.on_system && !g_track.levels.empty()) select_system(true, false);
            } else if (level < 0) {
                if (item != g_track.bar_sel && !g_track.levels.empty())
                    select_bar(item, true, false);
            } else if (item >= 0 && g_track.levels[static_cast<size_t>(level)].sel != item) {
                Level& l = g_track.levels[static_cast<size_t>(level)];
                l.sel = item;
                refresh_popup(l);
            }
            break;
        default:
            break;
    }
}

void on_key(UINT vk) {
    Menu* bar = menu_of(g_track.bar);
    if ((!bar || bar->items.empty()) && !g_track.system) {
        g_track.done = true;
        return;
    }
    bool open = !g_track.levels.empty();
    switch (vk) {
        case VK_MENU:
        case VK_F10:
            g_track.done = true;
            break;
        case VK_ESCAPE:
            if (g_track.levels.size() > 0) {
                close_levels_from(g_track.levels.size() - 1);
                if (g_track.levels.empty()) redraw_bar();
            } else {
                g_track.done = true;
            }
            break;
        case VK_LEFT:
            if (g_track.levels.size() > 1) {
                close_levels_from(g_track.levels.size() - 1);
            } else {
                move_along_bar(-1, open);
            }
            break;
        case VK_RIGHT: {
            if (open) {
                Level& l = g_track.levels.back();
                Menu* m = menu_of(l.menu);
                if (m && l.sel >= 0 && (m->items[static_cast<size_t>(l.sel)].flags & MF_POPUP)) {
                    choose(static_cast<int>(g_track.levels.size()) - 1, l.sel, true);
                    break;
                }
            }
            move_along_bar(+1, open);
            break;
        }
        case VK_UP:
        case VK_DOWN: {
            int step = vk == VK_DOWN ? 1 : -1;
            if (!open) {
                if (g_track.on_system)
                    select_system(true, true);
                else
                    select_bar(g_track.bar_sel < 0 ? 0 : g_track.bar_sel, true, true);
                if (step < 0 && !g_track.levels.empty()) {
                    Level& l = g_track.levels.back();
                    Menu* m = menu_of(l.menu);
                    l.sel = first_selectable(m, static_cast<int>(m->items.size()) - 1, -1);
                    refresh_popup(l);
                }
                break;
            }
            Level& l = g_track.levels.back();
            Menu* m = menu_of(l.menu);
            if (!m || m->items.empty()) break;
            int from =
                l.sel < 0 ? (step > 0 ? 0 : static_cast<int>(m->items.size()) - 1) : l.sel + step;
            l.sel = first_selectable(m, from, step);
            refresh_popup(l);
            break;
        }
        case VK_RETURN:
            if (!open && g_track.on_system) {
                select_system(true, true);
            } else if (!open) {
                choose(-1, g_track.bar_sel < 0 ? 0 : g_track.bar_sel, true);
            } else {
                Level& l = g_track.levels.back();
                if (l.sel >= 0) choose(static_cast<int>(g_track.levels.size()) - 1, l.sel, true);
            }
            break;
        default:
            break;
    }
}

void on_char(unsigned char ch) {
    char want = static_cast<char>(tolower(ch));
    // Space (Alt+Space, or Space once the bar is selected) opens the system menu.
    if (ch == ' ' && g_track.system) {
        select_system(true, true);
        return;
    }
    if (g_track.levels.empty()) {
        Menu* bar = menu_of(g_track.bar);
        for (size_t i = 0; bar && i < bar->items.size(); ++i)
            if (mnemonic_of(bar->items[i].text) == want) {
                choose(-1, static_cast<int>(i), true);
                return;
            }
        MessageBeep(0);
        return;
    }
    int li = static_cast<int>(g_track.levels.size()) - 1;
    Menu* m = menu_of(g_track.levels.back().menu);
    for (size_t i = 0; m && i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_SEPARATOR) && mnemonic_of(m->items[i].text) == want) {
            g_track.levels.back().sel = static_cast<int>(i);
            refresh_popup(g_track.levels.back());
            choose(li, static_cast<int>(i), true);
            return;
        }
    MessageBeep(0);
}

void register_popup_class() {
    if (g_popup_class) return;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.lpszClassName = "#32768";
    g_popup_class = register_layer_class(&wc);
}

}  // namespace

int menu_bar_selection(HWND owner) {
    return (g_track.active && g_track.owner == owner) ? g_track.bar_sel : -1;
}

MenuTrackInfo menu_track_info() {
    MenuTrackInfo info;
    info.active = g_track.active;
    info.owner = g_track.owner;
    for (const Level& l : g_track.levels) info.open_popups.push_back(l.menu);
    return info;
}

bool menu_item_screen_rect(HWND owner, HMENU menu, int index, RECT* rect) {
    if (!g_track.active || g_track.owner != owner) return false;
    for (const Level& l : g_track.levels) {
        if (l.menu != menu) continue;
        Menu* m = menu_of(menu);
        Window* pw = win(l.popup);
        if (!m || !pw) return false;
        layout_popup(m);
        if (index < 0 || static_cast<size_t>(index) >= m->item_rects.size()) return false;
        POINT o = client_origin_on_screen(pw);
        *rect = rect_offset(m->item_rects[static_cast<size_t>(index)], o.x, o.y);
        return true;
    }
    return false;
}

namespace {

// Starts menu mode on the window: its bar (when it has one) and its system menu (when it has a
// system-menu box). WM_INITMENU names the system menu when menu mode starts there (on_system),
// else the bar.
void begin_tracking(Window* w, bool on_system) {
    register_popup_class();
    g_track = Track{};
    g_track.active = true;
    g_track.owner = w->handle;
    if (w->menu && !(w->style & WS_CHILD) && menu_of(w->menu)) g_track.bar = w->menu;
    if (has_system_box(w)) g_track.system = build_system_menu(w);
    send(w->handle, WM_INITMENU, on_system ? g_track.system : g_track.bar, 0);
}

// The loop of menu mode, until an item is chosen or the menu is left; then the popups close,
// the bar is drawn again and the chosen item is posted.
void run_tracking() {
    HWND owner = g_track.owner;
    // Menu mode ends when its window loses the activation (the desktop gave the focus to
    // another program's window), as a press outside the menu ends it.
    Window* owner_top = top_level_of(win(owner));
    HWND owner_top_handle = owner_top ? owner_top->handle : 0;
    bool began_active = owner_top_handle && GetActiveWindow() == owner_top_handle;
    ++g_nesting;
    SetCapture(owner);
    while (!g_track.done) {
        if (!win(owner)) break;
        if (began_active && GetActiveWindow() != owner_top_handle) break;
        if (GetCapture() != owner) SetCapture(owner);
        MSG m;
        if (!fetch_message(&m, 0, 0, 0, true, true)) continue;
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            on_mouse(m);
        } else if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            TranslateMessage(&m);
            on_key(static_cast<UINT>(m.wParam));
        } else if (m.message == WM_CHAR || m.message == WM_SYSCHAR) {
            on_char(static_cast<unsigned char>(m.wParam));
        } else if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP) {
            // nothing: keys act when pressed
        } else {
            DispatchMessage(&m);
        }
    }
    --g_nesting;
    close_levels_from(0);
    g_track.bar_sel = -1;
    g_track.on_system = false;
    bool chosen = g_track.chosen;
    UINT command = g_track.command;
    UINT message = g_track.system_command ? WM_SYSCOMMAND : WM_COMMAND;
    if (g_track.system) DestroyMenu(g_track.system);
    g_track.system = 0;
    g_track.active = false;
    if (GetCapture() == owner) ReleaseCapture();
    if (win(owner)) {
        redraw_bar();
        send(owner, WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
        if (chosen) PostMessage(owner, message, command, 0);
    }
    g_track.owner = 0;
}

}  // namespace

void track_menu(Window* w, bool by_mouse, POINT pt, char key) {
    if (g_track.active || !w || !w->menu || !menu_of(w->menu)) return;
    begin_tracking(w, false);
    if (by_mouse) {
        int level = 0, item = -1;
        if (locate(pt, &level, &item) && level == -1)
            select_bar(item, true, false);
        else
            g_track.done = true;
    } else if (key) {
        on_char(static_cast<unsigned char>(key));
        if (g_track.levels.empty() && !g_track.chosen) g_track.done = true;
    } else {
        select_bar(0, false, false);
    }
    run_tracking();
}

void track_system_menu(Window* w, bool by_mouse) {
    if (g_track.active || !has_system_box(w)) return;
    begin_tracking(w, true);
    if (!g_track.system) {
        g_track.active = false;
        return;
    }
    g_track.opened_at = by_mouse ? static_cast<DWORD>(GetMessageTime()) : 0;
    select_system(true, !by_mouse);
    if (g_track.levels.empty()) g_track.done = true;
    run_tracking();
}

bool system_box_selected(HWND owner) {
    return g_track.active && g_track.owner == owner && g_track.on_system;
}

}  // namespace zivo
