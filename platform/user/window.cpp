// Windows: the window table, CreateWindow, DestroyWindow, the window tree and the per-window
// words and texts. Handles are small numbers into the table; a handle is not reused until the
// numbers wrap, so a stale handle is refused rather than reaching another window.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "user_internal.h"

namespace zivo {

namespace {
// The desktop's number lies below kFirstHandle, so new_window_handle cannot hand it out. The range
// from 0x0100 to 0x7FFF gives 32512 usable handles.
constexpr HWND kDesktopHandle = 0x0010;
constexpr HWND kFirstHandle = 0x0100;
constexpr HWND kLastHandle = 0x7FFF;

// The static inside the function is built on first use, so other start-up code may call this
// early. The table owns the windows through unique_ptr, so a Window pointer stays good while the
// map grows and goes bad once its entry is erased.
std::unordered_map<HWND, std::unique_ptr<Window>>& table() {
    static std::unordered_map<HWND, std::unique_ptr<Window>> t;
    return t;
}
// The next number to try, not one known to be free; new_window_handle checks it against the table.
HWND g_next_handle = kFirstHandle;
int g_cascade = 0;

LRESULT desktop_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        Window* d = win(hwnd);
        // The area is copied before the update region is cleared, because paint_desktop needs it
        // afterwards.
        Region area = d->update;
        d->update.clear();
        d->erase = false;
        paint_desktop(area);
        return 0;
    }
    // A nonzero answer reports the background as already erased; the desktop does its drawing
    // under WM_PAINT.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProc(hwnd, message, wparam, lparam);
}
}  // namespace

// Turns a handle into its record, or null for zero and for unknown handles. The desktop's handle
// is special: asking for it creates the desktop if it does not exist yet. Look a handle up again
// after sending a message, since the handler may have destroyed the window.
Window* win(HWND handle) {
    if (handle == 0) return nullptr;
    auto& t = table();
    auto it = t.find(handle);
    if (it == t.end()) {
        if (handle == kDesktopHandle) return desktop();
        return nullptr;
    }
    return it->second.get();
}

// Creates the desktop on the first call and returns the same record after that. It is the root of
// the window tree: top-level windows are its children.
Window* desktop() {
    auto& t = table();
    auto it = t.find(kDesktopHandle);
    if (it != t.end()) return it->second.get();
    ensure_user_init();
    const screen_config& sc = screen_get_config();
    // The window keeps a plain pointer to its class, so the class must outlive it; hence the
    // static. It is not entered in the list that find_class searches.
    static WindowClass desktop_class;
    desktop_class.name = "#32769";
    desktop_class.proc = desktop_proc;
    desktop_class.system = true;
    auto d = std::make_unique<Window>();
    d->handle = kDesktopHandle;
    d->cls = &desktop_class;
    d->proc = desktop_proc;
    d->style = WS_VISIBLE | WS_CLIPCHILDREN;
    d->rect = RECT{0, 0, sc.width, sc.height};
    d->client = d->rect;
    d->created = true;
    // The plain pointer is taken before the move empties d.
    Window* raw = d.get();
    t.emplace(kDesktopHandle, std::move(d));
    // The screen starts black: paint the desktop once the first time anything looks.
    raw->update.add(raw->client);
    raw->erase = true;
    return raw;
}

HWND desktop_handle() {
    return desktop()->handle;
}

// Goes round the range at most once from where the last call stopped and returns 0 when every
// number is taken. After 0x7FFF comes 0x0100 again. The number is not reserved until add_window
// stores a record under it.
HWND new_window_handle() {
    auto& t = table();
    for (int tries = 0; tries <= kLastHandle - kFirstHandle; ++tries) {
        HWND h = g_next_handle;
        g_next_handle =
            (g_next_handle >= kLastHandle) ? kFirstHandle : static_cast<HWND>(g_next_handle + 1);
        if (!t.count(h)) return h;
    }
    return 0;
}

