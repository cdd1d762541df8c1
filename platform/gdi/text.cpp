// Fonts and text with FreeType: every face is drawn with DejaVu Sans (DejaVu Sans Bold for bold
// weights, DejaVu Sans Mono for fixed-pitch requests) or with the TrueType file named by
// ZIVO_FONT. Characters are Windows-1252 bytes. The 24-bit screen gets anti-aliased glyphs; the
// index formats get hinted monochrome glyphs, as palette devices cannot blend.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "text.h"

namespace zivo {

// One rendered character. left is the distance from the pen to the first column, top the height of
// the first row above the baseline. Empty coverage means there is nothing to draw, as for a space
// or a glyph that failed to load.
struct glyph_image {
    int width = 0, rows = 0, left = 0, top = 0;
    std::vector<uint8_t> coverage;  // 0..255 per pixel
};

// A font request made ready for drawing. The face is shared with other instances through
// open_face, while the size belongs to this instance. An advance counts only where has_advance is
// set; widths and images are filled in on first use and kept.
struct font_instance {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    bool embolden = false;
    font_metrics m;
    int weight = FW_NORMAL;
    bool italic = false, underline = false, strike = false;
    bool fixed = false;
    std::array<int, 256> advance{};
    std::array<bool, 256> has_advance{};
    std::map<int, glyph_image> smooth, mono;
};

namespace {

constexpr const char* dejavu_dir = "/usr/share/fonts/truetype/dejavu/";

// Initialisation is tried once; after a failure every later call returns null without trying
// again.
FT_Library library() {
    static FT_Library lib = nullptr;
    static bool tried = false;
    if (!tried) {
        tried = true;
        if (FT_Init_FreeType(&lib) != 0) lib = nullptr;
    }
    return lib;
}

// The cache owns the faces, so callers must not close them. Failures are stored as null too, which
// means a missing file is looked for only once per path.
FT_Face open_face(const std::string& path) {
    static std::map<std::string, FT_Face> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), path.c_str(), 0, &face) != 0 ||
        !FT_IS_SCALABLE(face)) {
        // A file can open and still be refused because it is not scalable; that face has to be
        // closed here, as nothing else will hold it.
        if (face) FT_Done_Face(face);
        face = nullptr;
    }
    faces[path] = face;
    return face;
}

// Setting bit 0x20 folds letter case: 'C' (0x43) and 'c' (0x63) both become 0x63. The last test
// passes only if both strings ended together, so "Courier" does not match "Courier New" and each
// needs its own comparison.
bool iequal(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a | 0x20) != (*b | 0x20)) return false;
    return *a == *b;
}

// Picks the font file for a request; sets embolden when bold must be synthesised.
FT_Face choose_face(const LOGFONT& log, bool* embolden, bool* fixed) {
    bool bold = log.lfWeight >= FW_SEMIBOLD;
    *fixed = (log.lfPitchAndFamily & 3) == FIXED_PITCH || iequal(log.lfFaceName, "Courier") ||
             iequal(log.lfFaceName, "Courier New") || iequal(log.lfFaceName, "Terminal") ||
             iequal(log.lfFaceName, "Fixedsys");
    *embolden = false;
    // The user's file replaces only variable-pitch fonts. It is a single file with no bold
    // partner, so bold is synthesised from it. If it cannot be opened, the choice falls through to
    // DejaVu.
    if (!*fixed) {
        if (const char* own = std::getenv("ZIVO_FONT"); own && *own) {
            if (FT_Face f = open_face(own)) {
                *embolden = bold;
                return f;
            }
            static bool warned = false;
            if (!warned)
                std::fprintf(stderr, "zivo: cannot use ZIVO_FONT=%s; using DejaVu Sans\n", own);
            warned = true;
        }
    }
    std::string base = std::string(dejavu_dir) + (*fixed ? "DejaVuSansMono" : "DejaVuSans");
    // A real bold file is preferred; only when it is absent is the regular one taken and
    // emboldened.
    if (FT_Face f = open_face(base + (bold ? "-Bold.ttf" : ".ttf"))) return f;
    if (FT_Face f = open_face(base + ".ttf")) {
        *embolden = bold;
        return f;
    }
    // Callers must cope with a null face: make_instance then estimates the metrics, and load fails
    // for every character.
    static bool warned = false;
    if (!warned) std::fprintf(stderr, "zivo: no TrueType font found; text is not drawn\n");
    warned = true;
    return nullptr;
}

