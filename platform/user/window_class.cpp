// Window classes: RegisterClass, UnregisterClass, GetClassInfo and the class words. A class name
// is unique per instance (compared without regard to letter case); classes the layer registers
// itself (menu popups, message boxes, the desktop) are found from every instance.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "user_internal.h"

namespace zivo {

namespace {
// Each class is held by unique_ptr, so its address stays the same when the vector grows or shifts.
// Windows depend on this, as they keep plain pointers to their class.
std::vector<std::unique_ptr<WindowClass>>& classes() {
    static std::vector<std::unique_ptr<WindowClass>> list;
    return list;
}
WORD g_next_atom = 0xC000;  // string atoms live above 0xC000 in Windows too
}  // namespace

// Puts both kinds of resource name into one string: the integer 101 becomes "#101", a text is
// copied, and null becomes empty. resource_name_of turns it back.
std::string stored_resource_name(LPCSTR name) {
    if (!name) return std::string();
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
    return std::string(name);
}

LPCSTR resource_name_of(const std::string& stored) {
    if (stored.empty()) return nullptr;
    // A number from 1 to 65535 after the # becomes an integer resource again. Others, such as "#0"
    // or "#70000", are passed on as plain text.
    if (stored[0] == '#' && stored.size() > 1) {
        unsigned long n = strtoul(stored.c_str() + 1, nullptr, 10);
        if (n > 0 && n <= 0xFFFF) return MAKEINTRESOURCE(n);
    }
    // Points into the caller's string, so it is valid only while that string lives unchanged.
    return stored.c_str();
}

// A class registered by the instance itself wins at once, even over a layer class of the same
// name. Otherwise the best fallback met on the way is returned, or null.
WindowClass* find_class(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    // A small integer in place of a name is a class atom, and the instance plays no part in that
    // lookup.
    if (IS_INTRESOURCE(name))
        return class_by_atom(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
    // Comes before the search so that the layer's own classes are in the list.
    register_system_classes();
    WindowClass* global = nullptr;
    for (auto& c : classes()) {
        if (strcasecmp(c->name.c_str(), name) != 0) continue;
        if (c->instance == instance && !c->system) return c.get();
        // A system or CS_GLOBALCLASS entry replaces an earlier candidate; another kind of entry is
        // kept only while there is no candidate yet.
        if (c->system || (c->style & CS_GLOBALCLASS) || !global) global = c.get();
    }
    return global;
}

WindowClass* class_by_atom(WORD atom) {
    for (auto& c : classes())
        if (c->atom == atom) return c.get();
    return nullptr;
}

// Stores the class without checking it; RegisterClass does its checks before calling. The names
// are copied into strings, so the caller's buffers need not outlive the call.
static WORD add_class(const WNDCLASS* wc, bool system) {
    auto c = std::make_unique<WindowClass>();
    c->atom = g_next_atom++;
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->window_extra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->menu_name = stored_resource_name(wc->lpszMenuName);
    // These bytes belong to the class and are shared by its windows, unlike the extra bytes that
    // each window gets from window_extra.
    c->class_extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
    c->system = system;
    // Read before the move, after which c is empty.
    WORD atom = c->atom;
    classes().push_back(std::move(c));
    return atom;
}

WORD register_layer_class(const WNDCLASS* wc) {
    // The system mark lets find_class return the class for every instance and makes
    // UnregisterClass pass over it.
    return add_class(wc, true);
}

}  // namespace zivo

using namespace zivo;

// Registers a class; fails when this instance already has one of that name.
extern "C" WORD RegisterClass(const WNDCLASS* wc) {
    // The order matters: null and integer names are ruled out before the first character is read.
    // The name must be a non-empty text, and each extra size must lie between 0 and 1024.
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) ||
        !*wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 1024 ||
        wc->cbWndExtra > 1024)
        return 0;
    register_system_classes();
    // System classes and other instances are left out of the duplicate test, so a program may
    // register a name the layer also uses. find_class then prefers the program's class for that
    // instance.
    for (auto& c : classes())
        if (!c->system && c->instance == wc->hInstance &&
            strcasecmp(c->name.c_str(), wc->lpszClassName) == 0)
            return 0;
    return add_class(wc, false);
}