void add_window(std::unique_ptr<Window> w) {
    // The handle is read before w is moved from.
    HWND h = w->handle;
    table()[h] = std::move(w);
}

// Erasing the entry frees the Window, so pointers to it are dead afterwards. The parent's list of
// children is not touched here; free_records calls unlink first for that.
void remove_window(HWND handle) {
    table().erase(handle);
}

// Parents come before their children and siblings keep their front-to-back order. A handle without
// a record is skipped along with everything below it.
static void collect(HWND h, std::vector<HWND>& out) {
    Window* w = win(h);
    if (!w) return;
    out.push_back(h);
    for (HWND c : w->children) collect(c, out);
}

// The result is a copied list of handles with the desktop first. A caller may destroy windows
// while walking it, but must then check each handle with win().
std::vector<HWND> all_windows() {
    std::vector<HWND> out;
    collect(desktop_handle(), out);
    return out;
}

bool is_top_level(const Window* w) {
    return w && w->parent == kDesktopHandle;
}

// Climbs to the ancestor directly below the desktop, which may be w itself. Gives null for null,
// for the desktop and for a chain with a missing parent.
Window* top_level_of(Window* w) {
    while (w && w->parent && w->parent != kDesktopHandle) w = win(w->parent);
    if (w && w->handle == kDesktopHandle) return nullptr;
    return w;
}

// One hidden ancestor is enough to hide a window, so the whole chain is checked up to and
// including the desktop. A chain that breaks off before the desktop counts as not visible.
bool really_visible(const Window* w) {
    for (; w; w = win(w->parent)) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (w->handle == kDesktopHandle) return true;
    }
    return false;
}

// Checks the window and its ancestors up to the top-level one. The owner is not consulted.
bool really_enabled(const Window* w) {
    for (; w && w->handle != kDesktopHandle; w = win(w->parent)) {
        if (w->style & WS_DISABLED) return false;
        if (is_top_level(w)) return true;
    }
    // Reached with null, which gives false, or with the desktop, which counts as enabled.
    return w != nullptr;
}

// A child's rect is relative to its parent's client area, so this and client_origin_on_screen call
// each other up the tree. With rect.left 10 in a parent at 100 whose client.left is 4, the child
// starts at 10 + 100 + 4 = 114. A top-level rect is already in screen coordinates. The pointer
// must not be null.
POINT window_origin_on_screen(const Window* w) {
    POINT p{w->rect.left, w->rect.top};
    if (w->handle == kDesktopHandle) return POINT{0, 0};
    const Window* parent = win(w->parent);
    if (parent && parent->handle != kDesktopHandle) {
        POINT po = client_origin_on_screen(parent);
        p.x += po.x;
        p.y += po.y;
    }
    return p;
}

// The client rectangle is stored relative to the window's own top left corner, so its offset is
// added to the window's origin.
POINT client_origin_on_screen(const Window* w) {
    POINT p = window_origin_on_screen(w);
    p.x += w->client.left;
    p.y += w->client.top;
    return p;
}

RECT window_rect_on_screen(const Window* w) {
    POINT p = window_origin_on_screen(w);
    return RECT{p.x, p.y, p.x + (w->rect.right - w->rect.left),
                p.y + (w->rect.bottom - w->rect.top)};
}

RECT client_rect_on_screen(const Window* w) {
    POINT p = client_origin_on_screen(w);
    return RECT{p.x, p.y, p.x + (w->client.right - w->client.left),
                p.y + (w->client.bottom - w->client.top)};
}