unsigned unicode_of(unsigned char c) {
    static const unsigned short high[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    // Only 0x80..0x9F differ from Unicode; other bytes map to themselves. 0x80 gives 0x20AC, while
    // a zero in the table marks an undefined code, such as 0x81, and becomes '?'.
    if (c >= 0x80 && c < 0xA0) return high[c - 0x80] ? high[c - 0x80] : '?';
    return c;
}

// Leaves the glyph in the face's single slot, where the next load overwrites it, so callers must
// take what they need at once. The size is activated each time because another instance may have
// used the same face since. Widths and images both pass through here and are therefore emboldened
// alike.
bool load(font_instance* f, unsigned char c, FT_Int32 flags) {
    if (!f->face) return false;
    FT_Activate_Size(f->size);
    FT_UInt index = FT_Get_Char_Index(f->face, unicode_of(c));
    if (FT_Load_Glyph(f->face, index, flags) != 0) return false;
    if (f->embolden) FT_GlyphSlot_Embolden(f->face->glyph);
    return true;
}

// Renders on first use and copies the bitmap out of the shared slot. A failure is cached as an
// empty image and not retried. The returned reference stays valid when other glyphs are added,
// because std::map does not move its elements.
const glyph_image& glyph_of(font_instance* f, unsigned char c, bool mono) {
    auto& cache = mono ? f->mono : f->smooth;
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    glyph_image g;
    FT_Int32 flags = mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_LIGHT;
    if (load(f, c, flags) &&
        FT_Render_Glyph(f->face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_LIGHT) == 0) {
        const FT_Bitmap& b = f->face->glyph->bitmap;
        g.width = static_cast<int>(b.width);
        g.rows = static_cast<int>(b.rows);
        g.left = f->face->glyph->bitmap_left;
        g.top = f->face->glyph->bitmap_top;
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y) {
            // Rows are stepped by pitch, not width, since FreeType may pad them.
            const uint8_t* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
            for (int x = 0; x < g.width; ++x) {
                // Monochrome rows pack eight pixels to a byte, highest bit first: x = 10 is bit 5
                // of byte 1. Bits become 0 or 255, so both kinds of glyph share one coverage
                // format.
                uint8_t v = b.pixel_mode == FT_PIXEL_MODE_MONO
                                ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255
                                : row[x];
                g.coverage[static_cast<size_t>(y) * g.width + x] = v;
            }
        }
    }
    return cache.emplace(c, std::move(g)).first->second;
}

