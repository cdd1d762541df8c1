// Device contexts: memory DCs, the window DCs the window manager hands out, origins, modes and
// clipping. A DC draws on a surface (the screen or its selected bitmap) inside its clip list.
#include "gdi_internal.h"

namespace zivo {

// Keeps the state of device contexts and works out where each may draw. Public calls turn a handle
// into a dc_record through get_dc, which also runs the one-time set-up, and report failure when
// there is none. Window DCs draw on the shared screen surface within a region given by the caller;
// memory DCs draw on their selected bitmap. The base region and the list of clip operations are
// the source of the clip list, so a change to either, or to the surface, must be followed by
// rebuild_clip.
void gdi_init() {
    static bool done = false;
    if (done) return;
    // Set before the work, so that a call coming back here during set-up returns at once instead
    // of starting it again.
    done = true;
    screen_init();
    init_stock_objects();
}

dc_record* get_dc(HDC dc) {
    gdi_init();
    return lookup<dc_record>(dc);
}

// The pointer leads into the screen or a bitmap's record, so it must not be kept after that bitmap
// is freed. A memory DC whose bitmap is gone falls back to the default one.
surface* dc_surface(dc_record& dc) {
    if (!dc.memory) return &screen_surface();
    bitmap_record* b = lookup<bitmap_record>(dc.bitmap);
    if (!b) b = lookup<bitmap_record>(default_bitmap());
    return &b->surf;
}

bool dc_is_screen(const dc_record& dc) {
    return !dc.memory;
}

// Only the screen has to be told what changed; drawing on a bitmap is ignored here.
void surface_touched(const surface* s, const RECT& r) {
    if (s == &screen_surface()) screen_touch(r);
}

// Appends what is left of r as up to four rectangles that do not overlap: full-width bands above
// and below, then the sides between them. Cutting 3,3,6,6 out of 0,0,10,10 leaves 0,0,10,3 then
// 0,6,10,10 then 0,3,3,6 and 6,3,10,6. A cut that covers r appends nothing.
void rect_subtract(const RECT& r, const RECT& cut, std::vector<RECT>* out) {
    RECT c = rect_and(r, cut);
    if (rect_empty(c)) {
        out->push_back(r);
        return;
    }
    if (r.top < c.top) out->push_back({r.left, r.top, r.right, c.top});
    if (c.bottom < r.bottom) out->push_back({r.left, c.bottom, r.right, r.bottom});
    if (r.left < c.left) out->push_back({r.left, c.top, c.left, c.bottom});
    if (c.right < r.right) out->push_back({c.right, c.top, r.right, c.bottom});
}

void rebuild_clip(dc_record& dc) {
    surface* s = dc_surface(dc);
    // Clipping to the surface first keeps every later rectangle inside its pixels.
    RECT bounds{0, 0, s->width, s->height};
    std::vector<RECT> clip;
    for (const RECT& r : dc.base) {
        RECT c = rect_and(r, bounds);
        if (!rect_empty(c)) clip.push_back(c);
    }
    // The operations are replayed in full on each rebuild, so they survive a change of region or
    // surface. Each can only shrink the clip.
    for (const clip_op& op : dc.ops) {
        std::vector<RECT> next;
        for (const RECT& r : clip) {
            if (op.intersect) {
                RECT c = rect_and(r, op.rect);
                if (!rect_empty(c)) next.push_back(c);
            } else {
                rect_subtract(r, op.rect, &next);
            }
        }
        clip.swap(next);
    }
    dc.clip.swap(clip);
}

namespace {

// Needs the stock objects, so callers run gdi_init first.
dc_record fresh_dc() {
    dc_record d;
    d.pen = stock_object(BLACK_PEN);
    d.brush = stock_object(WHITE_BRUSH);
    d.font = stock_object(SYSTEM_FONT);
    d.palette = stock_object(DEFAULT_PALETTE);
    return d;
}

void set_region(dc_record& d, POINT origin, const RECT* visible, int count) {
    d.origin = origin;
    d.base.clear();
    // A null list leaves the region empty, and the DC then draws nowhere.
    for (int i = 0; visible && i < count; ++i)
        if (!rect_empty(visible[i])) d.base.push_back(visible[i]);
    rebuild_clip(d);
}

// Counts rectangles and not shapes: two that together form one rectangle are still reported as
// complex.
int region_kind(const dc_record& d) {
    return d.clip.empty() ? NULLREGION : d.clip.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Keeps 16 bits of each coordinate, x in the low word: 10, 20 gives 0x0014000A.
DWORD pack(POINT p) {
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

int add_clip_op(HDC dc, bool intersect, int left, int top, int right, int bottom) {
    dc_record* d = get_dc(dc);
    if (!d) return ERROR;
    // Stored in device coordinates, so moving the window or viewport origin later does not move
    // the clip.
    RECT r{dc_x(*d, left), dc_y(*d, top), dc_x(*d, right), dc_y(*d, bottom)};
    // The corners may come in either order, but rect_and and the subtraction need left before
    // right and top before bottom.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    d->ops.push_back({intersect, r});
    rebuild_clip(*d);
    return region_kind(*d);
}

}  // namespace

HDC create_window_dc(HWND owner, POINT origin, const RECT* visible, int count) {
    gdi_init();
    dc_record d = fresh_dc();
    d.owner = owner;
    set_region(d, origin, visible, count);
    return add_object({obj_kind::dc, false, std::move(d)});
}

BOOL set_window_dc_region(HDC dc, POINT origin, const RECT* visible, int count) {
    dc_record* d = get_dc(dc);
    // Memory DCs are refused: their region belongs to the bitmap, not to the window manager.
    if (!d || d->memory) return FALSE;
    set_region(*d, origin, visible, count);
    return TRUE;
}

BOOL release_window_dc(HDC dc) {
    dc_record* d = get_dc(dc);
    if (!d || d->memory) return FALSE;
    free_object(dc);
    return TRUE;
}

HWND window_dc_owner(HDC dc) {
    dc_record* d = get_dc(dc);
    return d && !d->memory ? d->owner : 0;
}

bool is_window_dc(HDC dc) {
    dc_record* d = get_dc(dc);
    return d && !d->memory;
}

void forget_window_dcs() {
    // Memory DCs are kept, since the program that made them frees them with DeleteDC.
    for (HANDLE h : all_dcs())
        if (!lookup<dc_record>(h)->memory) free_object(h);
}

dc_info describe_dc(HDC dc) {
    dc_info info;
    dc_record* d = get_dc(dc);
    // A bad handle returns the record with its default values, so callers should look at valid
    // first.
    if (!d) return info;
    info.valid = true;
    info.memory = d->memory;
    info.owner = d->owner;
    info.origin = d->origin;
    info.bitmap = d->memory ? d->bitmap : 0;
    info.palette = d->palette;
    return info;
}

}  // namespace zivo

using namespace zivo;

extern "C" {

HDC CreateCompatibleDC(HDC dc) {
    gdi_init();
    // A null handle is accepted and means the screen. The given DC is only checked; none of its
    // settings are copied.
    if (dc && !get_dc(dc)) return 0;
    dc_record d = fresh_dc();
    d.memory = true;
    d.bitmap = default_bitmap();
    // Until the base region is replaced, drawing is limited to a single pixel.
    d.base.assign(1, RECT{0, 0, 1, 1});
    rebuild_clip(d);
    return add_object({obj_kind::dc, false, std::move(d)});
}

BOOL DeleteDC(HDC dc) {
    dc_record* d = get_dc(dc);
    if (!d || !d->memory) return FALSE;
    // The bitmap outlives the DC, so its link back is cleared first; otherwise it would still
    // count as selected in a freed handle. This must precede free_object, which ends the record d
    // points to.
    if (auto* b = lookup<bitmap_record>(d->bitmap)) b->selected_in = 0;
    free_object(dc);
    return TRUE;
}

// The clip list is in device coordinates and needs no rebuild. A result of 0 can mean a bad handle
// or a previous origin of 0, 0.
DWORD SetWindowOrg(HDC dc, int x, int y) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    DWORD previous = pack(d->window_org);
    d->window_org = {x, y};
    return previous;
}

DWORD GetWindowOrg(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? pack(d->window_org) : 0;
}

DWORD SetViewportOrg(HDC dc, int x, int y) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    DWORD previous = pack(d->viewport_org);
    d->viewport_org = {x, y};
    return previous;
}

DWORD GetViewportOrg(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? pack(d->viewport_org) : 0;
}

int SetBkMode(HDC dc, int mode) {
    dc_record* d = get_dc(dc);
    // Neither valid mode is 0, so 0 clearly reports a failure, and a refused mode leaves the old
    // one in place.
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = d->bk_mode;
    d->bk_mode = mode;
    return previous;
}

int GetBkMode(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? d->bk_mode : 0;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    dc_record* d = get_dc(dc);
    // 0 is black, a valid previous colour, so failure needs its own value.
    if (!d) return CLR_INVALID;
    COLORREF previous = d->bk_colour;
    // Kept as the caller gave it, palette kinds included, and not yet matched to a device pixel.
    d->bk_colour = colour;
    return previous;
}

COLORREF GetBkColor(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? d->bk_colour : CLR_INVALID;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    dc_record* d = get_dc(dc);
    if (!d) return CLR_INVALID;
    COLORREF previous = d->text_colour;
    d->text_colour = colour;
    return previous;
}

COLORREF GetTextColor(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? d->text_colour : CLR_INVALID;
}

int SetStretchBltMode(HDC dc, int mode) {
    dc_record* d = get_dc(dc);
    if (!d || mode < BLACKONWHITE || mode > COLORONCOLOR) return 0;
    int previous = d->stretch_mode;
    d->stretch_mode = mode;
    return previous;
}

int GetStretchBltMode(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? d->stretch_mode : 0;
}

UINT SetTextAlign(HDC dc, UINT align) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    UINT previous = d->text_align;
    // Any value is stored unchecked.
    d->text_align = align;
    return previous;
}