// The topmost visible child (recursively) of `parent` under a screen point, or parent itself.
HWND child_from_screen_point(Window* parent, POINT pt, bool only_enabled) {
    // The list runs from front to back, so the first child that holds the point is the topmost.
    for (HWND ch : parent->children) {
        Window* c = win(ch);
        // Skipped children let the point through to whatever lies behind them.
        if (!c || !(c->style & WS_VISIBLE) || hit_transparent(c)) continue;
        if (!rect_contains(window_rect_on_screen(c), pt.x, pt.y)) continue;
        // With only_enabled set, a disabled child still takes the point itself, but its own
        // children are not searched.
        if (only_enabled && (c->style & WS_DISABLED)) return c->handle;
        // The search goes deeper inside the client area alone; a point on the frame belongs to the
        // child itself.
        if (rect_contains(client_rect_on_screen(c), pt.x, pt.y))
            return child_from_screen_point(c, pt, only_enabled);
        return c->handle;
    }
    return parent->handle;
}

// Takes the handle out of the parent's list but leaves w->parent as it was. Nothing happens if the
// parent is gone.
static void unlink(Window* w) {
    Window* p = win(w->parent);
    if (!p) return;
    auto& v = p->children;
    v.erase(std::remove(v.begin(), v.end(), w->handle), v.end());
}

}  // namespace zivo

using namespace zivo;

namespace {

// Pre-order WM_DESTROY, post-order WM_NCDESTROY, then the records go.
void send_destroy(HWND h) {
    Window* w = win(h);
    if (!w) return;
    // Set before the message goes out, so that a handler calling DestroyWindow on this window gets
    // FALSE instead of starting a second teardown.
    w->destroying = true;
    send(h, WM_DESTROY, 0, 0);
    w = win(h);
    if (!w) return;
    // A copy, because handlers may change the list of children during the walk.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) send_destroy(c);
}

void send_nc_destroy(HWND h) {
    Window* w = win(h);
    if (!w) return;
    // Copied for the same reason as in send_destroy. The records are still in the table at this
    // stage, so handlers can go on using the handles.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) send_nc_destroy(c);
    send(h, WM_NCDESTROY, 0, 0);
}

void free_records(HWND h) {
    Window* w = win(h);
    if (!w) return;
    // The copy is needed because each recursive call unlinks a child from w->children.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids) free_records(c);
    // Limited to top-level windows: for a child, CreateWindowEx takes the menu argument as its id.
    if (is_top_level(w) && w->menu) DestroyMenu(w->menu);
    forget_window(h);
    // unlink reads w, so it must run before remove_window frees it.
    unlink(w);
    remove_window(h);
}

}  // namespace

