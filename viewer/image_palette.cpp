// The image's logical palette, built in the default palette block, and its realisation: in the
// foreground when the viewer is activated, again when another program changed the system palette
// (the window's pixels then remapped in place with UpdateColors).
#include "image_palette.h"

#include <cstring>

#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_dib.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

// The bit count of a 12-byte core header (bcBitCount, after size, width, height and planes).
constexpr size_t kCoreBitCountOffset = 10;

int colours_for_bit_count(int bit_count) {
    switch (bit_count) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;  // 16 and 24 bits have no colour table
    }
}

}  // namespace

int dib_colour_count(const BITMAPINFOHEADER* header) {
    if (header->biSize == kCoreHeaderSize) {
        WORD bit_count = 0;
        std::memcpy(&bit_count, reinterpret_cast<const uint8_t*>(header) + kCoreBitCountOffset,
                    sizeof bit_count);
        return colours_for_bit_count(bit_count);
    }
    if (header->biClrUsed != 0) return static_cast<uint16_t>(header->biClrUsed);
    return colours_for_bit_count(header->biBitCount);
}

HPALETTE create_image_palette(HGLOBAL dib) {
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) return 0;
    if (header->biSize != kInfoHeaderSize) {
        GlobalUnlock(dib);
        return 0;
    }
    auto* palette = static_cast<LOGPALETTE*>(GlobalLock(viewer.default_logpalette));
    if (!palette) {
        GlobalUnlock(dib);
        return 0;
    }
    palette->palNumEntries = kMaxColours;
    int count = dib_colour_count(header);
    if (count == 0 || header->biBitCount == 24) {
        jdll_GetZivoDefPal(palette);
    } else {
        // The block holds 256 entries: a header claiming more colours gets its first 256.
        if (count > kMaxColours) count = kMaxColours;
        palette->palNumEntries = static_cast<WORD>(count);
        const auto* colours = reinterpret_cast<const RGBQUAD*>(dib_colour_area(header));
        for (int i = 0; i < count; ++i) {
            palette->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue,
                                       0};
        }
    }
    HPALETTE created = CreatePalette(palette);
    GlobalUnlock(viewer.default_logpalette);
    GlobalUnlock(dib);
    return created;
}

LRESULT realise_image_palette(HWND window) {
    if (!viewer.image_present || !viewer.palette_in_use) return 0;
    HDC dc = GetDC(window);
    HPALETTE previous = SelectPalette(dc, viewer.image_palette, FALSE);
    const UINT changed = RealizePalette(dc);
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
    if (changed == 0) return 0;
    viewer.image_bitmap_stale = true;
    InvalidateRect(window, nullptr, TRUE);
    viewer.update_colors_count = 0;
    return 1;
}

void follow_palette_change(HWND window, HWND changer) {
    if (changer == window || !viewer.image_present || !viewer.palette_in_use) return;
    HDC dc = GetDC(window);
    HPALETTE previous = SelectPalette(dc, viewer.image_palette, FALSE);
    if (RealizePalette(dc) != 0) {
        // The window's pixels are remapped in place; the device bitmap's are not, so the next
        // repaint (a background realisation finds the colours in other entries) makes it again.
        viewer.image_bitmap_stale = true;
        UpdateColors(dc);
        ++viewer.update_colors_count;
    }
    SelectPalette(dc, previous, FALSE);
    ReleaseDC(window, dc);
}

}  // namespace qzk