UINT GetTextAlign(HDC dc) {
    dc_record* d = get_dc(dc);
    return d ? d->text_align : 0;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return add_clip_op(dc, true, left, top, right, bottom);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
    return add_clip_op(dc, false, left, top, right, bottom);
}

int GetClipBox(HDC dc, RECT* box) {
    dc_record* d = get_dc(dc);
    if (!d || !box) return ERROR;
    *box = RECT{0, 0, 0, 0};
    // The box has already been set to zeros, so an empty clip reports an empty rectangle.
    if (d->clip.empty()) return NULLREGION;
    RECT b = d->clip[0];
    for (const RECT& r : d->clip) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    // Logical and device coordinates differ by a shift alone, so mapping 0 yields that shift. With
    // a shift of 100, a device span of 120..150 is reported as 20..50.
    int dx = dc_x(*d, 0), dy = dc_y(*d, 0);
    *box = RECT{b.left - dx, b.top - dy, b.right - dx, b.bottom - dy};
    return region_kind(*d);
}

// Describes the screen even when given a memory DC; a null handle is accepted too.
int GetDeviceCaps(HDC dc, int index) {
    gdi_init();
    if (dc && !get_dc(dc)) return 0;
    const screen_config& c = screen_get_config();
    bool palette = c.bits == 8;
    switch (index) {
        case DRIVERVERSION:
            return 0x300;
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case HORZSIZE:
            // Millimetres at 96 dots per inch: width * 25.4 / 96 in whole numbers, so 640 pixels
            // give 169.
            return c.width * 254 / 960;
        case VERTSIZE:
            return c.height * 254 / 960;
        case HORZRES:
            return c.width;
        case VERTRES:
            return c.height;
        case BITSPIXEL:
            return c.bits;
        case PLANES:
            return 1;
        case NUMBRUSHES:
            // -1 stands for more than can be counted at 24 bits; 8 bits offer the 20 static
            // colours and lower depths the 16 standard ones.
            return c.bits == 24 ? -1 : c.bits == 8 ? 20 : 16;
        case NUMPENS:
            return c.bits == 24 ? -1 : c.bits == 8 ? 20 : 16;
        case NUMMARKERS:
            return 0;
        case NUMFONTS:
            return 3;
        case NUMCOLORS:
            return c.bits == 24 ? -1 : c.bits == 8 ? 20 : 16;
        case PDEVICESIZE:
            return 0;
        case CURVECAPS:
            return 0;
        case LINECAPS:
            return 0;
        case POLYGONALCAPS:
            return 0;
        case TEXTCAPS:
            return 0;
        case CLIPCAPS:
            return 1;  // CP_RECTANGLE
        case RASTERCAPS: {
            int caps = RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
                       RC_STRETCHDIB;
            // Block transfers are reported only if the screen configuration allows them.
            if (c.bitblt) caps |= RC_BITBLT | RC_STRETCHBLT;
            if (palette) caps |= RC_PALETTE;
            return caps;
        }
        case ASPECTX:
            return 36;
        case ASPECTY:
            return 36;
        case ASPECTXY:
            // The diagonal of the two values above: the root of 36² + 36² is about 50.9.
            return 51;
        case LOGPIXELSX:
            return 96;
        case LOGPIXELSY:
            return 96;
        case SIZEPALETTE:
            // Palette sizes are meaningful only on an 8-bit screen; other depths report 0 here and
            // in the two cases below.
            return palette ? 256 : 0;
        case NUMRESERVED:
            return palette ? 20 : 0;
        case COLORRES:
            return palette ? 24 : 0;
        default:
            return 0;
    }
}

}  // extern "C"
