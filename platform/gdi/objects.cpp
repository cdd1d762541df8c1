// The GDI handle table and the object operations: stock objects, SelectObject, DeleteObject,
// GetObject, brushes and pens. Handles are 16-bit numbers 0x4001..0x7FFF; freed numbers are
// reused round-robin, so a stale handle is refused for as long as possible.
#include <cstring>

#include "gdi_internal.h"

namespace zivo {
namespace {

// A handle is handle_base plus slot index plus 1: slot 0 gives 0x4001 and the last slot, 0x3FFE,
// gives 0x7FFF. The extra 1 keeps 0x4000 itself from being a valid handle.
constexpr HANDLE handle_base = 0x4000;
constexpr int max_slots = 0x3FFF;

// A null entry is a freed slot. Records are held through unique_ptr so that a gdi_slot* from
// find_slot() stays valid when add_object() grows the vector; only freeing that object ends its
// life.
std::vector<std::unique_ptr<gdi_slot>>& table() {
    static std::vector<std::unique_ptr<gdi_slot>> slots;
    return slots;
}
// Slot where the next search for a freed entry starts. It matters only once the table has reached
// max_slots.
int next_free = 0;

// Handles of the stock objects, indexed by the stock constants. Index 9 has no object and stays 0.
std::array<HGDIOBJ, 17> stock{};
HBITMAP the_default_bitmap = 0;

// Sets the flag that makes DeleteObject() leave the object alone and lets a stock bitmap be
// selected into several DCs at once.
HANDLE add_stock(gdi_slot slot) {
    slot.stock = true;
    return add_object(std::move(slot));
}

LOGFONT make_logfont(int height, int weight, BYTE pitch, const char* face) {
    LOGFONT f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfPitchAndFamily = pitch;
    // Copies one character less than the field holds. The structure was zeroed above, so a name
    // that is cut off still ends in a null.
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
}

HANDLE stock_font(int height, int weight, BYTE pitch, const char* face) {
    return add_stock(
        {obj_kind::font, true, font_record{make_logfont(height, weight, pitch, face), {}}});
}

}  // namespace

// The slot's kind must match the record in its variant, since callers switch on kind and then use
// std::get. When every slot is taken the record is destroyed and 0 returned.
HANDLE add_object(gdi_slot slot) {
    auto& t = table();
    int n = static_cast<int>(t.size());
    // Prefer a fresh slot while the table is small; afterwards reuse round-robin.
    if (n < max_slots) {
        // The vector does not shrink when objects are freed, so freed numbers stay unused until
        // all max_slots numbers have been given out once.
        t.push_back(std::make_unique<gdi_slot>(std::move(slot)));
        return static_cast<HANDLE>(handle_base + n + 1);
    }
    // Goes once around the table from next_free. With next_free 5, slot 5 taken and slot 6 empty,
    // the object gets handle 0x4007 and the next search starts at slot 7.
    for (int k = 0; k < max_slots; ++k) {
        int i = (next_free + k) % max_slots;
        if (!t[i]) {
            t[i] = std::make_unique<gdi_slot>(std::move(slot));
            next_free = (i + 1) % max_slots;
            return static_cast<HANDLE>(handle_base + i + 1);
        }
    }
    return 0;
}

// Gives null for 0, for numbers outside the table and for freed slots, so callers can pass in any
// handle unchecked.
gdi_slot* find_slot(HANDLE handle) {
    if (handle <= handle_base) return nullptr;
    size_t i = static_cast<size_t>(handle - handle_base - 1);
    auto& t = table();
    return i < t.size() ? t[i].get() : nullptr;
}

// Frees without looking at the stock flag or at DCs that still hold the handle; DeleteObject()
// does both before it calls this.
void free_object(HANDLE handle) {
    if (find_slot(handle)) table()[handle - handle_base - 1].reset();
}

std::vector<HANDLE> all_of(obj_kind kind) {
    std::vector<HANDLE> out;
    auto& t = table();
    for (size_t i = 0; i < t.size(); ++i)
        if (t[i] && t[i]->kind == kind) out.push_back(static_cast<HANDLE>(handle_base + i + 1));
    return out;
}

// Fills the array directly and does not call stock_object(), which would enter gdi_init() again
// while it is still running.
void init_stock_objects() {
    auto brush = [](COLORREF c) {
        return add_stock({obj_kind::brush, true, brush_record{BS_SOLID, c}});
    };
    auto pen = [](int style, COLORREF c) {
        return add_stock({obj_kind::pen, true, pen_record{style, 1, c}});
    };
    stock[WHITE_BRUSH] = brush(RGB(255, 255, 255));
    stock[LTGRAY_BRUSH] = brush(RGB(192, 192, 192));
    stock[GRAY_BRUSH] = brush(RGB(128, 128, 128));
    stock[DKGRAY_BRUSH] = brush(RGB(64, 64, 64));
    stock[BLACK_BRUSH] = brush(RGB(0, 0, 0));
    stock[NULL_BRUSH] = add_stock({obj_kind::brush, true, brush_record{BS_NULL, 0}});
    stock[WHITE_PEN] = pen(PS_SOLID, RGB(255, 255, 255));
    stock[BLACK_PEN] = pen(PS_SOLID, RGB(0, 0, 0));
    stock[NULL_PEN] = pen(PS_NULL, 0);
    stock[OEM_FIXED_FONT] = stock_font(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Terminal");
    stock[ANSI_FIXED_FONT] = stock_font(-11, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
    stock[ANSI_VAR_FONT] = stock_font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "Helv");
    stock[SYSTEM_FONT] = stock_font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
    // Both indices share one handle, so the two fonts compare equal.
    stock[DEVICE_DEFAULT_FONT] = stock[SYSTEM_FONT];
    stock[SYSTEM_FIXED_FONT] = stock_font(16, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Fixedsys");
    palette_record def;
    for (int i = 0; i < 20; ++i) {
        uint32_t c = static_colours()[i];
        def.entries.push_back({BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0});
        // Entries 0 to 9 map to themselves and 10 to 19 to the top of the system palette: entry 10
        // becomes 246, entry 19 becomes 255.
        def.xlat[i] = static_cast<uint8_t>(static_index(i));
    }
    // The translation table was just filled by hand, so the palette counts as mapped from the
    // start.
    def.mapped = true;
    stock[DEFAULT_PALETTE] = add_stock({obj_kind::palette, true, std::move(def)});
    bitmap_record mono;
    make_surface(&mono.surf, 1, 1, pixel_format::mono);
    the_default_bitmap = add_stock({obj_kind::bitmap, true, std::move(mono)});
}

HGDIOBJ stock_object(int index) {
    gdi_init();
    // Index 9 is the gap in the stock numbering.
    if (index < 0 || index >= static_cast<int>(stock.size()) || index == 9) return 0;
    return stock[index];
}

HBITMAP default_bitmap() {
    gdi_init();
    return the_default_bitmap;
}

bool is_stock(HGDIOBJ object) {
    gdi_slot* s = find_slot(object);
    return s && s->stock;
}

}  // namespace zivo

using namespace zivo;

extern "C" {

HGDIOBJ GetStockObject(int object) {
    return stock_object(object);
}

DWORD zivo_object_type(HGDIOBJ object) {
    gdi_slot* s = find_slot(object);
    if (!s) return 0;
    switch (s->kind) {
        case obj_kind::dc:
            return std::get<dc_record>(s->object).memory ? OBJ_MEMDC : OBJ_DC;
        case obj_kind::pen:
            return OBJ_PEN;
        case obj_kind::brush:
            return OBJ_BRUSH;
        case obj_kind::font:
            return OBJ_FONT;
        case obj_kind::palette:
            return OBJ_PAL;
        case obj_kind::bitmap:
            return OBJ_BITMAP;
    }
    return 0;
}

// Puts the object into the DC field of its kind and returns the handle that was there, so the
// caller can select it back. A refused call returns 0 and leaves the DC as it was.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    dc_record* d = get_dc(dc);
    gdi_slot* s = find_slot(object);
    if (!d || !s) return 0;
    HGDIOBJ previous = 0;
    switch (s->kind) {
        case obj_kind::pen:
            previous = d->pen;
            d->pen = object;
            break;
        case obj_kind::brush:
            previous = d->brush;
            d->brush = object;
            break;
        case obj_kind::font:
            previous = d->font;
            d->font = object;
            break;
        case obj_kind::bitmap: {
            // Only memory DCs hold bitmaps, and a bitmap lives in one DC at a time.
            if (!d->memory) return 0;
            auto& bm = std::get<bitmap_record>(s->object);
            if (!s->stock && bm.selected_in && bm.selected_in != dc) return 0;
            previous = d->bitmap;
            // The old bitmap is released before the new one is marked. In the other order,
            // selecting the bitmap the DC already holds would end with selected_in at 0, and a
            // second DC could then take it.
            if (auto* old = lookup<bitmap_record>(previous)) old->selected_in = 0;
            if (!s->stock) bm.selected_in = dc;
            d->bitmap = object;
            // The drawable area becomes the whole new bitmap. Clip operations made for the
            // previous bitmap are dropped, and rebuild_clip() derives the effective region from
            // the two.
            d->base.assign(1, RECT{0, 0, bm.surf.width, bm.surf.height});
            d->ops.clear();
            rebuild_clip(*d);
            break;
        }
        default:
            return 0;  // palettes go through SelectPalette; DCs are not selectable
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    gdi_slot* s = find_slot(object);
    if (!s || s->kind == obj_kind::dc) return FALSE;
    // Reports success but keeps the object, since the stock array and other DCs go on using the
    // handle.
    if (s->stock) return TRUE;
    // Deleting an object still selected somewhere would leave the DC pointing at nothing: the DC
    // gets the stock object of that kind back instead.
    for (HANDLE h : all_dcs()) {
        dc_record* d = lookup<dc_record>(h);
        if (d->pen == object) d->pen = stock_object(BLACK_PEN);
        if (d->brush == object) d->brush = stock_object(WHITE_BRUSH);
        if (d->font == object) d->font = stock_object(SYSTEM_FONT);
        if (d->palette == object) d->palette = stock_object(DEFAULT_PALETTE);
        if (d->bitmap == object) {
            // The default bitmap is 1x1, so the base area shrinks to one pixel; keeping the old
            // size would allow drawing outside its data.
            d->bitmap = default_bitmap();
            d->base.assign(1, RECT{0, 0, 1, 1});
            d->ops.clear();
            rebuild_clip(*d);
        }
    }
    // Comes last, once no DC holds the handle, because its number may later be given to another
    // object.
    free_object(object);
    return TRUE;
}

int GetObject(HGDIOBJ object, int size, void* buffer) {
    gdi_slot* s = find_slot(object);
    if (!s || s->kind == obj_kind::dc) return 0;
    // A null buffer asks for the size needed. Otherwise at most `size` bytes are copied and that
    // count returned, so a short buffer gets the start of the structure and a size of zero or less
    // gives 0.
    auto give = [&](const void* data, int n) {
        if (!buffer) return n;
        int k = size < n ? size : n;
        if (k <= 0) return 0;
        std::memcpy(buffer, data, static_cast<size_t>(k));
        return k;
    };
    switch (s->kind) {
        case obj_kind::bitmap: {
            const surface& sf = std::get<bitmap_record>(s->object).surf;
            BITMAP b{};
            b.bmWidth = sf.width;
            b.bmHeight = sf.height;
            // An rgb32 surface is reported as 24 bits, although it stores four bytes per pixel.
            int bits = sf.format == pixel_format::mono     ? 1
                       : sf.format == pixel_format::index4 ? 4
                       : sf.format == pixel_format::index8 ? 8
                                                           : 24;
            b.bmBitsPixel = static_cast<BYTE>(bits);
            b.bmPlanes = 1;
            // Row length rounded up to whole 16-bit words: a mono width of 17 gives 4 bytes, a
            // 24-bit width of 5 gives 16. It describes the reported format and is not the row
            // stride of the surface, which uses one or four bytes per pixel.
            b.bmWidthBytes = ((sf.width * bits + 15) / 16) * 2;
            return give(&b, sizeof b);
        }
        case obj_kind::palette: {
            // For a palette the result is the number of entries, not the entries themselves.
            WORD n = static_cast<WORD>(std::get<palette_record>(s->object).entries.size());
            return give(&n, sizeof n);
        }
        case obj_kind::pen: {
            const pen_record& p = std::get<pen_record>(s->object);
            LOGPEN l{static_cast<UINT>(p.style), {p.width, 0}, p.colour};
            return give(&l, sizeof l);
        }
        case obj_kind::brush: {
            const brush_record& b = std::get<brush_record>(s->object);
            LOGBRUSH l{static_cast<UINT>(b.style), b.colour, 0};
            return give(&l, sizeof l);
        }
        case obj_kind::font:
            return give(&std::get<font_record>(s->object).log, sizeof(LOGFONT));
        default:
            return 0;
    }
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    // Makes the stock objects first, so they have their handles before created objects can fill
    // the table.
    gdi_init();
    return add_object({obj_kind::brush, false, brush_record{BS_SOLID, colour}});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Solid and null brushes are the only styles accepted; others return 0.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return 0;
    gdi_init();
    return add_object(
        {obj_kind::brush, false, brush_record{static_cast<int>(brush->lbStyle), brush->lbColor}});
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) return 0;
    gdi_init();
    // Widths of zero or below become 1, so a stored pen is at least one unit wide.
    return add_object({obj_kind::pen, false, pen_record{style, width < 1 ? 1 : width, colour}});
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (!pen) return 0;
    // Only the x part of the width counts. A style too large for int turns negative in the cast
    // and is refused by the range check in CreatePen().
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

}  // extern "C"
