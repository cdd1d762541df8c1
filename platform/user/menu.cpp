// Menus: menu objects and their API (LoadMenu, CheckMenuItem, EnableMenuItem, ...), the menu
// bar's layout and drawing. Menu resources are the text form documented in
// docs/platform-user.md, embedded at build time as RT_MENU resources and parsed by LoadMenu.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "user_internal.h"

namespace zivo {

namespace {
// Keeps menus in one table keyed by handle, and the API functions work by looking a handle up
// there and editing that menu's item list. A popup is a separate entry in the table, and its
// parent item stores only its handle, so searching and destroying follow these handles from menu
// to menu. Resource text goes through Parser, which builds the tree with the same CreatePopupMenu
// and AppendMenu calls. For the bar, item rectangles are computed anew before drawing or before a
// position is reported, so they follow the current items and frame.
constexpr HMENU kFirstMenu = 0x2000;
constexpr HMENU kLastMenu = 0x2FFF;
constexpr int kBarPad = 8;         // blank on each side of a bar item's text
constexpr size_t kMaxItems = 256;  // per menu
// The bar is depth 0, so popups may nest eight levels below it; this also bounds the parser's
// recursion.
constexpr int kMaxDepth = 8;

// The map owns the menus. Because each entry is held by unique_ptr, a Menu* from menu_of stays
// valid when the map grows, and dies only when its handle is erased.
std::unordered_map<HMENU, std::unique_ptr<Menu>>& menus() {
    static std::unordered_map<HMENU, std::unique_ptr<Menu>> t;
    return t;
}
HMENU g_next_menu = kFirstMenu;

HMENU new_menu(bool popup) {
    auto& t = menus();
    // Tries each of the 4096 handles from 0x2000 to 0x2FFF at most once, starting after the last
    // one tried. A destroyed menu's handle is therefore not given out again until the counter has
    // come round to it. When every handle is taken the result is 0.
    for (int tries = 0; tries <= kLastMenu - kFirstMenu; ++tries) {
        HMENU h = g_next_menu;
        g_next_menu = g_next_menu >= kLastMenu ? kFirstMenu : static_cast<HMENU>(g_next_menu + 1);
        if (t.count(h)) continue;
        auto m = std::make_unique<Menu>();
        m->handle = h;
        m->is_popup = popup;
        t.emplace(h, std::move(m));
        return h;
    }
    return 0;
}

// ---- The text form of menu resources ----------------------------------------------------------
struct Parser {
    // Next character to read. The text need not end in a zero byte, so reads are checked against
    // end first.
    const char* p;
    const char* end;
    int line = 1;
    std::string error;

