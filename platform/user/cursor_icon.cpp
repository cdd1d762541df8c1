// Cursors and icons. The system cursors (IDC_ARROW, IDC_WAIT, ...) map to the presenter's cursor
// shapes, and the automation can read which one is set. The system icons of message boxes are
// drawn by the layer; icon resources of a module (RT_ICON, the bytes of a .ico file with 1-, 4-,
// 8-, 24- or 32-bit images) are decoded by LoadIcon and drawn by DrawIcon through their masks.
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "user_internal.h"

namespace zivo {

namespace {
// Cursors, system icons and module icons take separate handle ranges, so DrawIcon can tell a
// system icon by its value alone.
constexpr HCURSOR kArrow = 0x3001, kIBeam = 0x3002, kWait = 0x3003, kCross = 0x3004,
                  kUpArrow = 0x3005;
constexpr HICON kFirstSystemIcon = 0x3101;  // IDI_APPLICATION .. IDI_ASTERISK
constexpr HICON kFirstModuleIcon = 0x3200;
constexpr HICON kLastModuleIcon = 0x3FFF;

HCURSOR g_cursor = kArrow;  // the arrow until a program sets another
// The cursor shows while this is 0 or more, so a single ShowCursor(FALSE) from the start hides it.
int g_show_count = 0;

// Both vectors hold width * height entries, row by row; pixel (x, y) is at y * width + x.
struct IconImage {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // top-down, RGB()
    std::vector<bool> opaque;
};
std::unordered_map<HICON, IconImage>& icons() {
    static std::unordered_map<HICON, IconImage> t;
    return t;
}
// The next handle to try. It moves on after each use and wraps at the end, so a destroyed icon's
// handle is not given out again at once.
HICON g_next_icon = kFirstModuleIcon;

// A negative show count wins over any cursor. kUpArrow has no shape of its own and is shown as the
// plain arrow.
cursor_shape shape_of(HCURSOR c) {
    if (g_show_count < 0) return cursor_shape::hidden;
    switch (c) {
        case kWait:
            return cursor_shape::wait;
        case kIBeam:
            return cursor_shape::ibeam;
        case kCross:
            return cursor_shape::cross;
        case 0:
            return cursor_shape::hidden;
        default:
            return cursor_shape::arrow;
    }
}

uint32_t le32(const BYTE* p) {
    // The top byte is widened to unsigned before the shift, since 0x80 or more shifted by 24 would
    // not fit an int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t le16(const BYTE* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Decodes the best image (32 x 32 preferred, else the first) of a .ico file held in `size` bytes.
bool decode_ico(const BYTE* data, DWORD size, IconImage* out) {
    if (size < 6 || le16(data) != 0 || le16(data + 2) != 1) return false;
    unsigned count = le16(data + 4);
    // The 6-byte header is followed by 16 bytes per directory entry, so a file with one image
    // needs at least 22 bytes to pass.
    if (count == 0 || 6 + 16ull * count > size) return false;
    unsigned pick = 0;
    for (unsigned i = 0; i < count; ++i) {
        const BYTE* e = data + 6 + 16 * i;
        // A size byte of 0 stands for 256, which does not fit a byte.
        int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
        if (w == 32 && h == 32) {
            pick = i;
            break;
        }
    }
    const BYTE* e = data + 6 + 16 * pick;
    uint32_t bytes = le32(e + 8), offset = le32(e + 12);
    // Comparing with size - offset, after offset is known to be below size, avoids the 32-bit wrap
    // that offset + bytes could have. The 40 bytes are the smallest bitmap header, read next.
    if (offset >= size || bytes > size - offset || bytes < 40) return false;
    const BYTE* img = data + offset;
    uint32_t header = le32(img);
    if (header < 40 || header > bytes) return false;  // PNG images are not supported
    int32_t width = static_cast<int32_t>(le32(img + 4)),
            height2 = static_cast<int32_t>(le32(img + 8));
    int bpp = le16(img + 14);
    uint32_t used = le32(img + 32);
    // The header's height counts the colour rows and the mask rows together, so a 32 x 32 icon
    // says 64. Negative heights are refused.
    if (width <= 0 || width > 256 || height2 <= 0 || height2 > 512) return false;
    int height = height2 / 2;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
    // A count of 0 means a full palette, 16 colours at 4 bits per pixel. Above 8 bits no palette
    // is counted.
    uint32_t colours = bpp <= 8 ? (used ? used : (1u << bpp)) : 0;
    if (colours > 256) return false;
    uint64_t table = header + 4ull * colours;
    // Rows are padded to 4 bytes: 32 pixels at 4 bits take 16 bytes of colour and 4 bytes of mask.
    uint64_t xor_stride = (static_cast<uint64_t>(width) * bpp + 31) / 32 * 4;
    uint64_t and_stride = (static_cast<uint64_t>(width) + 31) / 32 * 4;
    // The one bounds check for the loops below, done in 64 bits. A 32 x 32 image with 16 colours
    // needs 40 + 64 + 512 + 128 = 744 bytes. `out` is untouched until this has passed.
    if (table + xor_stride * height + and_stride * height > bytes) return false;
    const BYTE* pal = img + header;
    const BYTE* xor_bits = img + table;
    const BYTE* and_bits = xor_bits + xor_stride * height;
    out->width = width;
    out->height = height;
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
    out->opaque.assign(static_cast<size_t>(width) * height, true);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, so row 0 of the result is the last one in the file.
        const BYTE* row = xor_bits + xor_stride * (height - 1 - y);
        const BYTE* mask = and_bits + and_stride * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            BYTE r = 0, g = 0, b = 0;
            // A set mask bit means transparent, the leftmost pixel in the highest bit: x = 10 is
            // bit 5 of byte 1.
            bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            if (bpp <= 8) {
                unsigned index;
                // At 4 bits the even pixel is in the high half of its byte, so x = 5 reads the low
                // half of byte 2.
                if (bpp == 8)
                    index = row[x];
                else if (bpp == 4)
                    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
                else
                    index = (row[x / 8] >> (7 - x % 8)) & 1;
                // The palette may be shorter than the depth allows; an index past its end stays
                // black instead of reading beyond it. Entries are four bytes, blue first.
                if (index < colours) {
                    b = pal[4 * index];
                    g = pal[4 * index + 1];
                    r = pal[4 * index + 2];
                }
            } else {
                const BYTE* px = row + static_cast<size_t>(x) * (bpp / 8);
                b = px[0];
                g = px[1];
                r = px[2];
                // Alpha is not blended: below 128 the pixel is dropped, otherwise the mask bit
                // decides.
                if (bpp == 32 && px[3] < 128) transparent = true;
            }
            out->pixels[static_cast<size_t>(y) * width + x] = RGB(r, g, b);
            out->opaque[static_cast<size_t>(y) * width + x] = !transparent;
        }
    }
    return true;
}

// Draws one horizontal strip per row. With radius 15 and dy = 9, half is 12, giving 25 pixels from
// cx - 12 to cx + 12; the + 1 is there because the right edge is exclusive.
void disc(HDC dc, int cx, int cy, int radius, COLORREF colour) {
    for (int dy = -radius; dy <= radius; ++dy) {
        int half = static_cast<int>(
            std::sqrt(static_cast<double>(radius) * radius - static_cast<double>(dy) * dy));
        fill_rect(dc, RECT{cx - half, cy + dy, cx + half + 1, cy + dy + 1}, colour);
    }
}

// Centres the text in the icon's 32 x 32 cell, then restores the font, background mode and text
// colour, since the DC belongs to the caller.
void symbol(HDC dc, int x, int y, const char* text, COLORREF colour) {
    HGDIOBJ old = SelectObject(dc, font_for_points("DejaVu Sans", 16, FW_BOLD));
    int mode = SetBkMode(dc, TRANSPARENT);
    COLORREF oc = SetTextColor(dc, colour);
    RECT r{x, y, x + 32, y + 32};
    DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oc);
    SetBkMode(dc, mode);
    SelectObject(dc, old);
}

