// Palettes of the 8-bit screen: the 256-entry system palette with its 20 static colours, logical
// palettes, foreground and background realisation, UpdateColors, and the hooks through which the
// window manager learns of system palette changes. On the 4- and 24-bit screens logical palettes
// only supply colours; realising them changes nothing.
#include "gdi_internal.h"

namespace zivo {
namespace {

gdi_hooks hooks;

bool palette_screen() {
    return screen_surface().format == pixel_format::index8;
}

bool is_static(int i) {
    return i < 10 || i > 245;
}

int exact_in(const std::array<uint32_t, 256>& colours, uint32_t rgb, int from, int to) {
    for (int i = from; i <= to; ++i)
        if (colours[i] == rgb) return i;
    return -1;
}

int exact_static(const std::array<uint32_t, 256>& colours, uint32_t rgb) {
    int i = exact_in(colours, rgb, 0, 9);
    return i >= 0 ? i : exact_in(colours, rgb, 246, 255);
}

// Computes where each entry goes. Foreground: every non-static entry is available; entries that
// already hold a wanted colour are kept, the rest are filled from index 10 up. Background: exact
// matches anywhere, then entries nobody has claimed, then the nearest colour.
void place(const std::vector<PALETTEENTRY>& entries, bool foreground,
           std::array<uint32_t, 256>& colours, std::array<bool, 256>& claimed,
           std::array<uint8_t, 256>& xlat) {
    if (foreground)
        for (int i = 10; i <= 245; ++i) claimed[i] = false;
    std::vector<bool> done(entries.size(), false);
    for (size_t e = 0; e < entries.size(); ++e) {
        const PALETTEENTRY& pe = entries[e];
        uint32_t rgb = rgb_of(pe);
        if (pe.peFlags & PC_EXPLICIT) {
            xlat[e] = static_cast<uint8_t>(pe.peRed);  // the entry names a system index
            done[e] = true;
            continue;
        }
        int i = -1;
        if (!(pe.peFlags & PC_NOCOLLAPSE)) i = exact_static(colours, rgb);
        if (i < 0) {
            // A non-static entry holding the colour is shared, unless the entry wants its own.
            for (int k = 10; k <= 245 && i < 0; ++k)
                if (colours[k] == rgb && (!(pe.peFlags & PC_NOCOLLAPSE) || !claimed[k])) i = k;
        }
        if (i >= 0) {
            xlat[e] = static_cast<uint8_t>(i);
            if (!is_static(i)) claimed[i] = true;
            done[e] = true;
        }
    }
    int next = 10;
    for (size_t e = 0; e < entries.size(); ++e) {
        if (done[e]) continue;
        uint32_t rgb = rgb_of(entries[e]);
        if (!(entries[e].peFlags & PC_NOCOLLAPSE)) {
            // An earlier entry of this palette may have just brought the colour in.
            int k = exact_in(colours, rgb, 10, 245);
            if (k >= 0 && claimed[k]) {
                xlat[e] = static_cast<uint8_t>(k);
                continue;
            }
        }
        while (next <= 245 && claimed[next]) ++next;
        if (next <= 245) {
            colours[next] = rgb;
            claimed[next] = true;
            xlat[e] = static_cast<uint8_t>(next);
        } else {
            xlat[e] = static_cast<uint8_t>(nearest_of(colours.data(), 256, rgb));
        }
    }
}

// Commits a new system palette; calls the hooks around it when any colour changes.
int commit(HWND changer, const std::array<uint32_t, 256>& colours,
           const std::array<bool, 256>& claimed, bool* changed_any) {
    system_palette_state& sys = system_palette();
    int changed = 0;
    for (int i = 0; i < 256; ++i)
        if (sys.colours[i] != colours[i]) ++changed;
    *changed_any = changed > 0;
    if (changed && hooks.palette_changing) hooks.palette_changing(changer);
    if (changed) {
        sys.before = sys.colours;
        sys.colours = colours;
        screen_touch_all();  // every pixel shows through the palette
    }
    if (changed) {
        sys.claimed = claimed;
    } else {
        // Nothing moved: the entries other palettes hold stay theirs.
        for (int i = 0; i < 256; ++i) sys.claimed[i] = sys.claimed[i] || claimed[i];
    }
    return changed;
}

}  // namespace

void set_gdi_hooks(const gdi_hooks& h) {
    hooks = h;
}

const gdi_hooks& current_hooks() {
    return hooks;
}

void forget_palette_mappings() {
    for (HANDLE h : all_of(obj_kind::palette)) {
        gdi_slot* s = find_slot(h);
        if (s->stock) continue;
        auto& p = std::get<palette_record>(s->object);
        p.mapped = false;
        p.has_snapshot = p.has_prev = false;
    }
}

UINT realize_foreign_palette(HWND changer, const PALETTEENTRY* entries, int count) {
    gdi_init();
    if (!palette_screen() || !entries || count <= 0 || count > 256) return 0;
    system_palette_state& sys = system_palette();
    std::array<uint32_t, 256> colours = sys.colours;
    std::array<bool, 256> claimed = sys.claimed;
    std::array<uint8_t, 256> xlat{};
    std::vector<PALETTEENTRY> list(entries, entries + count);
    for (auto& e : list) e.peFlags = PC_NOCOLLAPSE;  // another program's colours, each its own
    place(list, true, colours, claimed, xlat);
    bool any;
    int changed = commit(changer, colours, claimed, &any);
    if (any && hooks.palette_changed) hooks.palette_changed(changer);
    return static_cast<UINT>(changed);
}

}  // namespace zivo

