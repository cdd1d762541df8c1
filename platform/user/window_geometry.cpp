// Window geometry: the frame layout, AdjustWindowRect, SetWindowPos, MoveWindow, ShowWindow, the
// rectangles in client and screen coordinates, visible regions, and the uncovering rule: every
// change of position, size, z-order or visibility invalidates what it uncovers (there is no
// backing store, as on Windows 3.x).
#include <algorithm>

#include "user_internal.h"

namespace zivo {

// WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be set. A plain non-zero
// test would also accept a window that has just a border.
bool has_caption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

// Gives one width that callers use on all four sides. The order of the tests matters: a sizing
// frame wins over a dialog frame, which wins over a thin border. A captioned window has both bits
// of WS_CAPTION set, so it does not equal WS_DLGFRAME and falls through to the WS_BORDER case
// unless another style applies.
int frame_border(DWORD style, DWORD ex_style) {
    if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
    if ((ex_style & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME)
        return GetSystemMetrics(SM_CXDLGFRAME);
    if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
    return 0;
}

// Works down the window from the top, with y as the first row not yet taken. The rectangles are
// relative to the window's own top left corner, and parts that the style does not ask for keep
// their initial values.
FrameLayout frame_layout(const Window* w) {
    FrameLayout f;
    int width = w->rect.right - w->rect.left;
    int height = w->rect.bottom - w->rect.top;
    int b = frame_border(w->style, w->ex_style);
    f.border = b;
    int y = b;
    if (has_caption(w->style)) {
        int ch = GetSystemMetrics(SM_CYCAPTION);
        // With a border of 4 and SM_CYCAPTION of 20 the caption runs from 4 to 23, bottom
        // excluded. Row 23 is the line and the next part starts at 24.
        f.caption = RECT{b, b, width - b, b + ch - 1};  // the line under it is not included
        int size = ch - 1;
        int right = width - b;
        // The system-menu box at the left end, the minimise and maximise buttons at the right.
        if (w->style & WS_SYSMENU) f.system_box = RECT{b, b, b + size, b + size};
        // The maximise button takes the right end. Moving right inwards puts the minimise button
        // beside it, while without a maximise button the minimise button gets the end itself.
        if (w->style & WS_MAXIMIZEBOX) {
            f.max_button = RECT{right - size, b, right, b + size};
            right -= size;
        }
        if (w->style & WS_MINIMIZEBOX) f.min_button = RECT{right - size, b, right, b + size};
        y += ch;
    }
    // The number of rows depends on the width inside the border, so a change of width alone can
    // also move the top of the client area.
    if (!(w->style & WS_CHILD) && w->menu && !(w->style & WS_MINIMIZE)) {
        int rows = menu_bar_rows(w->menu, width - 2 * b);
        f.menu_rows = rows;
        f.menu_bar = RECT{b, y, width - b, y + rows * GetSystemMetrics(SM_CYMENU)};
        // With y at 24, one row and SM_CYMENU of 18, the bar spans 24 to 42 and the client area
        // starts at 43.
        y = f.menu_bar.bottom + 1;  // one line separates the bar from the client area
    }
    RECT c{b, y, width - b, height - b};
    // A window smaller than its own frame gets an empty client area instead of an inverted one.
    // The scroll bar sizes below rely on these differences not being negative.
    if (c.bottom < c.top) c.bottom = c.top;
    if (c.right < c.left) c.right = c.left;
    if (!(w->style & WS_MINIMIZE)) {
        bool v = (w->style & WS_VSCROLL) != 0;
        bool h = (w->style & WS_HSCROLL) != 0;
        if (v) {
            int cx = std::min(GetSystemMetrics(SM_CXVSCROLL), c.right - c.left);
            f.vscroll = RECT{c.right - cx, c.top, c.right, c.bottom};
            c.right -= cx;
        }
        // The horizontal bar is cut off after the vertical one, so it spans the narrowed width.
        // With both, the vertical bar is then shortened and the corner goes to size_box. For a
        // client area of 100 by 100 and bars of 16, the vertical bar covers 84 to 100 across and 0
        // to 84 down, and the box covers 84 to 100 both ways.
        if (h) {
            int cy = std::min(GetSystemMetrics(SM_CYHSCROLL), c.bottom - c.top);
            f.hscroll = RECT{c.left, c.bottom - cy, c.right, c.bottom};
            c.bottom -= cy;
            if (v) {
                f.vscroll.bottom = c.bottom;
                f.size_box = RECT{c.right, c.bottom, f.vscroll.right, f.hscroll.bottom};
            }
        }
    } else {
        // A minimised window keeps the width of its client area but no height, and has no scroll
        // bars.
        c.bottom = c.top;
    }
    f.client = c;
    return f;
}

// The client rectangle is a stored result of frame_layout, so it has to be computed again after a
// change of rectangle, style or menu. The desktop's is left as it is.
void update_client_rect(Window* w) {
    if (w->handle == desktop_handle()) return;
    w->client = frame_layout(w).client;
}

// Builds the part of a window that shows, in screen coordinates, by starting from its whole
// rectangle and cutting away what limits or covers it. A window that is not really visible yields
// an empty region, which expose_changes takes as nothing to paint.
Region visible_window_region(const Window* w) {
    Region r;
    if (!really_visible(w)) return r;
    if (w->handle == desktop_handle()) {
        r.add(w->rect);
        for (HWND h : w->children) {
            Window* c = win(h);
            if (c && (c->style & WS_VISIBLE)) r.subtract(window_rect_on_screen(c));
        }
        return r;
    }
    r.add(window_rect_on_screen(w));
    // Clip by every ancestor's client area and by the siblings in front of each level.
    const Window* level = w;
    // Each turn clips to the parent's client area, removes the siblings in front, then repeats
    // with the parent as the level. A child is thereby also cut by windows that cover its parent
    // or grandparent. Top-level windows are clipped to the whole desktop rectangle.
    while (level && level->handle != desktop_handle()) {
        const Window* parent = win(level->parent);
        if (!parent) break;
        if (parent->handle == desktop_handle())
            r.intersect(parent->rect);
        else
            r.intersect(client_rect_on_screen(parent));
        for (HWND h : parent->children) {
            // The children are listed from front to back, so the siblings ahead of this entry are
            // in front of it and the rest cannot cover it.
            if (h == level->handle) break;
            Window* s = win(h);
            // Siblings for which hit_transparent holds do not clip what lies behind them.
            if (s && (s->style & WS_VISIBLE) && !hit_transparent(s))
                r.subtract(window_rect_on_screen(s));
        }
        level = parent;
    }
    // Children are always clipped out (as with WS_CLIPCHILDREN).
    for (HWND h : w->children) {
        Window* c = win(h);
        if (c && (c->style & WS_VISIBLE)) r.subtract(window_rect_on_screen(c));
    }
    return r;
}

// The desktop has no frame to cut away, so its window region serves as its client region too.
Region visible_client_region(const Window* w) {
    Region r = visible_window_region(w);
    if (w->handle != desktop_handle()) r.intersect(client_rect_on_screen(w));
    return r;
}

// Records what each window shows so that expose_changes can compare it afterwards. It must be
// taken before any rectangle, style bit or z-order is changed, or the difference is lost.
ExposeSnapshot take_expose_snapshot() {
    ExposeSnapshot s;
    for (HWND h : all_windows()) {
        Window* w = win(h);
        ExposeSnapshot::Entry e;
        e.handle = h;
        e.window = visible_window_region(w);
        e.client = visible_client_region(w);
        e.client_origin = client_origin_on_screen(w);
        e.window_size = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        s.entries.push_back(std::move(e));
    }
    return s;
}

// The visible regions are kept in screen coordinates while invalidation works on client
// rectangles, so a copy is shifted back by the client origin.
static Region to_client(const Region& screen, const Window* w) {
    Region r = screen;
    POINT o = client_origin_on_screen(w);
    r.offset(-o.x, -o.y);
    return r;
}

// Call this after the change, with the snapshot from before it. For each window that shows now, it
// invalidates what did not show then. The restored region is in screen coordinates and holds
// pixels already put back, so it is left out; null means that nothing was put back.
void expose_changes(const ExposeSnapshot& before, const Region* restored) {
    for (HWND h : all_windows()) {
        Window* w = win(h);
        if (!w) continue;
        const ExposeSnapshot::Entry* old = nullptr;
        for (const auto& e : before.entries)
            if (e.handle == h) old = &e;
        Region now_window = visible_window_region(w);
        // Hidden and fully covered windows are passed over. They are dealt with by the later
        // change that brings them into view.
        if (now_window.empty()) continue;
        Region now_client = visible_client_region(w);
        // The desktop's fresh region goes into its update region directly, without a shift to
        // client coordinates, and it has no frame to mark.
        if (w->handle == desktop_handle()) {
            Region fresh = now_window;
            if (old) fresh.subtract(old->window);
            if (restored) fresh.subtract(*restored);
            if (!fresh.empty()) {
                w->update.add(fresh);
                w->erase = true;
            }
            continue;
        }
        POINT origin = client_origin_on_screen(w);
        RECT size{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        // A window that was not shown at all before is painted whole; one that a save-bits
        // window covered entirely, and that is uncovered now, only where nothing was put back.
        bool moved = !old || (old->window.empty() && !restored) ||
                     origin.x != old->client_origin.x || origin.y != old->client_origin.y;
        // Moved contents are not copied along: a new client origin means painting the whole client
        // area and the frame again.
        if (moved) {
            invalidate_client(w, nullptr, true);
            w->frame_dirty = true;
            continue;
        }
        bool resized =
            size.right != old->window_size.right || size.bottom != old->window_size.bottom;
        // Now minus before leaves just the newly shown part, so a window that merely shrinks gets
        // no client rectangle from this.
        Region fresh_client = now_client;
        fresh_client.subtract(old->client);
        if (restored) fresh_client.subtract(*restored);
        for (const RECT& r : to_client(fresh_client, w).rects) invalidate_client(w, &r, true);
        // The frame is what shows of the window outside its client area. Subtracting the old
        // frame, not the old window, means that an area which turned from client into frame, as
        // when a scroll bar appears, counts as fresh.
        Region fresh_frame = now_window;
        fresh_frame.subtract(now_client);
        Region old_frame = old->window;
        old_frame.subtract(old->client);
        fresh_frame.subtract(old_frame);
        if (restored) fresh_frame.subtract(*restored);
        // A new size marks the frame even when nothing was uncovered, because the caption, buttons
        // and scroll bars are placed from the window's width and height.
        if (resized || !fresh_frame.empty()) w->frame_dirty = true;
    }
    refresh_window_dcs();
}

// Reports the state from the style bits, with minimised tested first, and the client size with the
// width in the low word. The style and the client rectangle must be up to date before the call.
static void send_size(Window* w) {
    WPARAM kind = (w->style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (w->style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                             : SIZE_RESTORED;
    send(w->handle, WM_SIZE, kind,
         MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
}

// The common path of SetWindowPos and the size-changing calls (scroll bars, menus, ShowWindow).
bool set_window_pos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags,
                    bool force_size_message) {
    // The handle outlives the pointer: a window procedure that receives a message below may
    // destroy the window, so w is looked up again from it after each send.
    HWND handle = w->handle;
    ExposeSnapshot before = take_expose_snapshot();
    RECT old_rect = w->rect;
    RECT old_client = w->client;
    RECT old_screen_rect = window_rect_on_screen(w);
    Window* p = win(w->parent);
    // The position among the parent's children, compared before and after, shows whether the
    // z-order really changed. Without a parent it is 0 both times.
    auto stack_place = [&] {
        if (!p) return 0L;
        auto it = std::find(p->children.begin(), p->children.end(), handle);
        return static_cast<long>(it - p->children.begin());
    };
    long old_place = stack_place();
    // A move carries the old width and height along, so that SWP_NOSIZE keeps the size. The size
    // step below then works from the new left and top.
    if (!(flags & SWP_NOMOVE)) {
        int width = w->rect.right - w->rect.left, height = w->rect.bottom - w->rect.top;
        w->rect = RECT{x, y, x + width, y + height};
    }
    if (!(flags & SWP_NOSIZE)) {
        // A sizable top-level window is never larger than the screen with its frame around it
        // (the maximum tracking size of Windows 3.1).
        if (is_top_level(w) && (w->style & WS_THICKFRAME)) {
            // With a border of 4 and a screen 640 wide, the limit is 648, the same width that
            // maximised_rect gives.
            int b = frame_border(w->style, w->ex_style);
            cx = std::min(cx, desktop()->rect.right + 2 * b);
            cy = std::min(cy, desktop()->rect.bottom + 2 * b);
        }
        w->rect.right = w->rect.left + std::max(cx, 0);
        w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (p) {
            // The window is taken out before its new place is looked up, so it cannot appear
            // twice. In A, B, C, placing A after B gives B, C and then B, A, C.
            auto& v = p->children;
            v.erase(std::remove(v.begin(), v.end(), handle), v.end());
            if (after == HWND_BOTTOM) {
                v.push_back(handle);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                v.insert(v.begin(), handle);
            } else {
                // When the window to insert behind is not among the siblings, the moved one goes
                // to the front.
                auto it = std::find(v.begin(), v.end(), after);
                v.insert(it == v.end() ? v.begin() : it + 1, handle);
            }
        }
    }
    // These must be worked out before the style bits change. They are true for a real change of
    // visibility, not for showing a window that is already visible.
    bool showing = (flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE);
    bool hiding = (flags & SWP_HIDEWINDOW) && (w->style & WS_VISIBLE);
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    // The rectangle and the style are final here. The exposure step, the size comparison and the
    // messages below all read the client rectangle this stores.
    update_client_rect(w);
    if (flags & SWP_FRAMECHANGED) w->frame_dirty = true;
    save_bits_geometry(w, old_screen_rect, window_rect_on_screen(w), stack_place() != old_place,
                       showing || hiding);
    // A save-bits window that goes puts back what it saved, before the windows under it are
    // told what they must repaint; one that comes saves what it covers.
    Region restored;
    if (hiding && w->saved_bits && !(flags & SWP_NOREDRAW)) {
        // What the window and its children showed.
        Region uncovered;
        // A window's own visible region has its children cut out, so theirs are added back to get
        // everything the window covered on the screen.
        for (const auto& e : before.entries)
            if (e.handle == handle || IsChild(handle, e.handle)) uncovered.add(e.window);
        restored = save_bits_restore(w, uncovered);
    } else if (hiding) {
        save_bits_restore(w, Region{});
    }
    if (showing) save_bits_shown(w);
    if (flags & SWP_NOREDRAW) {
        // SWP_NOREDRAW holds back painting for this window alone. The exposure step still runs, so
        // windows it uncovers are invalidated, and afterwards this window's own paint state is put
        // back as it was.
        Region keep = w->update;
        bool keep_erase = w->erase, keep_frame = w->frame_dirty;
        expose_changes(before);
        w->update = keep;
        w->erase = keep_erase;
        w->frame_dirty = keep_frame;
    } else {
        // An empty region is passed as null because expose_changes treats the two differently:
        // with a non-null one, a window that was wholly covered is not painted whole.
        expose_changes(before, restored.empty() ? nullptr : &restored);
        int ow = old_client.right - old_client.left, oh = old_client.bottom - old_client.top;
        int nw = w->client.right - w->client.left, nh = w->client.bottom - w->client.top;
        // Classes with these styles lay out their contents by size, so the newly shown strip is
        // not enough and the whole client area is invalidated.
        if (((w->cls->style & CS_HREDRAW) && ow != nw) ||
            ((w->cls->style & CS_VREDRAW) && oh != nh))
            invalidate_client(w, nullptr, true);
    }
    bool size_changed =
        (old_client.right - old_client.left) != (w->client.right - w->client.left) ||
        (old_client.bottom - old_client.top) != (w->client.bottom - w->client.top);
    // A shift of the client area inside the window counts as a move too, as when a menu bar comes
    // or goes while the window rectangle stays put.
    bool moved = old_rect.left != w->rect.left || old_rect.top != w->rect.top ||
                 old_client.left != w->client.left || old_client.top != w->client.top;
    // WM_SIZE goes out before WM_MOVE, and neither is sent until the window is marked as created.
    // ShowWindow forces WM_SIZE when it maximises, minimises or restores, since the state may
    // change while the client size does not.
    if (w->created && (size_changed || force_size_message)) send_size(w);
    // A window destroyed by its own handler still counts as success; there is nothing more to do
    // for it.
    if ((w = win(handle)) == nullptr) return true;
    if (w->created && moved)
        send(handle, WM_MOVE, 0,
             MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
    if ((w = win(handle)) == nullptr) return true;
    // Activation here is tied to going from hidden to shown. ShowWindow handles windows that were
    // already visible.
    if (is_top_level(w) && !(flags & SWP_NOACTIVATE) && showing) SetActiveWindow(handle);
    if (hiding) {
        hidden_window(handle);
    }
    return true;
}

// The border is pushed outside the area so that the inside of the frame fills it. With a border of
// 4, a 640 by 480 screen gives -4, -4, 644, 484. A child fills its parent's client area, whose
// origin is 0, 0.
RECT maximised_rect(const Window* w) {
    int b = frame_border(w->style, w->ex_style);
    const Window* p = win(w->parent);
    RECT area = (p && p->handle != desktop_handle())
                    ? RECT{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top}
                    : desktop()->rect;
    return RECT{area.left - b, area.top - b, area.right + b, area.bottom + b};
}

RECT minimised_rect(const Window* w) {
    int b = frame_border(w->style, w->ex_style);
    int height = 2 * b + GetSystemMetrics(SM_CYCAPTION);
    int width = 160;
    // One slot per minimised top-level window along the bottom edge of the screen.
    int slot = 0;
    for (HWND h : desktop()->children) {
        Window* o = win(h);
        if (o && o != w && (o->style & WS_MINIMIZE)) ++slot;
    }
    RECT s = desktop()->rect;
    // The slot is the number of other minimised windows. On a screen 800 wide, slot 3 starts at
    // 492, while slot 4 would start at 656 and wraps to 656 % 640 = 16. The lower bound of 1
    // avoids a division by zero on a screen no wider than one slot.
    int x = (slot * (width + 4)) % std::max(1, s.right - width);
    return RECT{x, s.bottom - height, x + width, s.bottom};
}

}  // namespace zivo

using namespace zivo;

// Unknown handles and the desktop are refused here, so set_window_pos can count on a valid window.
extern "C" BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height,
                             UINT flags) {
    Window* w = win(window);
    if (!w || window == desktop_handle()) return FALSE;
    return set_window_pos(w, insert_after, x, y, width, height, flags, false);
}

extern "C" BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // The insert-after handle of 0 is ignored because of SWP_NOZORDER.
    return SetWindowPos(window, 0, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL BringWindowToTop(HWND window) {
    // This changes the z-order alone. Without SWP_SHOWWINDOW a hidden window stays hidden, and no
    // activation follows.
    return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was visible before, not whether the call worked. WM_SHOWWINDOW is
// sent ahead of the change and just when the visibility will change; its handler may destroy the
// window, hence the new lookup after each send.
extern "C" BOOL ShowWindow(HWND window, int command) {
    Window* w = win(window);
    if (!w || window == desktop_handle()) return FALSE;
    BOOL was_visible = (w->style & WS_VISIBLE) != 0;
    bool activate = true;
    switch (command) {
        case SW_HIDE:
            if (!was_visible) return FALSE;
            send(window, WM_SHOWWINDOW, FALSE, 0);
            if (!(w = win(window))) return was_visible;
            set_window_pos(w, 0, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE,
                           false);
            return was_visible;
        case SW_SHOWMAXIMIZED: {
            // The normal rectangle is saved just when leaving the normal state. Going from
            // minimised to maximised must not overwrite it with the minimised rectangle.
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal_rect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            RECT r = maximised_rect(w);
            if (!was_visible) send(window, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = win(window))) return was_visible;
            set_window_pos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_SHOWWINDOW, true);
            break;
        }
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE: {
            if (!(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) w->normal_rect = w->rect;
            RECT r = minimised_rect(w);
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            // Of the three minimising commands, SW_SHOWMINIMIZED is the one that activates. After
            // the others, a window that is still active goes through hidden_window, as a hidden
            // one does.
            activate = command == SW_SHOWMINIMIZED;
            if (!was_visible) send(window, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = win(window))) return was_visible;
            set_window_pos(w, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_SHOWWINDOW | SWP_NOZORDER | (activate ? 0 : SWP_NOACTIVATE), true);
            if (!activate && (w = win(window)) && GetActiveWindow() == window) {
                hidden_window(window);
            }
            break;
        }
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWNOACTIVATE: {
            activate = command != SW_SHOWNOACTIVATE;
            if (!was_visible) send(window, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = win(window))) return was_visible;
            if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) {
                // Both bits are cleared before the move so that the layout and WM_SIZE see a
                // normal window. A window that was maximised before it was minimised therefore
                // returns to its normal rectangle, not to the maximised one.
                w->style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
                RECT r = w->normal_rect;
                set_window_pos(w, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                               SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE), true);
            } else {
                set_window_pos(w, 0, 0, 0, 0, 0,
                               SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                                   (activate ? 0 : SWP_NOACTIVATE),
                               false);
            }
            break;
        }
        case SW_SHOW:
        case SW_SHOWNA:
        default:
            // An unknown command lands here as well and shows the window without activating it.
            activate = command == SW_SHOW;
            if (!was_visible) send(window, WM_SHOWWINDOW, TRUE, 0);
            if (!(w = win(window))) return was_visible;
            set_window_pos(w, 0, 0, 0, 0, 0,
                           SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER |
                               (activate ? 0 : SWP_NOACTIVATE),
                           false);
            break;
    }
    // Covers the window that was visible already, which set_window_pos does not activate.
    if ((w = win(window)) && activate && is_top_level(w) && GetActiveWindow() != window)
        SetActiveWindow(window);
    return was_visible;
}

// An unknown window gives an all-zero rectangle, so the caller's variable is set in either case.
extern "C" void GetWindowRect(HWND window, RECT* rect) {
    Window* w = win(window);
    if (!rect) return;
    *rect = w ? window_rect_on_screen(w) : RECT{0, 0, 0, 0};
}

extern "C" void GetClientRect(HWND window, RECT* rect) {
    Window* w = win(window);
    if (!rect) return;
    *rect = w ? RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}
              : RECT{0, 0, 0, 0};
}