// `which` is the handle's offset from kFirstSystemIcon. The disc of radius 14 over the black one
// of radius 15 leaves a thin black outline.
void draw_system_icon(HDC dc, int x, int y, int which) {
    switch (which) {
        case 1:  // IDI_HAND: the stop sign
            disc(dc, x + 16, y + 16, 15, RGB(0, 0, 0));
            disc(dc, x + 16, y + 16, 14, RGB(255, 0, 0));
            symbol(dc, x, y, "X", RGB(255, 255, 255));
            break;
        case 2:  // IDI_QUESTION
            disc(dc, x + 16, y + 16, 15, RGB(0, 0, 0));
            disc(dc, x + 16, y + 16, 14, RGB(255, 255, 255));
            symbol(dc, x, y, "?", RGB(0, 0, 255));
            break;
        case 3:  // IDI_EXCLAMATION
            disc(dc, x + 16, y + 16, 15, RGB(0, 0, 0));
            disc(dc, x + 16, y + 16, 14, RGB(255, 255, 0));
            symbol(dc, x, y, "!", RGB(0, 0, 0));
            break;
        case 4:  // IDI_ASTERISK
            disc(dc, x + 16, y + 16, 15, RGB(0, 0, 0));
            disc(dc, x + 16, y + 16, 14, RGB(255, 255, 255));
            symbol(dc, x, y, "i", RGB(0, 0, 255));
            break;
        default:  // IDI_APPLICATION: a white window with a blue caption
            fill_rect(dc, RECT{x + 2, y + 4, x + 30, y + 28}, RGB(0, 0, 0));
            fill_rect(dc, RECT{x + 3, y + 5, x + 29, y + 10}, RGB(0, 0, 128));
            fill_rect(dc, RECT{x + 3, y + 10, x + 29, y + 27}, RGB(255, 255, 255));
            break;
    }
}
}  // namespace