// Everything that can be refused cheaply is checked before a record exists. The window is then
// stored and linked before its first message, so handlers can already use the handle. Each message
// may destroy the window, hence the repeated lookups and the 0 returned when it has gone.
extern "C" HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                               int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID param) {
    WindowClass* cls = find_class(class_name, instance);
    if (!cls) return 0;
    Window* parent_w = nullptr;
    HWND owner = 0;
    // For a child, parent is the real parent and must exist. For other windows the parent is the
    // desktop, and the argument names an optional owner.
    if (style & WS_CHILD) {
        parent_w = win(parent);
        if (!parent_w) return 0;
    } else {
        parent_w = desktop();
        if (parent) {
            // A child given as owner is replaced by its top-level window, so owners are top-level.
            Window* o = top_level_of(win(parent));
            if (!o) return 0;
            owner = o->handle;
        }
    }
    HWND handle = new_window_handle();
    if (!handle) return 0;

    const screen_config& sc = screen_get_config();
    // When x is the default, the passed y is ignored as well. Top-level windows step down a
    // diagonal of eight places: with a step of 24 the third one lands at 48, 48 and the ninth is
    // back at 0, 0.
    if (x == CW_USEDEFAULT) {
        if (style & WS_CHILD) {
            x = y = 0;
        } else {
            int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
            int slot = g_cascade++ % 8;
            x = y = step * slot;
        }
    }
    // The default width also replaces the height. On a 640 by 480 screen a top-level window
    // becomes 480 by 360.
    if (width == CW_USEDEFAULT) {
        if (style & WS_CHILD) {
            width = height = 0;
        } else {
            width = sc.width * 3 / 4;
            height = sc.height * 3 / 4;
        }
    }
    // A negative size would give a rectangle whose right edge lies left of its left edge.
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto w = std::make_unique<Window>();
    w->handle = handle;
    w->cls = cls;
    w->proc = cls->proc;
    // The window starts hidden and in its normal state. The three bits removed here are read again
    // from style at the end and applied through ShowWindow.
    w->style = style & ~(WS_VISIBLE | WS_MAXIMIZE | WS_MINIMIZE);
    w->ex_style = ex_style;
    w->parent = parent_w->handle;
    w->owner = owner;
    w->rect = RECT{x, y, x + width, y + height};
    w->normal_rect = w->rect;
    w->instance = instance;
    // The extra bytes start as zero, and the size of this vector is the bound that GetWindowWord,
    // GetWindowLong and their setters check.
    w->extra.assign(static_cast<size_t>(cls->window_extra), 0);
    // The menu argument has two meanings: the id for a child, a menu handle otherwise. Without a
    // handle, the menu named by the class is loaded.
    if (style & WS_CHILD) {
        w->id = static_cast<WORD>(menu);
    } else if (menu) {
        w->menu = menu;
    } else if (!cls->menu_name.empty()) {
        w->menu = LoadMenu(instance ? instance : cls->instance, resource_name_of(cls->menu_name));
    }
    Window* raw = w.get();
    add_window(std::move(w));
    // New top-level windows go to the front; children to the back, so that the first child
    // created is the first in the list (tab order), as in Windows.
    if (style & WS_CHILD)
        parent_w->children.push_back(handle);
    else
        parent_w->children.insert(parent_w->children.begin(), handle);
    // Done once the style, menu and parent are set, so the first handler already finds a client
    // rectangle.
    update_client_rect(raw);

    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;
    // A zero answer cancels the creation. The window gets WM_NCDESTROY but no WM_DESTROY, since
    // WM_CREATE was not sent.
    if (!send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        send_nc_destroy(handle);
        free_records(handle);
        return 0;
    }
    if (!win(handle)) return 0;
    // An answer of -1 takes the full DestroyWindow route, so here the window does see WM_DESTROY.
    if (send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    raw = win(handle);
    if (!raw) return 0;
    raw->created = true;
    RECT cr = raw->client;
    send(handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cr.right - cr.left, cr.bottom - cr.top));
    if ((raw = win(handle)) == nullptr) return 0;
    // WM_MOVE carries the origin of the client area in the parent's coordinates: rect.left 50 and
    // client.left 4 give 54.
    send(handle, WM_MOVE, 0,
         MAKELPARAM(raw->rect.left + raw->client.left, raw->rect.top + raw->client.top));
    if ((raw = win(handle)) == nullptr) return 0;
    if ((style & WS_CHILD) && !(ex_style & WS_EX_NOPARENTNOTIFY)) {
        // The notice starts at the direct parent and climbs. It stops after the top-level window
        // or after a window with WS_EX_NOPARENTNOTIFY, which still receives it.
        for (Window* p = win(raw->parent); p && !is_top_level(raw); p = win(p->parent)) {
            send(p->handle, WM_PARENTNOTIFY, WM_CREATE, MAKELPARAM(handle, raw->id));
            if (is_top_level(p) || (p->ex_style & WS_EX_NOPARENTNOTIFY)) break;
        }
    }
    if (!win(handle)) return 0;
    if (style & WS_VISIBLE) {
        // If both bits are given, maximized wins over minimized.
        int cmd = (style & WS_MAXIMIZE)   ? SW_SHOWMAXIMIZED
                  : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED
                                          : SW_SHOW;
        ShowWindow(handle, cmd);
    }
    return win(handle) ? handle : 0;
}

extern "C" HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width,
                             int height, HWND parent, HMENU menu, HINSTANCE instance,
                             LPVOID param) {
    return CreateWindowEx(0, class_name, title, style, x, y, width, height, parent, menu, instance,
                          param);
}

