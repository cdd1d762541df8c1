// Save-bits: a top-level window whose class has CS_SAVEBITS (the menu popups and message boxes
// have it) keeps the screen pixels under it from the moment it is shown. When it is hidden or
// destroyed, the part of them that is still right is put back and the windows under it get no
// WM_PAINT there, so a picture a program drew outside WM_PAINT survives a menu or a message box.
// Whatever may change what lies under the window meanwhile takes its area out of the valid part,
// which is then invalidated as without save-bits: a device context made for a window below
// (BeginPaint, GetDC, the frame), an invalidation there, a window below that moves, is shown or
// hidden; a change of the system palette or a move of the save-bits window itself drops them all.
#include <algorithm>

#include "user_internal.h"

namespace zivo {

namespace {

int g_saving = 0;  // windows now holding saved pixels (most of the time none)

// The position of a top-level window in the z-order (0 frontmost); the desktop and the screen
// as a whole (0) lie behind everything.
long z_index(HWND top) {
    const std::vector<HWND>& v = desktop()->children;
    auto it = std::find(v.begin(), v.end(), top);
    return it == v.end() ? static_cast<long>(v.size()) : static_cast<long>(it - v.begin());
}

HWND top_handle(HWND owner) {
    Window* t = top_level_of(win(owner));
    return t ? t->handle : 0;
}

// Every window holding saved pixels (top-level, so among the desktop's children).
std::vector<Window*> savers() {
    std::vector<Window*> out;
    if (g_saving == 0) return out;
    for (HWND h : desktop()->children) {
        Window* s = win(h);
        if (s && s->saved_bits) out.push_back(s);
    }
    return out;
}

void drop(Window* s) {
    if (!s->saved_bits) return;
    s->saved_bits.reset();
    --g_saving;
}

// Takes `area` out of what the saver can put back; nothing left: the pixels go.
void lose(Window* s, const Region& area) {
    s->saved_bits->valid.subtract(area);
    if (s->saved_bits->valid.empty()) drop(s);
}

// What a window below may be about to paint: its update region and, when its frame is due, the
// whole window (screen coordinates).
Region pending_paint(const Window* w) {
    Region r;
    if (!really_visible(w)) return r;
    if (w->handle == desktop_handle()) {
        r = w->update;
        return r;
    }
    r = w->update;
    POINT o = client_origin_on_screen(w);
    r.offset(o.x, o.y);
    if (w->frame_dirty) r.add(window_rect_on_screen(w));
    return r;
}

}  // namespace

SavedBits::~SavedBits() {
    if (bitmap) DeleteObject(bitmap);
}

void save_bits_shown(Window* w) {
    if (!w || !is_top_level(w) || !w->cls || !(w->cls->style & CS_SAVEBITS)) return;
    drop(w);
    RECT rect = rect_intersect(window_rect_on_screen(w), desktop()->rect);
    if (rect_empty(rect)) return;
    RECT whole = desktop()->rect;
    HDC screen = create_window_dc(0, POINT{0, 0}, &whole, 1);
    if (!screen) return;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap =
        memory ? CreateCompatibleBitmap(screen, rect.right - rect.left, rect.bottom - rect.top) : 0;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
               rect.top, SRCCOPY);
        SelectObject(memory, old);
    }
    if (memory) DeleteDC(memory);
    release_window_dc(screen);
    if (!bitmap) return;
    auto bits = std::make_unique<SavedBits>();
    bits->bitmap = bitmap;
    bits->rect = rect;
    bits->valid = region_from(rect);
    // Pixels a window below has still to paint, or may paint through a DC it holds now, are not
    // the ones it will show once the saver has gone.
    long z = z_index(w->handle);
    for (HWND h : all_windows()) {
        Window* o = win(h);
        if (!o || o == w || (h != desktop_handle() && z_index(top_handle(h)) <= z)) continue;
        bits->valid.subtract(pending_paint(o));
    }
    for (const auto& [owner, area] : live_dc_areas())
        if (top_handle(owner) != w->handle && z_index(top_handle(owner)) > z)
            bits->valid.subtract(area);
    if (bits->valid.empty()) return;
    w->saved_bits = std::move(bits);
    ++g_saving;
}

Region save_bits_restore(Window* w, const Region& uncovered) {
    Region restored;
    if (!w || !w->saved_bits) return restored;
    SavedBits& bits = *w->saved_bits;
    restored = bits.valid;
    restored.intersect(uncovered);
    if (!restored.empty()) {
        HDC target = create_window_dc(0, POINT{0, 0}, restored.rects.data(),
                                      static_cast<int>(restored.rects.size()));
        HDC memory = target ? CreateCompatibleDC(target) : 0;
        if (memory) {
            HGDIOBJ old = SelectObject(memory, bits.bitmap);
            BitBlt(target, bits.rect.left, bits.rect.top, bits.rect.right - bits.rect.left,
                   bits.rect.bottom - bits.rect.top, memory, 0, 0, SRCCOPY);
            SelectObject(memory, old);
            DeleteDC(memory);
        } else {
            restored.clear();
        }
        if (target) release_window_dc(target);
    }
    drop(w);
    return restored;
}

void save_bits_touched(HWND owner, const Region& area) {
    if (g_saving == 0 || area.empty()) return;
    HWND top = owner == desktop_handle() ? 0 : top_handle(owner);
    long z = top ? z_index(top) : 1L << 30;
    for (Window* s : savers()) {
        if (s->handle == top || z < z_index(s->handle)) continue;  // its own, or in front of it
        if (area.intersects(s->saved_bits->rect)) lose(s, area);
    }
}

void save_bits_geometry(Window* w, const RECT& old_rect, const RECT& new_rect, bool restacked,
                        bool shown_or_hidden) {
    if (g_saving == 0) return;
    bool moved = old_rect.left != new_rect.left || old_rect.top != new_rect.top ||
                 old_rect.right != new_rect.right || old_rect.bottom != new_rect.bottom;
    if (w->saved_bits) {
        // Moved, its pixels are no longer under it; raised, what was in front of it is now under
        // it and was not saved.
        if (moved || restacked) drop(w);
        return;
    }
    if (!moved && !restacked && !shown_or_hidden) return;
    Region both = region_from(old_rect);
    both.add(new_rect);
    save_bits_touched(w->handle, both);
}

void save_bits_forget_all() {
    for (Window* s : savers()) drop(s);
}

}  // namespace zivo
