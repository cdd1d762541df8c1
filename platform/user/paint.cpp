// Painting: update regions, BeginPaint/EndPaint, window DCs, InvalidateRect, ValidateRect,
// UpdateWindow and ScrollWindow. A window DC draws straight onto the screen, clipped to the
// window's visible region (and, for BeginPaint, to the update region).
#include <algorithm>
#include <vector>

#include "user_internal.h"

namespace zivo {

namespace {
struct LiveDc {
    HDC dc;
    HWND window;  // 0: a DC of the whole screen (GetDC(0))
    bool whole;
    bool has_clip;
    Region clip;  // screen coordinates (BeginPaint's update region)
    Region area;  // where it may draw if nothing covered the window (screen coordinates)
};
std::vector<LiveDc> g_dcs;

void set_region(HDC dc, Window* w, bool whole, const Region* clip) {
    Region vis = whole ? visible_window_region(w) : visible_client_region(w);
    if (clip) vis.intersect(*clip);
    POINT origin = whole ? window_origin_on_screen(w) : client_origin_on_screen(w);
    set_window_dc_region(dc, origin, vis.rects.data(), static_cast<int>(vis.rects.size()));
}
}  // namespace

HDC make_dc(Window* w, bool whole, const Region* clip) {
    Region vis = whole ? visible_window_region(w) : visible_client_region(w);
    if (clip) vis.intersect(*clip);
    POINT origin = whole ? window_origin_on_screen(w) : client_origin_on_screen(w);
    HDC dc =
        create_window_dc(w->handle, origin, vis.rects.data(), static_cast<int>(vis.rects.size()));
    if (!dc) return dc;
    // What the DC would draw on were the window not covered: the pixels saved under a
    // save-bits window in front of it there may no longer be the ones to show.
    Region area = region_from(whole ? window_rect_on_screen(w) : client_rect_on_screen(w));
    if (clip) area.intersect(*clip);
    save_bits_touched(w->handle, area);
    g_dcs.push_back(LiveDc{dc, w->handle, whole, clip != nullptr, clip ? *clip : Region{}, area});
    return dc;
}

std::vector<std::pair<HWND, Region>> live_dc_areas() {
    std::vector<std::pair<HWND, Region>> out;
    for (const LiveDc& d : g_dcs) out.emplace_back(d.window, d.area);
    return out;
}

void release_dc(HDC dc) {
    auto it = std::find_if(g_dcs.begin(), g_dcs.end(), [&](const LiveDc& d) { return d.dc == dc; });
    if (it == g_dcs.end()) return;
    g_dcs.erase(it);
    release_window_dc(dc);
}

void refresh_window_dcs() {
    for (LiveDc& d : g_dcs) {
        Window* w = d.window ? win(d.window) : nullptr;
        if (w) set_region(d.dc, w, d.whole, d.has_clip ? &d.clip : nullptr);
    }
}

void invalidate_client(Window* w, const RECT* rect, bool erase) {
    RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT r = rect ? rect_intersect(*rect, all) : all;
    if (rect_empty(r)) return;
    w->update.add(r);
    if (erase) w->erase = true;
    POINT o = client_origin_on_screen(w);
    save_bits_touched(w->handle, region_from(rect_offset(r, o.x, o.y)));
}

void invalidate_frame(Window* w) {
    w->frame_dirty = true;
}

void invalidate_screen_area(const Region& area) {
    for (HWND h : all_windows()) {
        Window* w = win(h);
        if (!w) continue;
        Region c = visible_client_region(w);
        c.intersect(area);
        if (c.empty()) continue;
        if (w->handle == desktop_handle()) {
            w->update.add(c);
            w->erase = true;
            continue;
        }
        POINT o = client_origin_on_screen(w);
        c.offset(-o.x, -o.y);
        for (const RECT& r : c.rects) invalidate_client(w, &r, true);
    }
}

bool needs_paint(const Window* w) {
    return !w->update.empty() || w->internal_paint || w->frame_dirty;
}

void send_nc_paint(Window* w) {
    w->frame_dirty = false;
    send(w->handle, WM_NCPAINT, 1, 0);
}

}  // namespace zivo

using namespace zivo;

// Starts painting: WM_NCPAINT when the frame is due, WM_ERASEBKGND when the region was invalidated
// with erasing. The DC is clipped to the update region, which is then empty.
extern "C" HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Window* w = win(window);
    if (!w || !paint) return 0;
    *paint = PAINTSTRUCT{};
    if (w->frame_dirty) {
        send_nc_paint(w);
        if (!(w = win(window))) return 0;
    }
    Region update = w->update;
    bool erase = w->erase;
    w->update.clear();
    w->erase = false;
    w->internal_paint = false;
    POINT o = client_origin_on_screen(w);
    Region screen_update = update;
    screen_update.offset(o.x, o.y);
    HDC dc = make_dc(w, false, &screen_update);
    paint->hdc = dc;
    paint->rcPaint = update.bounds();
    paint->fErase = FALSE;
    if (erase && dc) paint->fErase = send(window, WM_ERASEBKGND, dc, 0) ? FALSE : TRUE;
    return dc;
}

extern "C" void EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) release_dc(paint->hdc);
}

extern "C" HDC GetDC(HWND window) {
    Window* w = window ? win(window) : desktop();
    if (!w) return 0;
    if (!window) {
        // The whole screen, drawn over every window.
        RECT s = desktop()->rect;
        HDC dc = create_window_dc(0, POINT{0, 0}, &s, 1);
        if (dc) {
            save_bits_touched(0, region_from(s));
            g_dcs.push_back(LiveDc{dc, 0, true, false, Region{}, region_from(s)});
        }
        return dc;
    }
    return make_dc(w, false, nullptr);
}