// Destroys the window, its owned windows and its children. WM_DESTROY reaches the window before
// its children; WM_NCDESTROY reaches the children first.
extern "C" BOOL DestroyWindow(HWND window) {
    Window* w = win(window);
    // The destroying test makes a nested call for the same window fail rather than tear it down
    // twice.
    if (!w || window == desktop_handle() || w->destroying) return FALSE;
    w->destroying = true;
    // Owned windows go first (a message box or a dialog owned by this window).
    for (HWND h : all_windows()) {
        Window* o = win(h);
        if (o && is_top_level(o) && o->owner == window) DestroyWindow(h);
    }
    w = win(window);
    if (!w) return TRUE;
    // The window is hidden while its record is still in the tree. For a child SWP_NOACTIVATE is
    // added, so hiding it asks for no change of activation.
    if (w->style & WS_VISIBLE)
        SetWindowPos(window, 0, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                         (is_top_level(w) ? 0 : SWP_NOACTIVATE));
    w = win(window);
    if (!w) return TRUE;
    if (!is_top_level(w) && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
        for (Window* p = win(w->parent); p; p = win(p->parent)) {
            send(p->handle, WM_PARENTNOTIFY, WM_DESTROY, MAKELPARAM(window, w->id));
            if (is_top_level(p) || (p->ex_style & WS_EX_NOPARENTNOTIFY)) break;
        }
    }
    before_destroy(window);
    // Three full passes, so that handlers in the first two still find all the records. For A with
    // child B the order is WM_DESTROY to A then B, WM_NCDESTROY to B then A, then the records of B
    // and A are freed.
    send_destroy(window);
    send_nc_destroy(window);
    free_records(window);
    return TRUE;
}

extern "C" BOOL IsWindow(HWND window) {
    return win(window) != nullptr;
}

extern "C" BOOL IsWindowVisible(HWND window) {
    return really_visible(win(window));
}

extern "C" BOOL IsWindowEnabled(HWND window) {
    Window* w = win(window);
    // Looks at the window's own bit alone; a disabled ancestor does not count here, unlike in
    // really_enabled.
    return w && !(w->style & WS_DISABLED);
}

extern "C" BOOL IsChild(HWND parent, HWND window) {
    Window* w = win(window);
    // The climb ends at the top-level window, so ownership does not count as being a child. A
    // window is not its own child.
    while (w && !is_top_level(w) && w->handle != desktop_handle()) {
        if (w->parent == parent) return TRUE;
        w = win(w->parent);
    }
    return FALSE;
}

extern "C" BOOL IsIconic(HWND window) {
    Window* w = win(window);
    return w && (w->style & WS_MINIMIZE);
}

extern "C" BOOL IsZoomed(HWND window) {
    Window* w = win(window);
    return w && (w->style & WS_MAXIMIZE);
}

extern "C" HWND GetParent(HWND window) {
    Window* w = win(window);
    if (!w || w->handle == desktop_handle()) return 0;
    // For a top-level window the answer is its owner, which may be 0, and not the desktop.
    if (is_top_level(w)) return w->owner;
    return w->parent;
}

extern "C" HWND SetParent(HWND window, HWND parent) {
    Window* w = win(window);
    Window* p = parent ? win(parent) : desktop();
    // Moving a window below itself or one of its descendants would close the tree into a ring, and
    // the loops that climb through parent would not end.
    if (!w || !p || w == desktop() || IsChild(window, parent) || window == parent) return 0;
    HWND old = w->parent;
    // Taken before the tree changes, because expose_changes compares against the old state.
    ExposeSnapshot before = take_expose_snapshot();
    Window* op = win(old);
    if (op) {
        auto& v = op->children;
        v.erase(std::remove(v.begin(), v.end(), window), v.end());
    }
    w->parent = p->handle;
    // The window goes to the front of its new siblings. Its rect keeps its numbers, which now
    // count from the new parent.
    p->children.insert(p->children.begin(), window);
    expose_changes(before);
    // A window that was top-level gives 0 on success too, so 0 alone does not mean failure.
    return old == desktop_handle() ? 0 : old;
}