// Names the handle and ignores the show count, so it tells kUpArrow from kArrow, which shape_of
// does not.
const char* cursor_name(HCURSOR cursor) {
    switch (cursor) {
        case kArrow:
            return "arrow";
        case kWait:
            return "wait";
        case kIBeam:
            return "ibeam";
        case kCross:
            return "cross";
        case kUpArrow:
            return "uparrow";
        case 0:
            return "none";
        default:
            return "other";
    }
}

}  // namespace zivo

using namespace zivo;

extern "C" HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
    // A predefined cursor is asked for by a number carried in the name pointer; it is compared as
    // an integer and never read as text.
    if (instance == 0 && IS_INTRESOURCE(name)) {
        switch (reinterpret_cast<uintptr_t>(name)) {
            case 32512:
                return kArrow;
            case 32513:
                return kIBeam;
            case 32514:
                return kWait;
            case 32515:
                return kCross;
            case 32516:
                return kUpArrow;
            default:
                return 0;
        }
    }
    return 0;  // cursor resources of modules are not supported
}

extern "C" HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = g_cursor;
    g_cursor = cursor;
    // While the show count is negative this still passes on hidden; the new cursor appears when
    // ShowCursor brings the count back to 0.
    if (old != cursor) screen_set_cursor(shape_of(cursor));
    return old;
}

extern "C" HCURSOR GetCursor(void) {
    return g_cursor;
}

// Calls nest: after two hides the count is -2, and the first show, giving -1, leaves the cursor
// hidden.
extern "C" int ShowCursor(BOOL show) {
    g_show_count += show ? 1 : -1;
    screen_set_cursor(shape_of(g_cursor));
    return g_show_count;
}

extern "C" HICON LoadIcon(HINSTANCE instance, LPCSTR name) {
    if (instance == 0) {
        if (!IS_INTRESOURCE(name)) return 0;
        uintptr_t id = reinterpret_cast<uintptr_t>(name);
        if (id < 32512 || id > 32516) return 0;
        // Keeps the order of the ids: 32514 gives 0x3103, which DrawIcon turns into offset 2, the
        // question mark.
        return static_cast<HICON>(kFirstSystemIcon + (id - 32512));
    }
    HRSRC found = FindResource(instance, name, RT_ICON);
    if (!found) return 0;
    HGLOBAL data = LoadResource(instance, found);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(data));
    DWORD size = SizeofResource(instance, found);
    IconImage image;
    bool ok = bytes && decode_ico(bytes, size, &image);
    // The decoded image holds its own pixels, so the resource can be released whether or not
    // decoding worked.
    FreeResource(data);
    if (!ok) return 0;
    auto& t = icons();
    // Tries each handle of the range at most once, skipping those in use; with all of them taken
    // the result is 0.
    for (int tries = 0; tries <= kLastModuleIcon - kFirstModuleIcon; ++tries) {
        HICON h = g_next_icon;
        g_next_icon =
            g_next_icon >= kLastModuleIcon ? kFirstModuleIcon : static_cast<HICON>(g_next_icon + 1);
        if (t.count(h)) continue;
        t.emplace(h, std::move(image));
        return h;
    }
    return 0;
}

extern "C" BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
    if (icon >= kFirstSystemIcon && icon < kFirstSystemIcon + 5) {
        draw_system_icon(dc, x, y, icon - kFirstSystemIcon);
        return TRUE;
    }
    auto it = icons().find(icon);
    if (it == icons().end()) return FALSE;
    const IconImage& im = it->second;
    for (int row = 0; row < im.height; ++row)
        for (int col = 0; col < im.width; ++col) {
            size_t i = static_cast<size_t>(row) * im.width + col;
            // Transparent pixels are skipped, leaving what the DC already shows there.
            if (im.opaque[i]) SetPixel(dc, x + col, y + row, im.pixels[i]);
        }
    return TRUE;
}

// System icons are not in the table, so destroying one returns FALSE and it can still be drawn.
extern "C" BOOL DestroyIcon(HICON icon) {
    return icons().erase(icon) ? TRUE : FALSE;
}

// The procedure's own address serves as the instance thunk, so FreeProcInstance has nothing to
// release.
extern "C" FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) {
    return proc;
}
extern "C" void FreeProcInstance(FARPROC) {}
