// Blits: BitBlt, StretchBlt and PatBlt, and the stretching core that the DIB functions share.
// The core walks only the destination pixels inside the clip region, mapping each back to its
// source pixel through precomputed column and row tables, so drawing a large picture costs what
// is visible, not what the picture holds.
#include "blit.h"

namespace zivo {

// Finds which operands a raster operation really depends on by comparing halves of its truth
// table, where bit k stands for the inputs P = 4, S = 2, D = 1. If flipping one input never
// changes the result, that operand is unused. For SRCCOPY the code is 0xCC: shifted by 2 and
// compared under 0x33 it differs, so the source counts, while the comparisons for pattern (0x0F)
// and destination (0x55) give 0.
rop_info decode_rop(DWORD rop) {
    uint8_t c = static_cast<uint8_t>((rop >> 16) & 0xFF);
    rop_info r;
    r.code = c;
    r.uses_source = (((c >> 2) ^ c) & 0x33) != 0;
    r.uses_pattern = (((c >> 4) ^ c) & 0x0F) != 0;
    r.uses_dest = (((c >> 1) ^ c) & 0x55) != 0;
    return r;
}

// Truth table bit (P << 2 | S << 1 | D) of the code, applied to every bit of the values.
uint32_t apply_rop(uint8_t code, uint32_t p, uint32_t s, uint32_t d, uint32_t mask) {
    uint32_t r = 0;
    for (int k = 0; k < 8; ++k) {
        if (!(code & (1 << k))) continue;
        // Each set bit of the code adds the positions where p, s and d match that row of the
        // table. Code 0x88 has bits 3 and 7 set, giving (~p & s & d) | (p & s & d), which is s &
        // d.
        r |= ((k & 4) ? p : ~p) & ((k & 2) ? s : ~s) & ((k & 1) ? d : ~d);
    }
    // The complements set bits above the pixel's own depth, and the mask removes them: inverting a
    // pixel of 1 gives 0xFFFFFFFE, which a mask of 1 turns into 0.
    return r & mask;
}

// Serves operations that ignore the source, so 0 is passed in its place. Rows are indexed without
// a bounds check, which relies on the clip rectangles lying inside the surface; they must not
// overlap either, or an operation such as 0x5A (pattern XOR destination) would be applied twice
// and undo itself.
void fill_clipped(dc_record& dc, const RECT& rect, uint32_t pattern, uint8_t code) {
    surface* s = dc_surface(dc);
    uint32_t mask = format_mask(s->format);
    for (const RECT& c : dc.clip) {
        RECT r = rect_and(c, rect);
        if (rect_empty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            if (s->bpp == 4) {
                uint32_t* row = s->row32(y);
                // 0xF0 is PATCOPY, whose result is the pattern alone, so the row can be filled
                // without reading the destination.
                if (code == 0xF0) {
                    std::fill(row + r.left, row + r.right, pattern);
                } else {
                    for (int x = r.left; x < r.right; ++x)
                        row[x] = apply_rop(code, pattern, 0, row[x], mask);
                }
            } else {
                uint8_t* row = s->row8(y);
                if (code == 0xF0) {
                    std::memset(row + r.left, static_cast<int>(pattern),
                                static_cast<size_t>(r.right - r.left));
                } else {
                    for (int x = r.left; x < r.right; ++x)
                        row[x] = static_cast<uint8_t>(apply_rop(code, pattern, 0, row[x], mask));
                }
            }
        }
        surface_touched(s, r);
    }
}

// ---- Converting surfaces ------------------------------------------------------------------------

void pixel_converter::init(dc_record& dest, dc_record* source_dc, pixel_format from,
                           pixel_format to) {
    this->from = from;
    this->to = to;
    // With equal formats the table and mapper are left as they were, so convert has to test
    // identity before anything else.
    identity = from == to;
    use_lut = false;
    if (identity) return;
    if (from == pixel_format::mono) {
        // Monochrome to colour: 0 draws in the text colour, 1 in the background colour.
        use_lut = true;
        lut.fill(0);
        lut[0] = device_colour(dest, dest.text_colour);
        lut[1] = device_colour(dest, dest.bk_colour);
        return;
    }
    // convert compares raw source pixels with this value, so the background colour is resolved
    // through the source DC and not the destination. Without a source DC, white is the colour that
    // becomes 1.
    if (to == pixel_format::mono) {
        // Colour to monochrome: the source's background colour becomes white, all else black.
        uint32_t bk = source_dc ? device_colour(*source_dc, source_dc->bk_colour) : 0xFFFFFF;
        mono_background = bk;
        return;
    }
    init_image_mapper(dest, to, &mapper);
    // Formats other than rgb32 are mapped once per possible value instead of once per pixel; rgb32
    // has too many values for a table and goes through the mapper each time.
    if (from != pixel_format::rgb32) {
        use_lut = true;
        for (uint32_t i = 0; i < 256; ++i)
            lut[i] = mapper.map(pixel_rgb(from, i & format_mask(from)));
    }
}

// The order of the tests mirrors the cases set up by init, and the mapper is reached only when it
// has been initialised.
uint32_t pixel_converter::convert(uint32_t pixel) {
    if (identity) return pixel;
    if (use_lut) return lut[pixel & 255];
    if (to == pixel_format::mono) return pixel == mono_background ? 1 : 0;
    return mapper.map(pixel);
}

// Returns a pointer straight into the surface when no conversion is needed, otherwise into temp. A
// pointer into temp holds only until the next call for another row or span, so callers must finish
// with one row before asking for the next.
const uint8_t* surface_rows::row(int y, int x0, int x1) {
    if (conv.identity) return s->data.data() + (static_cast<size_t>(y) * s->width + x0) * s->bpp;
    // When a picture is enlarged vertically, several destination rows ask for the same source row,
    // and this saves converting it again. The span is compared too, since each clip rectangle may
    // need a different one.
    if (y == cached_y && x0 == cached_x0 && x1 == cached_x1) return temp.data();
    int bpp = to_bpp;
    temp.resize(static_cast<size_t>(x1 - x0) * bpp);
    for (int x = x0; x < x1; ++x) {
        uint32_t v = conv.convert(s->get(x, y));
        if (bpp == 4)
            reinterpret_cast<uint32_t*>(temp.data())[x - x0] = v;
        else
            temp[x - x0] = static_cast<uint8_t>(v);
    }
    cached_y = y;
    cached_x0 = x0;
    cached_x1 = x1;
    return temp.data();
}

// ---- The stretching core ----------------------------------------------------------------------

namespace {

// Destination offsets i of n map to source i * extent / n (truncated); a mirrored map is the
// same map read from the other end, so a mirrored picture is exactly the unmirrored one flipped.
void build_map(std::vector<int>& map, int d0, int d1, int dest_start, int dest_extent,
               int src_start, int src_extent, bool mirror) {
    // The map covers only d0 to d1, but offsets are counted from the unclipped dest_start, so
    // clipping never shifts the scaling. Stretching 3 pixels to 6 gives 0,0,1,1,2,2, and mirrored
    // 2,2,1,1,0,0.
    map.resize(static_cast<size_t>(d1 - d0));
    for (int d = d0; d < d1; ++d) {
        int64_t i = d - dest_start;
        if (mirror) i = dest_extent - 1 - i;
        // The product is taken in 64 bits because two large extents exceed an int: 50000 * 50000
        // is already 2500000000.
        map[d - d0] = src_start + static_cast<int>(i * src_extent / dest_extent);
    }
}

// The part [lo, hi) of [d0, d1) whose mapped source lies within [s_lo, s_hi). The map is
// monotonic, so that part is one interval.
void valid_span(const std::vector<int>& map, int d0, int s_lo, int s_hi, int* lo, int* hi) {
    // With d0 = 10, the map -1,0,1,2 and source columns 0 to 1, a is 1 and b is 3, so the span is
    // 11 to 13 (exclusive). If nothing maps into the source, both ends meet and the span is empty.
    int n = static_cast<int>(map.size());
    int a = 0;
    while (a < n && (map[a] < s_lo || map[a] >= s_hi)) ++a;
    int b = a;
    while (b < n && map[b] >= s_lo && map[b] < s_hi) ++b;
    *lo = d0 + a;
    *hi = d0 + b;
}

// `rel` holds, for each destination pixel, its source offset within `in`; repeated offsets widen
// the picture, skipped ones narrow it and falling ones mirror it.
template <class T>
void copy_row(T* out, const T* in, const int* rel, int n) {
    for (int i = 0; i < n; ++i) out[i] = in[rel[i]];
}

template <class T>
void rop_row(T* out, const T* in, const int* rel, int n, uint8_t code, uint32_t pattern,
             uint32_t mask) {
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<T>(apply_rop(code, pattern, in[rel[i]], out[i], mask));
}

}  // namespace

// Builds the coordinate maps once for the visible box, trims them to the source pixels that exist,
// then draws each clip rectangle row by row. Destination pixels whose source lies outside the
// picture are left unchanged.
void stretch_rows(dc_record& dc, RECT dest, bool mirror_x, bool mirror_y, row_source& src,
                  RECT source, const rop_info& rop, uint32_t pattern) {
    surface* ds = dc_surface(dc);
    int dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    // build_map divides by the destination extents, and clip[0] is read next, so empty sizes and
    // an empty clip must leave here.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || dc.clip.empty()) return;
    RECT box = dc.clip[0];
    for (const RECT& c : dc.clip) {
        box.left = std::min(box.left, c.left);
        box.top = std::min(box.top, c.top);
        box.right = std::max(box.right, c.right);
        box.bottom = std::max(box.bottom, c.bottom);
    }
    box = rect_and(box, dest);
    if (rect_empty(box)) return;
    std::vector<int> xmap, ymap;
    build_map(xmap, box.left, box.right, dest.left, dw, source.left, sw, mirror_x);
    build_map(ymap, box.top, box.bottom, dest.top, dh, source.top, sh, mirror_y);
    int vx0, vx1, vy0, vy1;
    valid_span(xmap, box.left, 0, src.width, &vx0, &vx1);
    valid_span(ymap, box.top, src.y_lo, src.y_hi, &vy0, &vy1);
    RECT valid{vx0, vy0, vx1, vy1};
    uint32_t mask = format_mask(ds->format);
    bool plain = rop.code == 0xCC;
    std::vector<int> rel;
    for (const RECT& c : dc.clip) {
        RECT r = rect_and(rect_and(c, box), valid);
        if (rect_empty(r)) continue;
        int n = r.right - r.left;
        const int* xm = &xmap[r.left - box.left];
        // The map rises, or falls when mirrored, so its extremes are at the two ends. For the
        // columns 5,5,4,4, x_lo is 4, x_hi is 6 (exclusive) and `rel` becomes 1,1,0,0.
        int x_lo = std::min(xm[0], xm[n - 1]);
        int x_hi = std::max(xm[0], xm[n - 1]) + 1;
        rel.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) rel[i] = xm[i] - x_lo;
        // Only the columns matter here: vertical scaling and mirroring are settled by ymap, which
        // picks the source row, so they do not prevent the memcpy.
        bool straight = !mirror_x && sw == dw;  // a plain row copy
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* in = src.row(ymap[y - box.top], x_lo, x_hi);
            if (ds->bpp == 4) {
                uint32_t* out = ds->row32(y) + r.left;
                const uint32_t* in32 = reinterpret_cast<const uint32_t*>(in);
                if (plain && straight)
                    std::memcpy(out, in32, static_cast<size_t>(n) * 4);
                else if (plain)
                    copy_row(out, in32, rel.data(), n);
                else
                    rop_row(out, in32, rel.data(), n, rop.code, pattern, mask);
            } else {
                uint8_t* out = ds->row8(y) + r.left;
                if (plain && straight)
                    std::memcpy(out, in, static_cast<size_t>(n));
                else if (plain)
                    copy_row(out, in, rel.data(), n);
                else
                    rop_row(out, in, rel.data(), n, rop.code, pattern, mask);
            }
        }
        surface_touched(ds, r);
    }
}