extern "C" HWND GetDesktopWindow(void) {
    return desktop_handle();
}

extern "C" HWND GetTopWindow(HWND parent) {
    Window* p = parent ? win(parent) : desktop();
    if (!p || p->children.empty()) return 0;
    return p->children.front();
}

extern "C" HWND GetWindow(HWND window, UINT relation) {
    Window* w = win(window);
    if (!w) return 0;
    // Child and owner are answered from the window itself; the other relations need its place in
    // the parent's list.
    if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
    if (relation == GW_OWNER) return is_top_level(w) ? w->owner : 0;
    Window* p = win(w->parent);
    if (!p) return 0;
    auto& v = p->children;
    auto it = std::find(v.begin(), v.end(), window);
    if (it == v.end()) return 0;
    switch (relation) {
        case GW_HWNDFIRST:
            return v.front();
        case GW_HWNDLAST:
            return v.back();
        case GW_HWNDNEXT:
            // Next means towards the back and previous towards the front; there is no wrapping at
            // either end.
            return (it + 1 == v.end()) ? 0 : *(it + 1);
        case GW_HWNDPREV:
            return (it == v.begin()) ? 0 : *(it - 1);
        default:
            return 0;
    }
}

// Finds a top-level window by class name and/or title (either may be NULL), letter case ignored.
extern "C" HWND FindWindow(LPCSTR class_name, LPCSTR title) {
    // Runs from front to back, so the topmost match wins. The stored text is compared directly,
    // without sending WM_GETTEXT.
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (!w) continue;
        if (class_name && !IS_INTRESOURCE(class_name) &&
            strcasecmp(w->cls->name.c_str(), class_name) != 0)
            continue;
        if (title && strcasecmp(w->text.c_str(), title) != 0) continue;
        return h;
    }
    return 0;
}

extern "C" HWND WindowFromPoint(POINT pt) {
    // Disabled windows are searched like others here, and a point on the bare desktop gives 0.
    HWND h = child_from_screen_point(desktop(), pt, false);
    return h == desktop_handle() ? 0 : h;
}

extern "C" HWND ChildWindowFromPoint(HWND parent, POINT pt) {
    Window* p = win(parent);
    if (!p) return 0;
    // The point is relative to the client area, so the bounds start at 0, 0. A point outside gives
    // 0, while one inside that hits no child gives the parent.
    RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
    if (!rect_contains(cr, pt.x, pt.y)) return 0;
    POINT o = client_origin_on_screen(p);
    // Converted to screen coordinates to match the children's rectangles: 5, 5 with a client
    // origin of 104, 120 becomes 109, 125.
    POINT s{pt.x + o.x, pt.y + o.y};
    for (HWND ch : p->children) {
        Window* c = win(ch);
        // Direct children alone are tested, and hidden or disabled ones match too.
        if (c && rect_contains(window_rect_on_screen(c), s.x, s.y)) return ch;
    }
    return parent;
}

// ---- Texts and words
// ------------------------------------------------------------------------------

