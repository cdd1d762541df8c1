// Records shared by the GDI files: surfaces (the framebuffer and bitmaps), the handle table with
// its object records, device contexts and the colour model of the three screen depths.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <variant>
#include <vector>

#include "platform/screen.h"

namespace zivo {

// ---- Surfaces ---------------------------------------------------------------------------------
// The pixels of a surface. A picture's bitmap is tens of megabytes, written once when it is made:
// large buffers are taken in whole huge pages where the system offers them, which makes them a
// few hundred page faults instead of thousands (the pages are still cleared, once).
template <typename T>
struct surface_allocator {
    using value_type = T;
    surface_allocator() = default;
    template <typename U>
    surface_allocator(const surface_allocator<U>&) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t) { std::free(p); }
    // Growing leaves new pixels unset (make_surface clears them unless they are written at once).
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    bool operator==(const surface_allocator&) const { return true; }
};
// Allocates `bytes` for pixels (huge pages from 2 MiB on); throws std::bad_alloc on failure.
void* allocate_pixels(size_t bytes);
template <typename T>
T* surface_allocator<T>::allocate(size_t n) {
    return static_cast<T*>(allocate_pixels(n * sizeof(T)));
}

// Pixel formats: one byte per pixel for the index formats (mono 0 black / 1 white, index4 the 16
// standard colours, index8 system palette indices), 0x00RRGGBB words for rgb32.
enum class pixel_format : uint8_t { mono, index4, index8, rgb32 };

struct surface {
    int width = 0;
    int height = 0;
    pixel_format format = pixel_format::rgb32;
    int bpp = 4;  // bytes per pixel: 1 or 4
    std::vector<uint8_t, surface_allocator<uint8_t>> data;

    uint8_t* row8(int y) { return data.data() + static_cast<size_t>(y) * width; }
    const uint8_t* row8(int y) const { return data.data() + static_cast<size_t>(y) * width; }
    uint32_t* row32(int y) {
        return reinterpret_cast<uint32_t*>(data.data()) + static_cast<size_t>(y) * width;
    }
    const uint32_t* row32(int y) const {
        return reinterpret_cast<const uint32_t*>(data.data()) + static_cast<size_t>(y) * width;
    }
    uint32_t get(int x, int y) const { return bpp == 4 ? row32(y)[x] : row8(y)[x]; }
    void put(int x, int y, uint32_t v) {
        if (bpp == 4)
            row32(y)[x] = v;
        else
            row8(y)[x] = static_cast<uint8_t>(v);
    }
};

// Allocates a surface, zeroed unless `cleared` is false (the caller then writes every pixel);
// false when the size is not positive or too large.
bool make_surface(surface* s, int width, int height, pixel_format format, bool cleared = true);
uint32_t format_mask(pixel_format format);  // the bits a pixel value may hold; white is all of them