// A handle that yields no brush counts as hollow, and the 0 returned then is not a colour to paint
// with, so callers must look at `hollow` first.
uint32_t dc_pattern(dc_record& dc, bool* hollow) {
    brush_record* b = lookup<brush_record>(dc.brush);
    *hollow = !b || b->style == BS_NULL;
    return *hollow ? 0 : device_colour(dc, b->colour);
}

namespace {

// Normalises a rectangle given by origin and signed extent; reports whether it was flipped.
// Coordinates are kept within +-2^28 so that no sum of them overflows (Win16 has 16 bits).
int clamp_coordinate(int64_t v) {
    constexpr int64_t limit = int64_t(1) << 28;
    return static_cast<int>(v < -limit ? -limit : v > limit ? limit : v);
}

RECT normalise(int x, int y, int w, int h, bool* flip_x, bool* flip_y) {
    *flip_x = w < 0;
    *flip_y = h < 0;
    // The far edge is summed in 64 bits before it is clamped; x = 2147483000 with w = 1000 would
    // overflow an int. Here both edges clamp to 268435456, which leaves an empty rectangle.
    RECT r{clamp_coordinate(x), clamp_coordinate(y), clamp_coordinate(int64_t(x) + w),
           clamp_coordinate(int64_t(y) + h)};
    // A negative extent runs backwards from the origin: x = 10 with w = -4 becomes 6 to 10, with
    // flip_x set.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    return r;
}

BOOL blit(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
          int src_width, int src_height, DWORD rop_code) {
    dc_record* d = get_dc(dest);
    if (!d) return FALSE;
    rop_info rop = decode_rop(rop_code);
    bool fx, fy, sfx, sfy;
    RECT dr = normalise(x, y, width, height, &fx, &fy);
    dr = RECT{dc_x(*d, dr.left), dc_y(*d, dr.top), dc_x(*d, dr.right), dc_y(*d, dr.bottom)};
    bool hollow = false;
    uint32_t pattern = rop.uses_pattern ? dc_pattern(*d, &hollow) : 0;
    if (rop.uses_pattern && hollow) return TRUE;  // a hollow brush paints nothing
    // Leaves before the source DC is looked up, so operations without a source work with a null
    // source handle.
    if (!rop.uses_source) {
        fill_clipped(*d, dr, pattern, rop.code);
        return TRUE;
    }
    dc_record* s = get_dc(src);
    if (!s) return FALSE;
    RECT sr = normalise(src_x, src_y, src_width, src_height, &sfx, &sfy);
    sr = RECT{dc_x(*s, sr.left), dc_y(*s, sr.top), dc_x(*s, sr.right), dc_y(*s, sr.bottom)};
    surface* ss = dc_surface(*s);
    surface* ds = dc_surface(*d);
    surface copy;
    const surface* from = ss;
    // Without the copy, rows already drawn would be read again as source when the rectangles
    // overlap, and memcpy would be given overlapping memory.
    if (ss == ds) {
        // Source and destination share pixels: read from a copy of the source rectangle.
        RECT in = rect_and(sr, RECT{0, 0, ss->width, ss->height});
        if (rect_empty(in)) return TRUE;
        make_surface(&copy, in.right - in.left, in.bottom - in.top, ss->format);
        for (int yy = in.top; yy < in.bottom; ++yy)
            std::memcpy(copy.data.data() + static_cast<size_t>(yy - in.top) * copy.width * ss->bpp,
                        ss->data.data() + (static_cast<size_t>(yy) * ss->width + in.left) * ss->bpp,
                        static_cast<size_t>(copy.width) * ss->bpp);
        // Shifts the source rectangle into the copy's coordinates without cutting it to the copied
        // part, which keeps the scale. On a surface 50 wide, columns 20 to 60 become 0 to 40 over
        // a copy 30 wide, and stretch_rows drops what maps to column 30 and beyond.
        sr = RECT{sr.left - in.left, sr.top - in.top, sr.right - in.left, sr.bottom - in.top};
        from = &copy;
    }
    surface_rows rows;
    rows.s = from;
    rows.width = from->width;
    rows.height = from->height;
    rows.y_lo = 0;
    rows.y_hi = from->height;
    rows.to_bpp = ds->bpp;
    rows.conv.init(*d, s, from->format, ds->format);
    // Flips on both source and destination cancel out, so the picture is mirrored only when
    // exactly one of them is flipped.
    stretch_rows(*d, dr, fx != sfx, fy != sfy, rows, sr, rop, pattern);
    return TRUE;
}

}  // namespace
}  // namespace zivo

using namespace zivo;

extern "C" {

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
            DWORD rop) {
    // Both origins move by the same amount, so a negative size selects the pixels on the other
    // side of the origin without mirroring: x = 10, src_x = 3, width = -4 becomes x = 6, src_x =
    // -1, width = 4.
    if (width < 0) {
        x += width;
        src_x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        src_y += height;
        height = -height;
    }
    return blit(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
}

// The signs of the extents are passed on untouched because blit derives mirroring from them: a
// width of 10 with a src_width of -10 draws the picture mirrored.
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                int src_width, int src_height, DWORD rop) {
    return blit(dest, x, y, width, height, src, src_x, src_y, src_width, src_height, rop);
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    rop_info r = decode_rop(rop);
    // Refusing operations that read a source is what permits the null source handle and zero
    // source extents below; blit never gets as far as using them.
    if (r.uses_source) return FALSE;
    return blit(dc, x, y, width, height, 0, 0, 0, 0, 0, rop);
}

}  // extern "C"