extern "C" void SetWindowText(HWND window, LPCSTR text) {
    // The text goes through the window procedure, so a control can handle it in its own way. Null
    // is sent as an empty text.
    if (win(window)) send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

extern "C" int GetWindowText(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Terminated first, so the caller has a valid string even if the window does not exist.
    buffer[0] = 0;
    if (!win(window)) return 0;
    return static_cast<int>(
        send(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

extern "C" int GetWindowTextLength(HWND window) {
    if (!win(window)) return 0;
    return static_cast<int>(send(window, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" WORD GetWindowWord(HWND window, int index) {
    Window* w = win(window);
    if (!w) return 0;
    switch (index) {
        case GWW_ID:
            return w->id;
        case GWW_HINSTANCE:
            return w->instance;
        case GWW_HWNDPARENT:
            return GetParent(window);
        default:
            // Both bytes must fit: with 4 extra bytes index 2 works and index 3 gives 0. The low
            // byte comes first, so 0x34, 0x12 reads as 0x1234.
            if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size())
                return static_cast<WORD>(w->extra[static_cast<size_t>(index)] |
                                         (w->extra[static_cast<size_t>(index) + 1] << 8));
            return 0;
    }
}

extern "C" WORD SetWindowWord(HWND window, int index, WORD value) {
    Window* w = win(window);
    if (!w) return 0;
    // The old value is read before the switch overwrites it.
    WORD old = GetWindowWord(window, index);
    switch (index) {
        case GWW_ID:
            w->id = value;
            break;
        case GWW_HINSTANCE:
            w->instance = value;
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + 2 <= w->extra.size()) {
                w->extra[static_cast<size_t>(index)] = static_cast<BYTE>(value & 0xFF);
                w->extra[static_cast<size_t>(index) + 1] = static_cast<BYTE>(value >> 8);
            } else {
                // An index that matches no case and does not fit the extra bytes changes nothing.
                return 0;
            }
    }
    return old;
}

extern "C" LONG GetWindowLong(HWND window, int index) {
    Window* w = win(window);
    if (!w) return 0;
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG>(w->ex_style);
        default:
            if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
                DWORD v = 0;
                // Starts at the highest byte, so the stored bytes 0x78, 0x56, 0x34, 0x12 give
                // 0x12345678.
                for (int i = 3; i >= 0; --i)
                    v = (v << 8) | w->extra[static_cast<size_t>(index) + i];
                return static_cast<LONG>(v);
            }
            return 0;
    }
}

// GWL_STYLE changes the style bits (the frame is recomputed for WS_VSCROLL, WS_HSCROLL and the
// caption bits; WS_VISIBLE and WS_DISABLED are better changed through ShowWindow/EnableWindow).
extern "C" LONG SetWindowLong(HWND window, int index, LONG value) {
    Window* w = win(window);
    if (!w) return 0;
    LONG old = GetWindowLong(window, index);
    switch (index) {
        case GWL_STYLE: {
            // The snapshot must precede the new style, since a changed style can alter what is
            // covered. The client rectangle is then worked out from the new bits.
            ExposeSnapshot before = take_expose_snapshot();
            w->style = static_cast<DWORD>(value);
            update_client_rect(w);
            invalidate_frame(w);
            expose_changes(before);
            break;
        }
        case GWL_EXSTYLE:
            w->ex_style = static_cast<DWORD>(value);
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + 4 <= w->extra.size()) {
                DWORD v = static_cast<DWORD>(value);
                // Writes the lowest byte first, the order GetWindowLong reads back.
                for (int i = 0; i < 4; ++i)
                    w->extra[static_cast<size_t>(index) + i] = static_cast<BYTE>(v >> (8 * i));
            } else {
                return 0;
            }
    }
    return old;
}

extern "C" WNDPROC GetWindowProc(HWND window) {
    Window* w = win(window);
    return w ? w->proc : nullptr;
}

extern "C" WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
    Window* w = win(window);
    if (!w || !proc) return nullptr;
    // Replaces the procedure of this one window; the class keeps its own. The old pointer is
    // returned so that the new procedure can pass messages on to it.
    WNDPROC old = w->proc;
    w->proc = proc;
    return old;
}

extern "C" int GetDlgCtrlID(HWND window) {
    Window* w = win(window);
    return w ? w->id : 0;
}

// The child (direct) of `dialog` with the id, as Windows 3.1 looks it up.
extern "C" HWND GetDlgItem(HWND dialog, int id) {
    Window* d = win(dialog);
    if (!d) return 0;
    for (HWND h : d->children) {
        Window* c = win(h);
        // The id is cut to 16 bits like the stored one, so -1 finds a child with id 0xFFFF. With
        // duplicate ids the first in sibling order wins.
        if (c && c->id == static_cast<WORD>(id)) return h;
    }
    return 0;
}
