// The colour model of the three screen depths: surfaces, the 16 standard colours, the 20 static
// colours of the system palette, nearest-colour matching and how a DC turns a COLORREF or an
// image colour into a device pixel.
#include <sys/mman.h>

#include <new>

#include "gdi_internal.h"

namespace zivo {

// Turns colours into device pixels and back for four pixel formats, and allocates the surfaces
// that hold them. Single colours go through device_colour, which reads the kind in the COLORREF's
// top byte and then matches against a palette, the static colours or the 16 standard ones. Image
// colours go through an image_colour_mapper, which init_image_mapper must fill before use. Both
// paths share nearest_of, the system palette and the xlat table that ensure_mapped builds once for
// a palette. RGB values are held here as 0x00RRGGBB.
void* allocate_pixels(size_t bytes) {
    constexpr size_t kHugePage = size_t(2) << 20;
    void* p = nullptr;
    if (bytes >= kHugePage) {
        // aligned_alloc wants a size that is a multiple of the alignment, so 5 MiB becomes 6 MiB.
        const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        p = std::aligned_alloc(kHugePage, rounded);
        // This is only a hint, so its result is ignored: the block works with ordinary pages too.
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
    } else {
        // malloc(0) may return null, which the check below would take for a failure.
        p = std::malloc(bytes ? bytes : 1);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

// A refused size leaves the surface untouched, since the fields are set only after the check.
bool make_surface(surface* s, int width, int height, pixel_format format, bool cleared) {
    // 2^28 pixel bytes at most: far more than any image the system shows, far less than overflow.
    if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > (int64_t(1) << 28))
        return false;
    s->width = width;
    s->height = height;
    s->format = format;
    s->bpp = format == pixel_format::rgb32 ? 4 : 1;
    // With at most 2^28 pixels this is at most 2^30 bytes, at four bytes a pixel.
    const size_t bytes = static_cast<size_t>(width) * height * s->bpp;
    if (cleared) {
        s->data.assign(bytes, 0);
    } else {
        // Emptying first leaves no old pixels to carry over if the buffer has to grow. A caller
        // that passes cleared as false must write each pixel itself.
        s->data.clear();
        s->data.resize(bytes);
    }
    return true;
}

uint32_t format_mask(pixel_format format) {
    switch (format) {
        case pixel_format::mono:
            return 1;
        case pixel_format::index4:
            return 15;
        case pixel_format::index8:
            return 255;
        case pixel_format::rgb32:
            return 0xFFFFFF;
    }
    return 0;
}

const std::array<uint32_t, 16>& standard_colours() {
    static const std::array<uint32_t, 16> colours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
        0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return colours;
}

const std::array<uint32_t, 20>& static_colours() {
    static const std::array<uint32_t, 20> colours = {
        0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
        0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
        0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return colours;
}

// Compares squared RGB distances. On a tie the lowest index wins: 0x404040 is 12288 away from both
// black and 0x808080 in the standard colours, and gives black, index 0. An empty list also gives
// 0, so callers must check for that themselves.
int nearest_of(const uint32_t* colours, int count, uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    int best = 0;
    int best_distance = 0x7FFFFFFF;
    for (int i = 0; i < count; ++i) {
        uint32_t c = colours[i];
        int dr = r - int((c >> 16) & 0xFF), dg = g - int((c >> 8) & 0xFF), db = b - int(c & 0xFF);
        int d = dr * dr + dg * dg + db * db;
        if (d < best_distance) {
            best_distance = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

system_palette_state& system_palette() {
    static system_palette_state state;
    return state;
}

// The start-up system palette: the static colours, then a 6x6x6 colour cube (10..225) and a grey
// ramp (226..245) in the entries no palette has claimed yet.
void reset_system_palette() {
    system_palette_state& s = system_palette();
    for (int i = 0; i < 20; ++i) s.colours[static_index(i)] = static_colours()[i];
    int k = 10;
    // Steps of 51 reach exactly 255 at level 5. Levels 1, 2, 3 give 0x336699 at entry 10 + 36 + 12
    // + 3 = 61.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                s.colours[k++] = (r * 51u << 16) | (g * 51u << 8) | (b * 51u);
    for (int i = 0; i < 20; ++i) {
        // The greys run from 12 to 240, so they repeat neither black nor white.
        uint32_t v = static_cast<uint32_t>(12 + i * 12);
        s.colours[k++] = (v << 16) | (v << 8) | v;
    }
    s.claimed.fill(false);
    for (int i = 0; i < 20; ++i) s.claimed[static_index(i)] = true;
    // Copied last, so that before holds the complete start-up palette.
    s.before = s.colours;
}

// For index8 the answer follows the system palette as it is now, so the same pixel can change
// colour when the palette does.
uint32_t pixel_rgb(pixel_format format, uint32_t pixel) {
    switch (format) {
        case pixel_format::mono:
            return pixel & 1 ? 0xFFFFFF : 0;
        case pixel_format::index4:
            return standard_colours()[pixel & 15];
        case pixel_format::index8:
            return system_palette().colours[pixel & 255];
        case pixel_format::rgb32:
            return pixel & 0xFFFFFF;
    }
    return 0;
}

palette_record* dc_palette(dc_record& dc) {
    palette_record* p = lookup<palette_record>(dc.palette);
    return p ? p : lookup<palette_record>(stock_object(DEFAULT_PALETTE));
}

// A palette that was never realised is drawn through the nearest colours the system palette has.
void ensure_mapped(palette_record& palette) {
    // An existing mapping is kept even if the system palette has changed since; it is rebuilt only
    // after mapped is cleared.
    if (palette.mapped) return;
    const auto& sys = system_palette().colours;
    for (size_t i = 0; i < palette.entries.size(); ++i) {
        uint32_t rgb = rgb_of(palette.entries[i]);
        // A static colour is found where a realisation would put it.
        int s = nearest_of(static_colours().data(), 20, rgb);
        // A search of all 256 entries stops at the first exact match, which for white could be the
        // cube's copy at 225 instead of the static entry.
        palette.xlat[i] = static_cast<uint8_t>(
            static_colours()[s] == rgb ? static_index(s) : nearest_of(sys.data(), 256, rgb));
    }
    palette.mapped = true;
}

namespace {

// The weights add up to 100, so the brightness stays within 0..255. Pure green gives 150 and
// becomes 1; pure red gives 76 and becomes 0.
uint32_t mono_of(uint32_t rgb) {
    unsigned lum = (((rgb >> 16) & 0xFF) * 30 + ((rgb >> 8) & 0xFF) * 59 + (rgb & 0xFF) * 11) / 100;
    return lum >= 128 ? 1 : 0;
}

uint32_t palette_entry_rgb(palette_record& p, unsigned index) {
    if (p.entries.empty()) return 0;
    if (index >= p.entries.size()) index = 0;
    return rgb_of(p.entries[index]);
}

}  // namespace

uint32_t palette_index_pixel(dc_record& dc, pixel_format target, unsigned index) {
    palette_record& p = *dc_palette(dc);
    if (index >= p.entries.size()) index = 0;
    switch (target) {
        case pixel_format::index8:
            // xlat is filled only by the mapping, so this must come before the read. The other
            // formats work from the entry's RGB and need no mapping.
            ensure_mapped(p);
            return p.xlat[index];
        case pixel_format::rgb32:
            return palette_entry_rgb(p, index);
        case pixel_format::index4:
            return static_cast<uint32_t>(
                nearest_of(standard_colours().data(), 16, palette_entry_rgb(p, index)));
        case pixel_format::mono:
            return mono_of(palette_entry_rgb(p, index));
    }
    return 0;
}

uint32_t device_colour(dc_record& dc, COLORREF colour) {
    pixel_format target = dc_surface(dc)->format;
    unsigned kind = colour >> 24;
    uint32_t rgb = rgb_of(colour & 0xFFFFFF);
    // The low 16 bits are a palette index here: 0x01000003 means entry 3.
    if (kind == 1) return palette_index_pixel(dc, target, colour & 0xFFFF);
    // The colour is replaced by the nearest entry of the DC's palette, then drawn as that entry.
    // With an empty palette it is treated as a plain RGB colour.
    if (kind == 2) {
        palette_record& p = *dc_palette(dc);
        std::vector<uint32_t> c;
        for (auto& e : p.entries) c.push_back(rgb_of(e));
        if (!c.empty())
            return palette_index_pixel(
                dc, target, static_cast<unsigned>(nearest_of(c.data(), int(c.size()), rgb)));
    }
    switch (target) {
        case pixel_format::rgb32:
            return rgb;
        case pixel_format::index8:
            // A plain colour is matched to the static colours alone. The result is a position
            // 0..19 in that list, which static_index turns into a system palette entry.
            return static_cast<uint32_t>(
                static_index(nearest_of(static_colours().data(), 20, rgb)));
        case pixel_format::index4:
            return static_cast<uint32_t>(nearest_of(standard_colours().data(), 16, rgb));
        case pixel_format::mono:
            return mono_of(rgb);
    }
    return 0;
}

void image_colour_mapper::prepare() {
    if (format == pixel_format::rgb32) return;
    // One cell for each 15-bit colour, five bits a channel. In cell_state, bit 1 means the cell's
    // answer is known and bit 2 that a candidate lies inside it.
    cell.assign(32768, 0);
    cell_state.assign(32768, 0);
    for (uint32_t c : candidates)
        cell_state[((c >> 9) & 0x7C00) | ((c >> 6) & 0x3E0) | ((c >> 3) & 0x1F)] = 2;
}

// Colours in a cell without a candidate share the answer for the cell's centre: key 0x6318 stands
// for 0xC0C0C0..0xC7C7C7 and is matched as 0xC4C4C4. A cell that holds a candidate is resolved
// colour by colour, so that a colour the palette really has is not lost to a neighbour.
uint8_t image_colour_mapper::slow(uint32_t rgb, uint32_t key) {
    int n = static_cast<int>(candidates.size());
    if (!(cell_state[key] & 1)) {
        uint32_t centre =
            ((key & 0x7C00) << 9) | ((key & 0x3E0) << 6) | ((key & 0x1F) << 3) | 0x040404;
        cell[key] = candidate_pixels[nearest_of(candidates.data(), n, centre)];
        cell_state[key] |= 1;
    }
    if (!(cell_state[key] & 2)) return cell[key];
    return exact.get(rgb, [&](uint32_t c) {
        for (int i = 0; i < n; ++i)
            if (candidates[i] == c) return candidate_pixels[i];
        return candidate_pixels[nearest_of(candidates.data(), n, c)];
    });
}

void init_image_mapper(dc_record& dc, pixel_format target, image_colour_mapper* m) {
    // candidates and candidate_pixels run in parallel: the pixel at i draws the colour at i. Both
    // are emptied so that a mapper can be set up again.
    m->format = target;
    m->candidates.clear();
    m->candidate_pixels.clear();
    switch (target) {
        case pixel_format::rgb32:
            break;
        case pixel_format::index8: {
            palette_record* p = lookup<palette_record>(dc.palette);
            if (!p || is_stock(dc.palette)) {
                // No palette of its own: the colours the system palette holds right now.
                for (int i = 0; i < 256; ++i) {
                    m->candidates.push_back(system_palette().colours[i]);
                    m->candidate_pixels.push_back(static_cast<uint8_t>(i));
                }
            } else {
                // Must precede the loop, which copies xlat.
                ensure_mapped(*p);
                for (size_t i = 0; i < p->entries.size(); ++i) {
                    m->candidates.push_back(rgb_of(p->entries[i]));
                    m->candidate_pixels.push_back(p->xlat[i]);
                }
            }
            break;
        }
        case pixel_format::index4:
            for (int i = 0; i < 16; ++i) {
                m->candidates.push_back(standard_colours()[i]);
                m->candidate_pixels.push_back(static_cast<uint8_t>(i));
            }
            break;
        case pixel_format::mono:
            m->candidates = {0x000000, 0xFFFFFF};
            m->candidate_pixels = {0, 1};
            break;
    }
    // Comes last because it marks the cells of the finished candidate list.
    m->prepare();
}

}  // namespace zivo