// ---- Colours ----------------------------------------------------------------------------------
inline uint32_t rgb_of(COLORREF c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}
inline COLORREF colorref_of(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}
inline uint32_t rgb_of(const PALETTEENTRY& e) {
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

const std::array<uint32_t, 16>& standard_colours();  // the 16 colours of the 4-bit screen
const std::array<uint32_t, 20>& static_colours();    // system palette 0..9 and 246..255
inline int static_index(int i) {
    return i < 10 ? i : 236 + i;
}
// Index of the colour nearest to rgb (squared distance, lowest index on ties).
int nearest_of(const uint32_t* colours, int count, uint32_t rgb);

// The system palette of the 8-bit screen (0x00RRGGBB entries).
struct system_palette_state {
    std::array<uint32_t, 256> colours{};
    std::array<bool, 256> claimed{};     // taken by a realisation since the last foreground one
    std::array<uint32_t, 256> before{};  // the palette before its last change
};
system_palette_state& system_palette();
void reset_system_palette();

// The colour shown for a pixel value of a format (index8 through the system palette).
uint32_t pixel_rgb(pixel_format format, uint32_t pixel);

// A direct-mapped cache of rgb -> pixel for conversions to index formats; its table is made on
// first use, so converters that never need it cost nothing.
struct nearest_cache {
    std::vector<uint32_t> keys;  // rgb | 0x80000000 when filled
    std::vector<uint8_t> values;
    template <class F>
    uint8_t get(uint32_t rgb, F&& compute) {
        if (keys.empty()) {
            keys.assign(8192, 0);
            values.assign(8192, 0);
        }
        uint32_t h = ((rgb * 2654435761u) >> 19) & 8191;
        if (keys[h] == (rgb | 0x80000000u)) return values[h];
        uint8_t v = compute(rgb);
        keys[h] = rgb | 0x80000000u;
        values[h] = v;
        return v;
    }
};

// ---- Handle table ----------------------------------------------------------------------------
struct pen_record {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct brush_record {
    int style = BS_SOLID;
    COLORREF colour = 0;
};

struct font_instance;  // text.cpp: the sized face and its glyph cache
struct font_record {
    LOGFONT log{};
    std::shared_ptr<font_instance> instance;  // made on first use
};

struct palette_record {
    std::vector<PALETTEENTRY> entries;
    std::array<uint8_t, 256> xlat{};  // logical entry -> system index (8-bit screen)
    bool mapped = false;
    std::array<uint32_t, 256> snapshot{};       // system palette after the last realisation
    std::array<uint32_t, 256> prev_snapshot{};  // ... and after the one before
    bool has_snapshot = false;
    bool has_prev = false;
    uint32_t version = 0;  // bumped whenever entries change
};

struct bitmap_record {
    surface surf;
    HDC selected_in = 0;  // the memory DC holding it (stock default bitmap: never set)
};

struct clip_op {
    bool intersect;  // true: IntersectClipRect, false: ExcludeClipRect
    RECT rect;       // surface coordinates
};

struct dc_record {
    bool memory = false;
    HWND owner = 0;
    POINT origin{0, 0};      // surface position of device (0, 0)
    std::vector<RECT> base;  // drawable area in surface coordinates before clip_ops
    std::vector<clip_op> ops;
    std::vector<RECT> clip;  // effective drawable area, surface coordinates
    HBITMAP bitmap = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    HPALETTE palette = 0;
    bool palette_background = false;
    POINT window_org{0, 0};
    POINT viewport_org{0, 0};
    POINT position{0, 0};
    int bk_mode = OPAQUE;
    COLORREF bk_colour = RGB(255, 255, 255);
    COLORREF text_colour = RGB(0, 0, 0);
    int stretch_mode = BLACKONWHITE;
    UINT text_align = 0;
};

enum class obj_kind : uint8_t { dc, pen, brush, font, palette, bitmap };

struct gdi_slot {
    obj_kind kind;
    bool stock = false;
    std::variant<dc_record, pen_record, brush_record, font_record, palette_record, bitmap_record>
        object;
};

// Allocates a handle for a record; 0 when the table is full.
HANDLE add_object(gdi_slot slot);
gdi_slot* find_slot(HANDLE handle);
void free_object(HANDLE handle);  // the record is destroyed
template <class T>
T* lookup(HANDLE handle) {
    gdi_slot* s = find_slot(handle);
    return s ? std::get_if<T>(&s->object) : nullptr;
}
// Every handle of a kind in the table (a copy: the caller may free objects while walking it).
std::vector<HANDLE> all_of(obj_kind kind);
inline std::vector<HANDLE> all_dcs() {
    return all_of(obj_kind::dc);
}
void forget_palette_mappings();  // the system palette was replaced
const gdi_hooks& current_hooks();
void init_stock_objects();  // once, from gdi_init()
HGDIOBJ stock_object(int index);
HBITMAP default_bitmap();  // the 1x1 monochrome bitmap of a new memory DC
bool is_stock(HGDIOBJ object);
void forget_window_dcs();  // the screen was replaced

// ---- Device contexts --------------------------------------------------------------------------
void gdi_init();  // screen and stock objects, once
dc_record* get_dc(HDC dc);
surface* dc_surface(dc_record& dc);
bool dc_is_screen(const dc_record& dc);
void rebuild_clip(dc_record& dc);
// Logical to surface coordinates.
inline int dc_x(const dc_record& dc, int x) {
    return x - dc.window_org.x + dc.viewport_org.x + dc.origin.x;
}
inline int dc_y(const dc_record& dc, int y) {
    return y - dc.window_org.y + dc.viewport_org.y + dc.origin.y;
}

// ---- Rectangles -------------------------------------------------------------------------------
inline bool rect_empty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
inline RECT rect_and(const RECT& a, const RECT& b) {
    RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
           a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return r;
}
// Appends the parts of r outside cut (up to four rectangles).
void rect_subtract(const RECT& r, const RECT& cut, std::vector<RECT>* out);

// ---- Colour resolution for a DC ----------------------------------------------------------------
// The device pixel a COLORREF draws as on the DC's surface (solid colours: nearest colour of the
// 16 colours, the static colours, or the selected palette for PALETTERGB/PALETTEINDEX).
uint32_t device_colour(dc_record& dc, COLORREF colour);
// The pixel for an RGB colour of an image (DIB colour table, 24-bit DIB pixels): nearest colour of
// the selected palette (8-bit screen; with the default palette, of the whole system palette).
// Colours equal to a candidate get exactly that candidate; others the candidate nearest to the
// centre of their cell of a 32 x 32 x 32 grid, found once per cell, so a picture of millions of
// colours costs a table look-up per pixel.
struct image_colour_mapper {
    pixel_format format = pixel_format::rgb32;
    std::vector<uint32_t> candidates;  // rgb of the candidate colours (index formats)
    std::vector<uint8_t> candidate_pixels;
    std::vector<uint8_t> cell;        // nearest candidate pixel per cell
    std::vector<uint8_t> cell_state;  // bit 0: cell computed, bit 1: a candidate lies in it
    nearest_cache exact;              // colours in cells with candidates
    void prepare();
    uint8_t slow(uint32_t rgb, uint32_t key);
    uint32_t map(uint32_t rgb) {
        if (format == pixel_format::rgb32) return rgb;
        uint32_t key = ((rgb >> 9) & 0x7C00) | ((rgb >> 6) & 0x3E0) | ((rgb >> 3) & 0x1F);
        if (cell_state[key] == 1) return cell[key];
        return slow(rgb, key);
    }
};
void init_image_mapper(dc_record& dc, pixel_format target, image_colour_mapper* mapper);
// Device pixel for a logical palette entry of the DC's selected palette (DIB_PAL_COLORS).
uint32_t palette_index_pixel(dc_record& dc, pixel_format target, unsigned index);
palette_record* dc_palette(dc_record& dc);  // the selected palette (default palette if none)
void ensure_mapped(palette_record& palette);

// ---- Screen (screen/) --------------------------------------------------------------------------
surface& screen_surface();
void screen_touch(const RECT& r);  // surface pixels changed (for the presenter)
void screen_touch_all();
// Per-surface dirty notice: calls screen_touch when s is the screen.
void surface_touched(const surface* s, const RECT& r);

// ---- Blits shared by BitBlt, StretchBlt, PatBlt and the DIB functions ------------------------
// A source of pixels already converted to the destination format: either a surface of the same
// format, or a converter. Defined in blit.cpp.
struct rop_info {
    uint8_t code;
    bool uses_source, uses_pattern, uses_dest;
};
rop_info decode_rop(DWORD rop);
uint32_t apply_rop(uint8_t code, uint32_t p, uint32_t s, uint32_t d, uint32_t mask);

// Fills rect (surface coordinates) on the DC's clip region with a pattern value under a ROP.
void fill_clipped(dc_record& dc, const RECT& rect, uint32_t pattern, uint8_t rop);

}  // namespace zivo
