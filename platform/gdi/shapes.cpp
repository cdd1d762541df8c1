// Rectangles, lines and single pixels: FillRect, FrameRect, InvertRect, Rectangle, MoveTo,
// LineTo, GetPixel and SetPixel. Pens draw solid (styled pens too), one pixel or a square of the
// pen's width per point.
#include "blit.h"

namespace zivo {
namespace {

// Maps both corners to surface coordinates and swaps them where needed, so callers get left <=
// right and top <= bottom. A mapped pair of left 50 and right 10 comes back as 10..50.
RECT device_rect(dc_record& d, const RECT& r) {
    RECT out{dc_x(d, r.left), dc_y(d, r.top), dc_x(d, r.right), dc_y(d, r.bottom)};
    if (out.left > out.right) std::swap(out.left, out.right);
    if (out.top > out.bottom) std::swap(out.top, out.bottom);
    return out;
}

// The device pixel a brush paints, or false for a hollow or unknown brush. Brush values 1..31
// stand for system colour index + 1 (as class background brushes are given).
bool brush_pixel(dc_record& d, HBRUSH brush, uint32_t* pixel) {
    // Brush 6, for example, asks the hook for system colour 5. When this returns false the pixel
    // is left unset, so callers must test the result before they read it.
    if (brush >= 1 && brush <= 31) {
        const gdi_hooks& h = current_hooks();
        if (!h.sys_color) return false;
        *pixel = device_colour(d, h.sys_color(brush - 1));
        return true;
    }
    brush_record* b = lookup<brush_record>(brush);
    if (!b || b->style == BS_NULL) return false;
    *pixel = device_colour(d, b->colour);
    return true;
}

bool in_clip(const dc_record& d, int x, int y) {
    // Clip rectangles are half-open: a point on the right or bottom edge is outside. An empty list
    // rejects every point.
    for (const RECT& r : d.clip)
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    return false;
}

void plot(dc_record& d, surface* s, int x, int y, int width, uint32_t pixel) {
    // The square is centred for odd widths; even widths put the extra pixel right and below. Width
    // 3 covers x-1..x+1, width 4 covers x-1..x+2.
    int half = (width - 1) / 2;
    for (int yy = y - half; yy < y - half + width; ++yy)
        for (int xx = x - half; xx < x - half + width; ++xx)
            if (in_clip(d, xx, yy)) s->put(xx, yy, pixel);
    surface_touched(s, RECT{x - half, y - half, x - half + width, y - half + width});
}

// Draws from (x0, y0) towards (x1, y1) in surface coordinates, the end point left out.
void line(dc_record& d, int x0, int y0, int x1, int y1) {
    pen_record* p = lookup<pen_record>(d.pen);
    if (!p || p->style == PS_NULL) return;
    surface* s = dc_surface(d);
    uint32_t pixel = device_colour(d, p->colour);
    // Bresenham stepping with dy held negative, so one error term serves all directions. From
    // (0,0) to (4,2) err starts at 2 and the points are (0,0), (1,1), (2,1) and (3,2).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        plot(d, s, x, y, p->width, pixel);
        // Taken once, so both tests see the error from before this step; when both pass, the step
        // is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace
}  // namespace zivo

using namespace zivo;

extern "C" {

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    dc_record* d = get_dc(dc);
    uint32_t pixel;
    if (!d || !rect || !brush_pixel(*d, brush, &pixel)) return 0;
    fill_clipped(*d, device_rect(*d, *rect), pixel, 0xF0);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    dc_record* d = get_dc(dc);
    uint32_t pixel;
    if (!d || !rect || !brush_pixel(*d, brush, &pixel)) return 0;
    RECT r = device_rect(*d, *rect);
    // Without this test a rectangle of zero width but some height would still get one-pixel
    // strips, since these are built outwards from its edges.
    if (rect_empty(r)) return 1;
    fill_clipped(*d, RECT{r.left, r.top, r.right, r.top + 1}, pixel, 0xF0);
    fill_clipped(*d, RECT{r.left, r.bottom - 1, r.right, r.bottom}, pixel, 0xF0);
    fill_clipped(*d, RECT{r.left, r.top, r.left + 1, r.bottom}, pixel, 0xF0);
    fill_clipped(*d, RECT{r.right - 1, r.top, r.right, r.bottom}, pixel, 0xF0);
    return 1;
}

void InvertRect(HDC dc, const RECT* rect) {
    dc_record* d = get_dc(dc);
    if (!d || !rect) return;
    // The pixel argument is 0 because inversion needs only what is already there; inverting the
    // same area again restores it.
    fill_clipped(*d, device_rect(*d, *rect), 0, 0x55);  // DSTINVERT
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    dc_record* d = get_dc(dc);
    if (!d) return FALSE;
    RECT r = device_rect(*d, RECT{left, top, right, bottom});
    pen_record* p = lookup<pen_record>(d->pen);
    bool has_pen = p && p->style != PS_NULL;
    int w = has_pen ? p->width : 0;
    // The pen lies wholly inside the bounds, so the interior shrinks by its width on each side:
    // 0..10 with a pen of 1 leaves 1..9. Without a pen the interior only loses the last column and
    // row, giving 0..9.
    RECT inside = has_pen ? RECT{r.left + w, r.top + w, r.right - w, r.bottom - w}
                          : RECT{r.left, r.top, r.right - 1, r.bottom - 1};
    uint32_t pixel;
    if (brush_pixel(*d, d->brush, &pixel)) fill_clipped(*d, inside, pixel, 0xF0);
    if (has_pen && !rect_empty(r)) {
        uint32_t pen = device_colour(*d, p->colour);
        // The min and max keep a pen wider than the rectangle from painting past the opposite
        // edge.
        fill_clipped(*d, RECT{r.left, r.top, r.right, std::min(r.top + w, r.bottom)}, pen, 0xF0);
        fill_clipped(*d, RECT{r.left, std::max(r.bottom - w, r.top), r.right, r.bottom}, pen, 0xF0);
        fill_clipped(*d, RECT{r.left, r.top, std::min(r.left + w, r.right), r.bottom}, pen, 0xF0);
        fill_clipped(*d, RECT{std::max(r.right - w, r.left), r.top, r.right, r.bottom}, pen, 0xF0);
    }
    return TRUE;
}

DWORD MoveTo(HDC dc, int x, int y) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    // The result holds only the low 16 bits of each coordinate, x in the low word; the stored
    // position keeps the full values.
    DWORD previous = static_cast<DWORD>(MAKELONG(d->position.x, d->position.y));
    d->position = {x, y};
    return previous;
}

BOOL LineTo(HDC dc, int x, int y) {
    dc_record* d = get_dc(dc);
    if (!d) return FALSE;
    // The position is kept in the caller's coordinates and mapped only here. The end point is not
    // drawn, but it becomes the next start, so joined lines plot it then.
    line(*d, dc_x(*d, d->position.x), dc_y(*d, d->position.y), dc_x(*d, x), dc_y(*d, y));
    d->position = {x, y};
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    dc_record* d = get_dc(dc);
    if (!d) return CLR_INVALID;
    int sx = dc_x(*d, x), sy = dc_y(*d, y);
    if (!in_clip(*d, sx, sy)) return CLR_INVALID;
    surface* s = dc_surface(*d);
    return colorref_of(pixel_rgb(s->format, s->get(sx, sy)));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    dc_record* d = get_dc(dc);
    if (!d) return CLR_INVALID;
    int sx = dc_x(*d, x), sy = dc_y(*d, y);
    if (!in_clip(*d, sx, sy)) return CLR_INVALID;
    surface* s = dc_surface(*d);
    uint32_t pixel = device_colour(*d, colour);
    s->put(sx, sy, pixel);
    surface_touched(s, RECT{sx, sy, sx + 1, sy + 1});
    // Returns the colour the stored pixel really shows, which on an index format can differ from
    // the one asked for.
    return colorref_of(pixel_rgb(s->format, pixel));
}

}  // extern "C"
