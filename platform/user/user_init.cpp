// Start-up of USER: the hooks by which GDI learns which window is in the foreground and tells
// the window manager about system palette changes (WM_PALETTEISCHANGING, WM_PALETTECHANGED), and
// the system colours GDI uses for brushes given as a colour index + 1.
#include "user_internal.h"

namespace zivo {

namespace {
bool is_foreground(HWND window) {
    Window* w = win(window);
    if (!w) return false;
    Window* top = top_level_of(w);
    return top && top->handle == GetActiveWindow();
}

std::vector<HWND> top_level_windows() {
    std::vector<HWND> out;
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (w && !(w->ex_style & WS_EX_TOPMOST)) out.push_back(h);
    }
    return out;
}

void palette_changing(HWND changer) {
    for (HWND h : top_level_windows()) send(h, WM_PALETTEISCHANGING, changer, 0);
}

void palette_changed(HWND changer) {
    // The windows under a save-bits window redraw for the new palette, hidden there: what it
    // saved no longer matches what they would show.
    save_bits_forget_all();
    for (HWND h : top_level_windows()) send(h, WM_PALETTECHANGED, changer, 0);
}
}  // namespace

void register_system_classes() {
    register_control_classes();
}

void ensure_user_init() {
    static bool done = false;
    if (done) return;
    done = true;
    screen_init();
    gdi_hooks hooks;
    hooks.is_foreground = is_foreground;
    hooks.palette_changing = palette_changing;
    hooks.palette_changed = palette_changed;
    hooks.sys_color = sys_color;
    set_gdi_hooks(hooks);
    set_top_level_source(list_top_level_windows);
}

}  // namespace zivo