extern "C" HDC GetWindowDC(HWND window) {
    Window* w = window ? win(window) : desktop();
    if (!w) return 0;
    return make_dc(w, true, nullptr);
}

extern "C" int ReleaseDC(HWND, HDC dc) {
    if (!dc) return 0;
    auto found = is_window_dc(dc);
    if (!found) return 0;
    release_dc(dc);
    if (is_window_dc(dc)) release_window_dc(dc);  // a GetDC(0) screen DC
    return 1;
}

// Adds to the update region (client coordinates); NULL window: every window.
extern "C" void InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (!window) {
        for (HWND h : all_windows()) {
            Window* w = win(h);
            if (!w) continue;
            invalidate_client(w, nullptr, true);
            w->frame_dirty = true;
        }
        return;
    }
    Window* w = win(window);
    if (w) invalidate_client(w, rect, erase != FALSE);
}

extern "C" void ValidateRect(HWND window, const RECT* rect) {
    Window* w = win(window);
    if (!w) return;
    if (rect)
        w->update.subtract(*rect);
    else
        w->update.clear();
    if (w->update.empty()) {
        w->erase = false;
        w->internal_paint = false;
    }
}

extern "C" BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase) {
    Window* w = win(window);
    if (!w) return FALSE;
    if (rect) *rect = w->update.bounds();
    if (erase && w->erase && !w->update.empty()) {
        POINT o = client_origin_on_screen(w);
        Region screen_update = w->update;
        screen_update.offset(o.x, o.y);
        HDC dc = make_dc(w, false, &screen_update);
        if (dc) {
            w->erase = false;
            send(window, WM_ERASEBKGND, dc, 0);
            release_dc(dc);
        }
    }
    w = win(window);
    return w && !w->update.empty();
}

extern "C" void UpdateWindow(HWND window) {
    Window* w = win(window);
    if (!w || !really_visible(w)) return;
    if (w->frame_dirty && w->update.empty() && !w->internal_paint) {
        send_nc_paint(w);
        return;
    }
    if (!w->update.empty() || w->internal_paint) {
        w->internal_paint = false;
        send(window, WM_PAINT, 0, 0);
    }
}

extern "C" BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE, UINT flags) {
    Window* w = win(window);
    if (!w) return FALSE;
    if (flags & RDW_INVALIDATE) invalidate_client(w, rect, (flags & RDW_ERASE) != 0);
    if (flags & RDW_INTERNALPAINT) w->internal_paint = true;
    if (flags & RDW_FRAME) w->frame_dirty = true;
    if (flags & RDW_VALIDATE) ValidateRect(window, rect);
    if (flags & RDW_UPDATENOW) UpdateWindow(window);
    return TRUE;
}

// Moves the pixels of the scrolled area (the client area, or `rect`) by (dx, dy) within `clip`;
// what the move uncovers joins the update region with erasing; the update region inside the area
// moves too; with no `rect` the children move along.
extern "C" void ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip) {
    Window* w = win(window);
    if (!w || (dx == 0 && dy == 0)) return;
    RECT all{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT area = rect ? rect_intersect(*rect, all) : all;
    RECT limit = clip ? rect_intersect(*clip, all) : all;
    POINT o = client_origin_on_screen(w);
    if (really_visible(w)) {
        Region visible = visible_client_region(w);  // screen
        Region source = visible;
        source.intersect(rect_offset(area, o.x, o.y));
        Region dest = source;
        dest.offset(dx, dy);
        dest.intersect(visible);
        dest.intersect(rect_offset(limit, o.x, o.y));
        RECT src = rect_offset(area, o.x, o.y);
        if (!dest.empty())
            screen_copy(src, POINT{src.left + dx, src.top + dy}, dest.rects.data(),
                        static_cast<int>(dest.rects.size()));
        // Everything in the scrolled and clipped area that did not receive valid pixels.
        Region stale = region_from(rect_offset(rect_intersect(area, limit), o.x, o.y));
        stale.subtract(dest);
        stale.offset(-o.x, -o.y);
        // The old update region inside the area moves with the pixels.
        Region moved = w->update;
        moved.intersect(area);
        w->update.subtract(area);
        moved.offset(dx, dy);
        moved.intersect(limit);
        w->update.add(moved);
        for (const RECT& r : stale.rects) invalidate_client(w, &r, true);
    }
    if (!rect) {
        for (HWND h : w->children) {
            Window* c = win(h);
            if (c) c->rect = rect_offset(c->rect, dx, dy);
        }
        refresh_window_dcs();
    }
}

// ---- Rectangles ------------------------------------------------------------------------------

extern "C" void SetRect(RECT* r, int left, int top, int right, int bottom) {
    if (r) *r = RECT{left, top, right, bottom};
}
extern "C" void SetRectEmpty(RECT* r) {
    if (r) *r = RECT{0, 0, 0, 0};
}
extern "C" void CopyRect(RECT* dest, const RECT* src) {
    if (dest && src) *dest = *src;
}
extern "C" BOOL IsRectEmpty(const RECT* r) {
    return !r || rect_empty(*r);
}
extern "C" BOOL PtInRect(const RECT* r, POINT p) {
    return r && rect_contains(*r, p.x, p.y);
}
extern "C" void OffsetRect(RECT* r, int dx, int dy) {
    if (r) *r = rect_offset(*r, dx, dy);
}
extern "C" void InflateRect(RECT* r, int dx, int dy) {
    if (!r) return;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
}
extern "C" BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    *dest = rect_intersect(*a, *b);
    return !rect_empty(*dest);
}
extern "C" BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b) {
    if (!dest || !a || !b) return FALSE;
    *dest = rect_union_bounds(*a, *b);
    return !rect_empty(*dest);
}
extern "C" BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}