// With an unknown window or a null pointer nothing happens, and the point keeps its client
// coordinates.
extern "C" void ClientToScreen(HWND window, POINT* point) {
    Window* w = win(window);
    if (!w || !point) return;
    POINT o = client_origin_on_screen(w);
    point->x += o.x;
    point->y += o.y;
}

extern "C" void ScreenToClient(HWND window, POINT* point) {
    Window* w = win(window);
    if (!w || !point) return;
    POINT o = client_origin_on_screen(w);
    point->x -= o.x;
    point->y -= o.y;
}

// A handle of 0 stands for the screen, and an unknown handle is treated the same way. With client
// origins at 100, 50 and 30, 20, the point 5, 5 becomes 75, 35.
extern "C" void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
    Window* f = from ? win(from) : nullptr;
    Window* t = to ? win(to) : nullptr;
    POINT a = f ? client_origin_on_screen(f) : POINT{0, 0};
    POINT b = t ? client_origin_on_screen(t) : POINT{0, 0};
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
}

// Grows a client rectangle to the window rectangle of the style. As in Windows 3.1, a menu adds
// SM_CYMENU, while the menu bar itself also takes the line under it: callers that size a window
// from AdjustWindowRect find the client area one line shorter than asked.
extern "C" BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
    if (!rect) return FALSE;
    // With a border of 4, a caption of 20 and a menu of 18, the rectangle 0, 0, 100, 100 becomes
    // -4, -42, 104, 104. Scroll bars in the style add nothing, and the menu counts as one row
    // however many it will wrap to.
    int b = frame_border(style, ex_style);
    rect->left -= b;
    rect->right += b;
    rect->top -= b;
    rect->bottom += b;
    if (has_caption(style)) rect->top -= GetSystemMetrics(SM_CYCAPTION);
    if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
    return TRUE;
}

extern "C" BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}