using namespace zivo;

extern "C" {

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) return 0;
    gdi_init();
    palette_record p;
    p.entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return add_object({obj_kind::palette, false, std::move(p)});
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background) {
    dc_record* d = get_dc(dc);
    palette_record* p = lookup<palette_record>(palette);
    if (!d || !p) return 0;
    ensure_mapped(*p);
    HPALETTE previous = d->palette;
    d->palette = palette;
    d->palette_background = force_background != 0;
    return previous;
}

UINT RealizePalette(HDC dc) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    palette_record* p = lookup<palette_record>(d->palette);
    if (!p || is_stock(d->palette) || !palette_screen()) return 0;
    system_palette_state& sys = system_palette();
    std::array<uint32_t, 256> colours = sys.colours;
    std::array<bool, 256> claimed = sys.claimed;
    std::array<uint8_t, 256> xlat = p->xlat;
    bool was_mapped = p->mapped;
    HWND owner = d->owner;
    bool any = false;
    int changed = 0;
    if (d->memory) {
        // A memory DC has no window to give the palette to: its entries are matched to what the
        // system palette holds, keeping each entry where it still finds its colour.
        for (size_t e = 0; e < p->entries.size(); ++e) {
            uint32_t rgb = rgb_of(p->entries[e]);
            if (was_mapped && colours[p->xlat[e]] == rgb) continue;
            int i = exact_in(colours, rgb, 0, 255);
            xlat[e] = static_cast<uint8_t>(i >= 0 ? i : nearest_of(colours.data(), 256, rgb));
        }
    } else {
        bool foreground =
            !d->palette_background && (!hooks.is_foreground || hooks.is_foreground(owner));
        place(p->entries, foreground, colours, claimed, xlat);
        HPALETTE self = d->palette;
        changed = commit(owner, colours, claimed, &any);
        // The hook may have run window procedures that deleted objects: look them up again.
        p = lookup<palette_record>(self);
        if (!p) return static_cast<UINT>(changed);
    }
    int remapped = 0;
    for (size_t e = 0; e < p->entries.size(); ++e)
        if (!was_mapped || xlat[e] != p->xlat[e]) ++remapped;
    p->xlat = xlat;
    p->mapped = true;
    if (p->has_snapshot) {
        p->prev_snapshot = p->snapshot;
        p->has_prev = true;
    } else {
        p->prev_snapshot = any ? sys.before : sys.colours;
        p->has_prev = true;
    }
    p->snapshot = sys.colours;
    p->has_snapshot = true;
    if (any && hooks.palette_changed) hooks.palette_changed(owner);
    return static_cast<UINT>(std::max(changed, remapped));
}

int UpdateColors(HDC dc) {
    dc_record* d = get_dc(dc);
    if (!d) return 0;
    if (!palette_screen() || d->memory) return 1;
    system_palette_state& sys = system_palette();
    palette_record* p = lookup<palette_record>(d->palette);
    const std::array<uint32_t, 256>& old =
        (p && !is_stock(d->palette) && p->has_prev) ? p->prev_snapshot : sys.before;
    // One table for all pixels: each index gets the current entry nearest to the colour it
    // showed before; an entry whose colour stayed keeps its index.
    std::array<uint8_t, 256> lut;
    for (int i = 0; i < 256; ++i)
        lut[i] = static_cast<uint8_t>(
            sys.colours[i] == old[i] ? i : nearest_of(sys.colours.data(), 256, old[i]));
    surface& s = screen_surface();
    for (const RECT& r : d->clip) {
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* row = s.row8(y);
            for (int x = r.left; x < r.right; ++x) row[x] = lut[row[x]];
        }
        screen_touch(r);
    }
    // The pixels now follow the current palette.
    if (p && !is_stock(d->palette)) p->prev_snapshot = sys.colours;
    return 1;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    palette_record* p = lookup<palette_record>(palette);
    if (!p) return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (!entries) return n;
    if (start >= n) return 0;
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; ++i) entries[i] = p->entries[start + i];
    return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
    palette_record* p = lookup<palette_record>(palette);
    if (!p || !entries || is_stock(palette)) return 0;
    UINT n = static_cast<UINT>(p->entries.size());
    if (start >= n) return 0;
    if (count > n - start) count = n - start;
    for (UINT i = 0; i < count; ++i) p->entries[start + i] = entries[i];
    p->mapped = false;
    ++p->version;
    ensure_mapped(*p);
    return count;
}

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, PALETTEENTRY* entries) {
    if (!get_dc(dc) || !palette_screen()) return 0;
    if (!entries) return 256;
    if (start >= 256) return 0;
    if (count > 256 - start) count = 256 - start;
    for (UINT i = 0; i < count; ++i) {
        uint32_t c = system_palette().colours[start + i];
        entries[i] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
    }
    return count;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
    palette_record* p = lookup<palette_record>(palette);
    if (!p || p->entries.empty()) return CLR_INVALID;
    std::vector<uint32_t> c;
    for (auto& e : p->entries) c.push_back(rgb_of(e));
    return static_cast<UINT>(nearest_of(c.data(), int(c.size()), rgb_of(colour & 0xFFFFFF)));
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
    dc_record* d = get_dc(dc);
    if (!d) return CLR_INVALID;
    surface* s = dc_surface(*d);
    return colorref_of(pixel_rgb(s->format, device_colour(*d, colour)));
}

}  // extern "C"