    // Commas count as blanks, so they may separate fields freely. A comment is skipped up to its
    // newline but not past it, which leaves the newline to be counted for error messages.
    void skip_space() {
        while (p < end) {
            if (*p == '\n') {
                ++line;
                ++p;
            } else if (*p == ' ' || *p == '\t' || *p == '\r' || *p == ',') {
                ++p;
            } else if (*p == '#' || *p == ';' || (*p == '/' && p + 1 < end && p[1] == '/')) {
                while (p < end && *p != '\n') ++p;
            } else {
                break;
            }
        }
    }
    // Stops in front of the newline instead of consuming it. Calling skip_space here would run
    // into the next line and take its keyword for an option.
    bool at_line_end() {
        // Items end at the end of their line; options follow on the same line.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == ',')) ++p;
        return p >= end || *p == '\n' || *p == '#' || *p == ';';
    }
    // Leaves p on the first character that is not a letter, digit or underscore. An empty result
    // means no word starts here.
    bool word(std::string* out) {
        skip_space();
        out->clear();
        while (p < end && (isalnum(static_cast<unsigned char>(*p)) || *p == '_'))
            out->push_back(*p++);
        return !out->empty();
    }
    bool quoted(std::string* out) {
        skip_space();
        out->clear();
        if (p >= end || *p != '"') return false;
        ++p;
        while (p < end && *p != '"' && *p != '\n') {
            // A backslash followed by t gives a tab, which separates the label from the
            // accelerator text; before another character it gives that character, so a quote can
            // stand inside the text.
            if (*p == '\\' && p + 1 < end) {
                ++p;
                out->push_back(*p == 't' ? '\t' : *p);
                ++p;
            } else {
                out->push_back(*p++);
            }
            // At most 255 characters are accepted, counted after escapes are resolved.
            if (out->size() > 255) return false;
        }
        if (p >= end || *p != '"') return false;
        ++p;
        return true;
    }
    bool number(UINT* out) {
        skip_space();
        const char* start = p;
        unsigned long v = 0;
        // The loop stops as soon as v passes 65535, so a long run of digits cannot overflow it.
        // For 655360, v reaches 65536 after five digits, the loop ends and the number is refused.
        while (p < end && isdigit(static_cast<unsigned char>(*p)) && v <= 0xFFFF)
            v = v * 10 + static_cast<unsigned>(*p++ - '0');
        if (p == start || v > 0xFFFF) return false;
        *out = static_cast<UINT>(v);
        return true;
    }
    // Keeps only the first error, and returns false so that callers can write "return fail(...)".
    // Nested calls pass the false up without adding a message.
    bool fail(const char* what) {
        if (error.empty()) error = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    // Items up to END (or the end of the text at the top level).
    bool items(HMENU menu, int depth) {
        if (depth > kMaxDepth) return fail("popups nested too deeply");
        std::string kw;
        for (;;) {
            skip_space();
            // Only the top level may end with the text; a popup needs its END.
            if (p >= end) return depth == 0 ? true : fail("END missing");
            if (!word(&kw)) return fail("a keyword was expected");
            // Keywords are matched in upper case, so their case in the text does not matter. The
            // cast is needed because toupper is undefined for negative char values.
            for (char& c : kw) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (kw == "END") return depth > 0 ? true : fail("END without POPUP");
            // Checked before anything is appended, for separators and popups too, so the
            // AppendMenu calls below do not meet a full menu.
            if (menu_of(menu)->items.size() >= kMaxItems) return fail("too many items");
            if (kw == "SEPARATOR") {
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            // MENUITEM SEPARATOR is a second spelling of SEPARATOR. The length test comes before
            // the comparison so that it does not read past the end of the text.
            if (kw == "MENUITEM" &&
                (skip_space(), p + 9 <= end && strncasecmp(p, "SEPARATOR", 9) == 0)) {
                p += 9;
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
                continue;
            }
            UINT flags = 0;
            std::string text;
            if (kw == "POPUP") {
                if (!quoted(&text)) return fail("a quoted popup text was expected");
                if (!options(&flags)) return false;
                HMENU sub = CreatePopupMenu();
                if (!sub) return fail("out of menu handles");
                // The popup is attached before its own items are parsed. If they fail, destroying
                // the bar then reaches the half-built popup as well.
                AppendMenu(menu, flags | MF_POPUP, sub, text.c_str());
                if (!items(sub, depth + 1)) return false;
                continue;
            }
            if (kw == "ITEM" || kw == "MENUITEM") {
                UINT id = 0;
                if (!quoted(&text)) return fail("a quoted item text was expected");
                if (!number(&id)) return fail("an item number (0..65535) was expected");
                if (!options(&flags)) return false;
                AppendMenu(menu, flags, id, text.c_str());
                continue;
            }
            return fail("unknown keyword");
        }
    }

    // Adds to *flags until the line ends, so options may come in any order. HELP is accepted but
    // sets no flag.
    bool options(UINT* flags) {
        std::string kw;
        while (!at_line_end()) {
            if (!word(&kw)) return fail("an option was expected");
            for (char& c : kw) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            if (kw == "CHECKED")
                *flags |= MF_CHECKED;
            else if (kw == "GRAYED")
                *flags |= MF_GRAYED;
            else if (kw == "INACTIVE" || kw == "DISABLED")
                *flags |= MF_DISABLED;
            else if (kw == "MENUBREAK")
                *flags |= MF_MENUBREAK;
            else if (kw == "MENUBARBREAK")
                *flags |= MF_MENUBARBREAK;
            else if (kw == "HELP") {
            } else
                return fail("unknown option");
        }
        return true;
    }
};

}  // namespace

Menu* menu_of(HMENU handle) {
    auto& t = menus();
    auto it = t.find(handle);
    return it == t.end() ? nullptr : it->second.get();
}

// Index of the item in the menu (or, by command, in the menu or one of its popups, whose handle
// goes to *owner_menu); -1 when there is none.
int find_menu_item(HMENU menu, UINT item, UINT flags, HMENU* owner_menu) {
    // An unknown menu gives -1, and *owner_menu is written only on success. Callers preset it to
    // the menu they were given.
    Menu* m = menu_of(menu);
    if (!m) return -1;
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return -1;
        if (owner_menu) *owner_menu = menu;
        return static_cast<int>(item);
    }
    // The menu's own commands are searched before any popup, so with duplicate numbers the outer
    // item wins. Popup items and separators are never matched by number, only by position.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
            if (owner_menu) *owner_menu = menu;
            return static_cast<int>(i);
        }
    }
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) {
            int found = find_menu_item(it.popup, item, flags, owner_menu);
            if (found >= 0) return found;
        }
    return -1;
}