// The order matters: the face and its size must be set before any width is measured, because
// char_width loads glyphs at that size.
std::shared_ptr<font_instance> make_instance(const LOGFONT& log) {
    auto f = std::make_shared<font_instance>();
    f->weight = log.lfWeight ? log.lfWeight : FW_NORMAL;
    f->italic = log.lfItalic;
    f->underline = log.lfUnderline;
    f->strike = log.lfStrikeOut;
    f->face = choose_face(log, &f->embolden, &f->fixed);
    // Heights beyond 1000 pixels are drawn at 1000: glyph images stay of a sensible size.
    int height = log.lfHeight ? std::clamp(log.lfHeight, -1000, 1000) : -11;
    // A height of 0 was replaced by -11 above, giving 11 pixels per em.
    double ppem = height < 0 ? -height : height;
    if (f->face) {
        // FreeType's descender is negative below the baseline, hence the sign change. With asc
        // 1900, desc 500 and upm 2048, a height of 24 gives ppem 20.48, then ascent 19, descent 5
        // and internal leading 4.
        double asc = f->face->ascender, desc = -f->face->descender, upm = f->face->units_per_EM;
        // A positive height is the cell (ascent + descent); a negative one the character height.
        if (height > 0) ppem = height * upm / (asc + desc);
        // A size of its own keeps this instance from resizing others that share the face.
        FT_New_Size(f->face, &f->size);
        FT_Activate_Size(f->size);
        // 72 dots per inch: a size in points is then a size in pixels.
        FT_Set_Char_Size(f->face, 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
        f->m.ascent = static_cast<int>(std::lround(asc * ppem / upm));
        f->m.descent = static_cast<int>(std::lround(desc * ppem / upm));
    } else {
        // With no face, layout still gets usable heights: 11 pixels split into ascent 9 and
        // descent 2.
        f->m.ascent = static_cast<int>(std::lround(ppem * 0.8));
        f->m.descent = static_cast<int>(std::lround(ppem * 0.2));
    }
    f->m.height = f->m.ascent + f->m.descent;
    f->m.internal_leading = std::max(0, f->m.height - static_cast<int>(std::lround(ppem)));
    f->m.external_leading = 0;
    int max_width = 0;
    // Measuring here also fills the advance cache for 32..255.
    for (int c = 32; c < 256; ++c)
        max_width = std::max(max_width, char_width(f.get(), static_cast<unsigned char>(c)));
    f->m.max_width = max_width;
    const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The mean width of the 52 letters, rounded to nearest in integers: a run of 400 gives 400 /
    // 26 = 15, then (15 + 1) / 2 = 8.
    f->m.average_width = (run_width(f.get(), letters, 52) / 26 + 1) / 2;
    return f;
}

// Mixes each channel separately; adding 127 rounds the division. Channels 200 over 100 at a = 128
// give 38427 / 255 = 150. The ends are exact: 0 yields bg and 255 yields fg.
uint32_t blend(uint32_t fg, uint32_t bg, unsigned a) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned f = (fg >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
        out |= ((f * a + b * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// ox and oy place the image's top-left corner on the surface. Intersecting with the box keeps the
// coverage index in range. Smooth drawing relies on clip rectangles that do not overlap, as a
// shared pixel would be blended twice.
void draw_glyph(dc_record& dc, surface* s, const glyph_image& g, int ox, int oy, uint32_t pixel,
                bool smooth) {
    RECT box{ox, oy, ox + g.width, oy + g.rows};
    for (const RECT& c : dc.clip) {
        RECT r = rect_and(c, box);
        if (rect_empty(r)) continue;
        for (int y = r.top; y < r.bottom; ++y) {
            const uint8_t* cov = g.coverage.data() + static_cast<size_t>(y - oy) * g.width;
            if (smooth) {
                // Direct 32-bit row access is valid only on an rgb32 surface; draw_run sets smooth
                // for that format alone.
                uint32_t* row = s->row32(y);
                for (int x = r.left; x < r.right; ++x) {
                    unsigned a = cov[x - ox];
                    if (a == 255)
                        row[x] = pixel;
                    else if (a)
                        row[x] = blend(pixel, row[x], a);
                }
            } else {
                for (int x = r.left; x < r.right; ++x)
                    if (cov[x - ox] >= 128) s->put(x, y, pixel);
            }
        }
        surface_touched(s, r);
    }
}

// A DC may still hold the handle of a font that no longer exists; the stock system font then
// stands in.
font_record* font_of(dc_record& dc) {
    font_record* f = lookup<font_record>(dc.font);
    return f ? f : lookup<font_record>(stock_object(SYSTEM_FONT));
}

}  // namespace

// Builds the instance on first use, so a font that is never measured or drawn costs no FreeType
// work. The font record keeps ownership; the pointer is only borrowed.
font_instance* dc_font(dc_record& dc) {
    font_record* f = font_of(dc);
    if (!f->instance) f->instance = make_instance(f->log);
    return f->instance.get();
}

const font_metrics& metrics_of(font_instance* font) {
    return font->m;
}

// Advances are in 1/64 pixel and are rounded to whole pixels: 480 (7.5) gives (480 + 32) >> 6 = 8.
// The light hinting target is used for monochrome output too, so text has the same width on every
// screen format. A failed load counts as 0 and is cached.
int char_width(font_instance* f, unsigned char c) {
    if (f->has_advance[c]) return f->advance[c];
    int w = 0;
    if (load(f, c, FT_LOAD_TARGET_LIGHT))
        w = static_cast<int>((f->face->glyph->advance.x + 32) >> 6);
    f->advance[c] = w;
    f->has_advance[c] = true;
    return w;
}

// A plain sum without kerning, matching how draw_run advances the pen. With count 0 the text is
// not read, so it may be null.
int run_width(font_instance* f, const char* text, int count) {
    int w = 0;
    for (int i = 0; i < count; ++i) w += char_width(f, static_cast<unsigned char>(text[i]));
    return w;
}

// x and y are surface coordinates of the top-left of the text cell, not of the baseline; alignment
// must already be applied.
void draw_run(dc_record& dc, font_instance* f, int x, int y, const char* text, int count,
              int underline_at) {
    surface* s = dc_surface(dc);
    int width = run_width(f, text, count);
    // The background is filled once for the whole run before any glyph. Filling it per character
    // would erase parts of the previous glyph that reach into the next cell.
    if (dc.bk_mode == OPAQUE)
        fill_clipped(dc, RECT{x, y, x + width, y + f->m.height}, device_colour(dc, dc.bk_colour),
                     0xF0);
    uint32_t pixel = device_colour(dc, dc.text_colour);
    bool smooth = s->format == pixel_format::rgb32;
    int baseline = y + f->m.ascent;
    int pen = x;
    // Line thickness grows with the font but never drops below one pixel: height 20 gives 1,
    // height 28 gives 2.
    int thick = std::max(1, f->m.height / 14);
    int under_y = baseline + std::max(1, f->m.descent / 3);
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        const glyph_image& g = glyph_of(f, c, !smooth);
        // g.top is subtracted because it counts upwards from the baseline while surface rows count
        // downwards.
        if (!g.coverage.empty())
            draw_glyph(dc, s, g, pen + g.left, baseline - g.top, pixel, smooth);
        int w = char_width(f, c);
        // Underlines the single character at this index; -1 matches none.
        if (i == underline_at)
            fill_clipped(dc, RECT{pen, under_y, pen + w, under_y + thick}, pixel, 0xF0);
        pen += w;
    }
    if (f->underline) fill_clipped(dc, RECT{x, under_y, x + width, under_y + thick}, pixel, 0xF0);
    if (f->strike) {
        int sy = baseline - f->m.ascent / 3;
        fill_clipped(dc, RECT{x, sy, x + width, sy + thick}, pixel, 0xF0);
    }
}

HFONT font_for_points(const char* face, int points, int weight) {
    gdi_init();
    static std::map<std::string, HFONT> made;
    std::string key =
        std::string(face ? face : "") + "/" + std::to_string(points) + "/" + std::to_string(weight);
    // A remembered handle may have been deleted by a program, so it is looked up before reuse; a
    // dead one is replaced under the same key.
    auto it = made.find(key);
    if (it != made.end() && lookup<font_record>(it->second)) return it->second;
    LOGFONT log{};
    // Converts points to pixels at 96 dots per inch; the minus sign asks for character height, not
    // cell height. 8 points give 10.67, rounded to -11.
    log.lfHeight = -static_cast<int>(std::lround(points * 96.0 / 72.0));
    log.lfWeight = weight;
    log.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    if (face) std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
    HFONT h = CreateFontIndirect(&log);
    made[key] = h;
    return h;
}

// Measures a font without needing a DC, building its instance if none exists yet. Either output
// pointer may be null.
void dialog_base_units(HFONT font, int* x, int* y) {
    gdi_init();
    font_record* f = lookup<font_record>(font);
    if (!f) f = lookup<font_record>(stock_object(SYSTEM_FONT));
    if (!f->instance) f->instance = make_instance(f->log);
    if (x) *x = f->instance->m.average_width;
    if (y) *y = f->instance->m.height;
}

HFONT system_font() {
    return stock_object(SYSTEM_FONT);
}

}  // namespace zivo

using namespace zivo;

extern "C" {

HFONT CreateFontIndirect(const LOGFONT* font) {
    if (!font) return 0;
    gdi_init();
    font_record f;
    f.log = *font;
    // The caller's name may fill the whole array; the forced terminator is what lets iequal stop.
    f.log.lfFaceName[LF_FACESIZE - 1] = 0;
    return add_object({obj_kind::font, false, std::move(f)});
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strike_out, BYTE charset, BYTE out_precision,
                 BYTE clip_precision, BYTE quality, BYTE pitch_and_family, LPCSTR face) {
    LOGFONT f{height,         width,     escapement,       orientation, weight,
              italic,         underline, strike_out,       charset,     out_precision,
              clip_precision, quality,   pitch_and_family, {}};
    // The name was zeroed by the initialiser and the copy stops one byte short, so it stays
    // terminated even when cut.
    if (face) std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&f);
}

BOOL GetTextMetrics(HDC dc, TEXTMETRIC* tm) {
    dc_record* d = get_dc(dc);
    if (!d || !tm) return FALSE;
    font_instance* f = dc_font(*d);
    *tm = TEXTMETRIC{};
    tm->tmHeight = f->m.height;
    tm->tmAscent = f->m.ascent;
    tm->tmDescent = f->m.descent;
    tm->tmInternalLeading = f->m.internal_leading;
    tm->tmExternalLeading = f->m.external_leading;
    tm->tmAveCharWidth = f->m.average_width;
    tm->tmMaxCharWidth = f->m.max_width;
    tm->tmWeight = f->weight;
    tm->tmItalic = f->italic;
    tm->tmUnderlined = f->underline;
    tm->tmStruckOut = f->strike;
    // The same range over which make_instance takes the maximum width.
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    // Bit 0 set means variable pitch; 4 marks a TrueType font.
    tm->tmPitchAndFamily =
        static_cast<BYTE>(f->fixed ? (0x04 | FF_MODERN) : (0x01 | 0x04 | FF_SWISS));
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

BOOL GetTextExtentPoint(HDC dc, LPCSTR text, int count, POINT* size) {
    dc_record* d = get_dc(dc);
    // Null text is accepted with a count of 0 and gives width 0 with the full font height.
    if (!d || !size || count < 0 || (!text && count > 0)) return FALSE;
    font_instance* f = dc_font(*d);
    size->x = run_width(f, text, count);
    size->y = f->m.height;
    return TRUE;
}

DWORD GetTextExtent(HDC dc, LPCSTR text, int count) {
    POINT p;
    if (!GetTextExtentPoint(dc, text, count, &p)) return 0;
    // Width goes in the low word and height in the high word, each cut to 16 bits; 0 signals
    // failure.
    return static_cast<DWORD>(MAKELONG(p.x, p.y));
}

BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) {
    dc_record* d = get_dc(dc);
    if (!d || count < 0 || (!text && count > 0)) return FALSE;
    font_instance* f = dc_font(*d);
    int sx = dc_x(*d, x), sy = dc_y(*d, y);
    int width = run_width(f, text, count);
    // These alignments share bits: TA_CENTER contains TA_RIGHT and TA_BASELINE contains TA_BOTTOM.
    // The full masks must be tested first, or centred text would be treated as right-aligned.
    UINT a = d->text_align;
    if ((a & TA_CENTER) == TA_CENTER)
        sx -= width / 2;
    else if (a & TA_RIGHT)
        sx -= width;
    // draw_run expects the top of the cell, so baseline text moves up by the ascent and
    // bottom-aligned text by the whole height.
    if ((a & TA_BASELINE) == TA_BASELINE)
        sy -= f->m.ascent;
    else if (a & TA_BOTTOM)
        sy -= f->m.height;
    draw_run(*d, f, sx, sy, text, count, -1);
    return TRUE;
}

}  // extern "C"