// Removes a class of the instance; fails while windows of the class exist.
extern "C" BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance) {
    if (!class_name) return FALSE;
    auto& list = classes();
    for (size_t i = 0; i < list.size(); ++i) {
        WindowClass* c = list[i].get();
        if (c->system || c->instance != instance) continue;
        // Compares the atom when an integer was passed, and the name without regard to case
        // otherwise.
        if (IS_INTRESOURCE(class_name)
                ? c->atom != static_cast<WORD>(reinterpret_cast<uintptr_t>(class_name))
                : strcasecmp(c->name.c_str(), class_name) != 0)
            continue;
        // A window holds a plain pointer to its class, so erasing a class in use would leave that
        // pointer dangling.
        for (HWND h : all_windows())
            if (win(h) && win(h)->cls == c) return FALSE;
        list.erase(list.begin() + static_cast<long>(i));
        return TRUE;
    }
    return FALSE;
}

// Fills wc with the class's registration (the name pointer points into the layer's copy).
extern "C" BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc) {
    // The lookup follows the same preference as window creation, so this describes the class that
    // CreateWindowEx would pick.
    WindowClass* c = find_class(class_name, instance);
    if (!c || !wc) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = static_cast<int>(c->class_extra.size());
    wc->cbWndExtra = c->window_extra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    // May be an integer resource, null, or a pointer into the class's own string; such a pointer
    // dies with the class.
    wc->lpszMenuName = resource_name_of(c->menu_name);
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

// Reads a class word: the background brush, the cursor, the icon, the style, or extra bytes.
extern "C" WORD GetClassWord(HWND window, int index) {
    Window* w = win(window);
    if (!w) return 0;
    // The words are read from the class, so windows of one class give the same answers.
    WindowClass* c = w->cls;
    switch (index) {
        case GCW_HBRBACKGROUND:
            return c->background;
        case GCW_HCURSOR:
            return c->cursor;
        case GCW_HICON:
            return c->icon;
        case GCW_STYLE:
            return static_cast<WORD>(c->style);
        default:
            // The same rule as for window words: both bytes must lie inside the vector, and the
            // low byte comes first.
            if (index >= 0 && static_cast<size_t>(index) + 2 <= c->class_extra.size())
                return static_cast<WORD>(c->class_extra[static_cast<size_t>(index)] |
                                         (c->class_extra[static_cast<size_t>(index) + 1] << 8));
            return 0;
    }
}

// Sets a class word; returns the previous value.
extern "C" WORD SetClassWord(HWND window, int index, WORD value) {
    Window* w = win(window);
    if (!w) return 0;
    WindowClass* c = w->cls;
    // Read before the change. The new value then applies to every window of the class, not just
    // the one passed in.
    WORD old = GetClassWord(window, index);
    switch (index) {
        case GCW_HBRBACKGROUND:
            c->background = value;
            break;
        case GCW_HCURSOR:
            c->cursor = value;
            break;
        case GCW_HICON:
            c->icon = value;
            break;
        case GCW_STYLE:
            c->style = value;
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + 2 <= c->class_extra.size()) {
                c->class_extra[static_cast<size_t>(index)] = static_cast<BYTE>(value & 0xFF);
                c->class_extra[static_cast<size_t>(index) + 1] = static_cast<BYTE>(value >> 8);
            } else {
                // Reached when the index is neither a known word nor inside the extra bytes;
                // nothing was changed.
                return 0;
            }
    }
    return old;
}

extern "C" LONG GetClassLong(HWND window, int index) {
    Window* w = win(window);
    if (!w) return 0;
    // The style is read directly because GetClassWord would cut it to 16 bits. Other indexes give
    // the class word widened to a LONG.
    if (index == GCW_STYLE) return static_cast<LONG>(w->cls->style);
    return static_cast<LONG>(GetClassWord(window, index));
}

extern "C" int GetClassName(HWND window, LPSTR buffer, int size) {
    Window* w = win(window);
    if (!w || !buffer || size <= 0) return 0;
    int n = static_cast<int>(w->cls->name.size());
    // Keeps one byte for the terminator: the name "Button" with size 5 is stored as "Butt" and 4
    // is returned. A size of 1 leaves an empty string.
    if (n > size - 1) n = size - 1;
    memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}