char mnemonic_of(const std::string& text) {
    // Stops one short of the end, so text[i + 1] exists and a lone final ampersand is ignored. In
    // "A && &B" the doubled pair is stepped over and the result is 'b'.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&') continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return static_cast<char>(tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

std::string strip_ampersands(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            // A doubled ampersand leaves one: "R&&D &File" becomes "R&D File".
            if (i + 1 < text.size() && text[i + 1] == '&') out.push_back('&'), ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

static int bar_item_width(const MenuItem& it) {
    if (it.flags & MF_SEPARATOR) return kBarPad;
    return text_width(it.text) + 2 * kBarPad;
}

int menu_bar_rows(HMENU menu, int width) {
    Menu* m = menu_of(menu);
    if (!m) return 0;
    // Even a menu without items takes one row.
    int rows = 1, x = 0;
    for (const MenuItem& it : m->items) {
        int iw = bar_item_width(it);
        // An item wraps only when something already stands in the row, so one wider than the bar
        // gets a row to itself. With width 100 and items of 60 and 50, the second starts row 2.
        // layout_menu_bar uses the same test, and the two must stay alike or the row count will
        // not match the rectangles.
        if ((x > 0 && x + iw > width) || (x > 0 && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
            ++rows;
            x = 0;
        }
        x += iw;
    }
    return rows;
}

void layout_menu_bar(Window* w, const FrameLayout& f) {
    Menu* m = menu_of(w->menu);
    if (!m) return;
    // One rectangle is stored per item, separators included, so item_rects and items share
    // indexes.
    m->item_rects.clear();
    int row_height = GetSystemMetrics(SM_CYMENU);
    int width = f.menu_bar.right - f.menu_bar.left;
    int x = 0, row = 0;
    for (const MenuItem& it : m->items) {
        int iw = bar_item_width(it);
        if ((x > 0 && x + iw > width) || (x > 0 && (it.flags & (MF_MENUBREAK | MF_MENUBARBREAK)))) {
            ++row;
            x = 0;
        }
        int top = f.menu_bar.top + row * row_height;
        m->item_rects.push_back(
            RECT{f.menu_bar.left + x, top, f.menu_bar.left + x + iw, top + row_height});
        x += iw;
    }
}

int menu_bar_selection(HWND owner);  // menu_tracking.cpp

void draw_menu_bar(Window* w, HDC dc, const FrameLayout& f, int selected) {
    Menu* m = menu_of(w->menu);
    if (!m) return;
    // -2 asks for the item that menu mode has selected; -1 draws the bar with none selected.
    if (selected == -2) selected = menu_bar_selection(w->handle);
    layout_menu_bar(w, f);
    fill_rect(dc, f.menu_bar, sys_color(COLOR_MENU));
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        if (it.flags & MF_SEPARATOR) continue;
        RECT r = m->item_rects[i];
        bool sel = static_cast<int>(i) == selected;
        if (sel) fill_rect(dc, r, sys_color(COLOR_HIGHLIGHT));
        // Grayed wins over selected: such an item still gets the highlight background but keeps
        // its gray text.
        COLORREF colour = (it.flags & MF_GRAYED) ? sys_color(COLOR_GRAYTEXT)
                          : sel                  ? sys_color(COLOR_HIGHLIGHTTEXT)
                                                 : sys_color(COLOR_MENUTEXT);
        draw_text_in(dc, it.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, colour);
    }
}

bool menu_bar_item_screen_rect(HWND owner, int index, RECT* rect) {
    Window* w = win(owner);
    if (!w || !w->menu) return false;
    Menu* m = menu_of(w->menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return false;
    FrameLayout f = frame_layout(w);
    // Laid out again because items or the window's size may have changed since the last drawing.
    // The rectangles are relative to the window, not its client area, hence the window origin
    // below.
    layout_menu_bar(w, f);
    POINT o = window_origin_on_screen(w);
    *rect = rect_offset(m->item_rects[static_cast<size_t>(index)], o.x, o.y);
    return true;
}

HMENU menu_from_text(const char* text, size_t size, std::string* error) {
    HMENU bar = CreateMenu();
    // *error is left untouched here; it is set only when parsing fails.
    if (!bar) return 0;
    Parser parser{text, text + size, 1, std::string()};
    if (!parser.items(bar, 0)) {
        if (error) *error = parser.error;
        DestroyMenu(bar);
        return 0;
    }
    return bar;
}

}  // namespace zivo

using namespace zivo;

// Parses an RT_MENU resource of the module.
extern "C" HMENU LoadMenu(HINSTANCE instance, LPCSTR name) {
    HRSRC found = FindResource(instance, name, RT_MENU);
    if (!found) return 0;
    HGLOBAL data = LoadResource(instance, found);
    const char* text = static_cast<const char*>(LockResource(data));
    DWORD size = SizeofResource(instance, found);
    if (!text) return 0;
    std::string error;
    HMENU bar = menu_from_text(text, size, &error);
    // Released only after parsing, since the parser reads the resource's bytes in place.
    FreeResource(data);
    if (!bar)
        fprintf(
            stderr, "LoadMenu: menu %s: %s\n",
            IS_INTRESOURCE(name) ? std::to_string(reinterpret_cast<uintptr_t>(name)).c_str() : name,
            error.c_str());
    return bar;
}

extern "C" HMENU CreateMenu(void) {
    return new_menu(false);
}
extern "C" HMENU CreatePopupMenu(void) {
    return new_menu(true);
}

extern "C" BOOL DestroyMenu(HMENU menu) {
    Menu* m = menu_of(menu);
    if (!m) return FALSE;
    std::vector<HMENU> subs;
    for (const MenuItem& it : m->items)
        if (it.flags & MF_POPUP) subs.push_back(it.popup);
    // The menu leaves the table before its popups are destroyed, and their handles are copied out
    // first because erasing frees the items. A popup that refers back to this menu then finds no
    // entry, so the recursion ends.
    menus().erase(menu);
    for (HMENU s : subs) DestroyMenu(s);
    return TRUE;
}

static BOOL insert_item(HMENU menu, int index, UINT flags, UINT id_or_popup, LPCSTR text) {
    Menu* m = menu_of(menu);
    if (!m || m->items.size() >= kMaxItems) return FALSE;
    MenuItem it;
    // Only these bits are stored; others, such as MF_BYPOSITION, merely direct the call.
    it.flags = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP |
                        MF_MENUBREAK | MF_MENUBARBREAK);
    if (flags & MF_POPUP) {
        if (!menu_of(static_cast<HMENU>(id_or_popup))) return FALSE;
        it.popup = static_cast<HMENU>(id_or_popup);
    } else {
        it.id = id_or_popup;
    }
    if (!(flags & MF_SEPARATOR) && text) it.text = text;
    // A negative or too large index appends.
    if (index < 0 || static_cast<size_t>(index) > m->items.size())
        index = static_cast<int>(m->items.size());
    m->items.insert(m->items.begin() + index, it);
    return TRUE;
}

extern "C" BOOL AppendMenu(HMENU menu, UINT flags, UINT id_or_popup, LPCSTR text) {
    return insert_item(menu, -1, flags, id_or_popup, text);
}

extern "C" BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id_or_popup, LPCSTR text) {
    HMENU owner = menu;
    int index =
        position == static_cast<UINT>(-1) ? -1 : find_menu_item(menu, position, flags, &owner);
    // When the position or command is not found, owner is still the given menu and the new item
    // goes to its end. When a command is found inside a popup, the item is inserted there, before
    // it.
    if (position != static_cast<UINT>(-1) && index < 0) index = -1;
    return insert_item(owner, index, flags & ~MF_BYPOSITION, id_or_popup, text);
}

