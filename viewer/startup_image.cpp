// The start-up picture: the resource "zjdib" (a JPEG DIB file image) expanded by the library,
// mapped to the default palette on displays of 8 bits or fewer, and drawn once, centred on the
// client size the window had at start, on black. Nothing of it is kept: the next repaint or
// command erases it.
#include "startup_image.h"

#include "default_palette_mapping.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_dib.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

constexpr char kStartupResource[] = "zjdib";
constexpr char kStartupResourceType[] = "JPEGDIB";
constexpr uint32_t kFileHeaderSize = 14;  // the BITMAPFILEHEADER before the JPEG DIB's header

// The expanded start-up DIB (a new global block), or 0 when the resource is missing or does not
// expand.
HGLOBAL expand_startup_resource() {
    HRSRC found = FindResource(viewer.instance, kStartupResource, kStartupResourceType);
    HGLOBAL loaded = found ? LoadResource(viewer.instance, found) : 0;
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    HGLOBAL dib = 0;
    if (bytes && SizeofResource(viewer.instance, found) > kFileHeaderSize + kInfoHeaderSize) {
        dib = jdll_ExpnJdibToDib(reinterpret_cast<const BITMAPINFOHEADER*>(bytes + kFileHeaderSize),
                                 kMaxColours);
    }
    if (loaded) {
        UnlockResource(loaded);
        FreeResource(loaded);
    }
    return dib;
}

// Maps the 24-bit picture to the default palette. The palette block is filled with the default
// palette first: an image palette built earlier (a failed display of an 8-bit file) would
// otherwise lend the picture its colours.
HGLOBAL map_startup_picture(HGLOBAL dib) {
    if (auto* palette = static_cast<LOGPALETTE*>(GlobalLock(viewer.default_logpalette))) {
        palette->palNumEntries = kMaxColours;
        jdll_GetZivoDefPal(palette);
        GlobalUnlock(viewer.default_logpalette);
    }
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    map_to_default_palette(header);
    const uint32_t size = kInfoHeaderSize + header->biSizeImage + kColourTableSize;
    GlobalUnlock(dib);
    return GlobalReAlloc(dib, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
}

void draw_startup_picture(HDC dc, HGLOBAL dib) {
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) return;
    const int width = static_cast<uint16_t>(header->biWidth);
    const int height = static_cast<uint16_t>(header->biHeight);
    uint32_t colours = header->biClrUsed;
    if (colours == 0 && header->biBitCount == 8) colours = kMaxColours;
    if (colours > kMaxColours) colours = kMaxColours;
    const uint8_t* pixels =
        reinterpret_cast<const uint8_t*>(header) + kInfoHeaderSize + 4 * colours;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
    SetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels,
              reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, viewer.start_client_width / 2 - width / 2,
           viewer.start_client_height / 2 - height / 2, width, height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(bitmap);
    GlobalUnlock(dib);
}

}  // namespace

int show_startup_image(HWND window) {
    HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HGLOBAL dib = expand_startup_resource();
    if (dib) {
        viewer.startup_image_shown = true;
        if (!viewer.hi_color) {
            HGLOBAL mapped = map_startup_picture(dib);
            if (mapped) {
                dib = mapped;
            } else {
                // The block shrinks, so this is not expected: the picture is not drawn.
                GlobalFree(dib);
                dib = 0;
            }
        }
        if (dib) draw_startup_picture(dc, dib);
        if (dib) GlobalFree(dib);
    }
    ReleaseDC(window, dc);
    return viewer.startup_image_shown;
}

}  // namespace qzk