extern "C" BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
    HMENU owner = menu;
    int index = find_menu_item(menu, position, flags, &owner);
    Menu* m = menu_of(owner);
    if (index < 0 || !m) return FALSE;
    // Copied because the erase below destroys the original, while its popup handle is still
    // needed.
    MenuItem it = m->items[static_cast<size_t>(index)];
    m->items.erase(m->items.begin() + index);
    if (it.flags & MF_POPUP) DestroyMenu(it.popup);
    return TRUE;
}

extern "C" BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id_or_popup, LPCSTR text) {
    HMENU owner = menu;
    int index = find_menu_item(menu, position, flags, &owner);
    Menu* m = menu_of(owner);
    if (index < 0 || !m) return FALSE;
    m->items.erase(m->items.begin() + index);
    return insert_item(owner, index, flags & ~MF_BYPOSITION, id_or_popup, text);
}

extern "C" HMENU GetMenu(HWND window) {
    Window* w = win(window);
    return (w && !(w->style & WS_CHILD)) ? w->menu : 0;
}

extern "C" BOOL SetMenu(HWND window, HMENU menu) {
    Window* w = win(window);
    if (!w || (w->style & WS_CHILD) || (menu && !menu_of(menu))) return FALSE;
    // Taken before the client area moves, so that expose_changes can compare the old state with
    // the new one. The previous menu is only detached, not destroyed.
    ExposeSnapshot before = take_expose_snapshot();
    RECT old_client = w->client;
    w->menu = menu;
    update_client_rect(w);
    w->frame_dirty = true;
    expose_changes(before);
    // A bar that appears, disappears or changes its number of rows alters the client height; only
    // then is the window told of a new size.
    if (old_client.bottom - old_client.top != w->client.bottom - w->client.top)
        send(window, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    return TRUE;
}

extern "C" HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = menu_of(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0;
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    return (it.flags & MF_POPUP) ? it.popup : 0;
}

extern "C" int GetMenuItemCount(HMENU menu) {
    Menu* m = menu_of(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

extern "C" UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = menu_of(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuItem& it = m->items[static_cast<size_t>(position)];
    // A popup has no command number and gives -1, the same as a bad position.
    return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

extern "C" UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    HMENU owner = menu;
    int index = find_menu_item(menu, item, flags, &owner);
    if (index < 0) return static_cast<UINT>(-1);
    const MenuItem& it = menu_of(owner)->items[static_cast<size_t>(index)];
    UINT state = it.flags & ~MF_POPUP;
    // For a popup the item count goes above the low byte: three items add 0x300 to the flags.
    if (it.flags & MF_POPUP) state |= static_cast<UINT>(GetMenuItemCount(it.popup)) << 8 | MF_POPUP;
    return state;
}

extern "C" int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    HMENU owner = menu;
    int index = find_menu_item(menu, item, flags, &owner);
    if (index < 0 || !buffer || size <= 0) return 0;
    const std::string& t = menu_of(owner)->items[static_cast<size_t>(index)].text;
    // Leaves room for the final zero: with size 5, "&Open" is cut to "&Ope" and 4 is returned.
    // Ampersands and the tab are copied as stored.
    int n = std::min(static_cast<int>(t.size()), size - 1);
    memcpy(buffer, t.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

extern "C" int CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = menu;
    int index = find_menu_item(menu, item, flags, &owner);
    if (index < 0) return -1;
    MenuItem& it = menu_of(owner)->items[static_cast<size_t>(index)];
    int previous = (it.flags & MF_CHECKED) ? MF_CHECKED : MF_UNCHECKED;
    if (flags & MF_CHECKED)
        it.flags |= MF_CHECKED;
    else
        it.flags &= ~MF_CHECKED;
    return previous;
}

extern "C" BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    HMENU owner = menu;
    int index = find_menu_item(menu, item, flags, &owner);
    if (index < 0) return -1;
    MenuItem& it = menu_of(owner)->items[static_cast<size_t>(index)];
    int previous = static_cast<int>(it.flags & (MF_GRAYED | MF_DISABLED));
    // Replaces just these two bits, so passing neither enables the item while its check mark and
    // type stay. The old bits are returned, 0 meaning it was enabled and -1 that it was not found.
    it.flags = (it.flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return previous;
}

extern "C" void DrawMenuBar(HWND window) {
    Window* w = win(window);
    if (!w || !w->menu) return;
    ExposeSnapshot before = take_expose_snapshot();
    RECT old_client = w->client;
    // Items may have been added or removed since the last layout, which can change the number of
    // rows and so the client area.
    update_client_rect(w);
    expose_changes(before);
    if (really_visible(w)) paint_frame(w);
    if (old_client.bottom - old_client.top != w->client.bottom - w->client.top)
        send(window, WM_SIZE, SIZE_RESTORED,
             MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
}
