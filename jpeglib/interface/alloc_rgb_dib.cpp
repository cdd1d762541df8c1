// JDLL_ALLOCRGBDIB: a new, empty DIB in one global block, for the convenience entries and for
// callers that want the library's DIB layout (header, colour table, bottom-up rows).
#include <cstring>

#include "interface/entry_guard.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

HGLOBAL allocate_rgb_dib(uint32_t width, uint32_t height, uint16_t bit_count, uint32_t colours) {
    if (bit_count == 8 && colours == 0) colours = 256;
    if (bit_count != 8 && bit_count != 24) return 0;
    if (colours > 256) colours = 256;
    // Computed in 64 bits so that a huge width or height is refused instead of wrapping.
    uint64_t row_bytes = ((uint64_t{width} * bit_count + 31) >> 5) << 2;
    uint64_t image_bytes = row_bytes * height;
    uint64_t total = sizeof(BITMAPINFOHEADER) + 4ull * colours + image_bytes;
    if (total > 0xFFFFFFFFull || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) return 0;

    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(total));
    auto* header = h ? static_cast<BITMAPINFOHEADER*>(GlobalLock(h)) : nullptr;
    if (!header) {
        if (h) GlobalFree(h);
        return 0;
    }
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = static_cast<LONG>(width);
    header->biHeight = static_cast<LONG>(height);
    header->biPlanes = 1;
    header->biBitCount = bit_count;
    header->biCompression = 0;
    header->biSizeImage = static_cast<DWORD>(image_bytes);
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    header->biClrUsed = colours;
    header->biClrImportant = colours;
    auto* table = reinterpret_cast<RGBQUAD*>(header + 1);
    std::memset(table, 0, 4 * colours);
    if (bit_count == 8 && colours == 256)
        for (int i = 0; i < 256; ++i) {
            BYTE v = static_cast<BYTE>(i);
            table[i] = RGBQUAD{v, v, v, 0};
        }
    GlobalUnlock(h);
    return h;
}

}  // namespace

extern "C" HGLOBAL JDLL_ALLOCRGBDIB(uint32_t width, uint32_t height, uint16_t bit_count,
                                    uint32_t colours) {
    return zj::guarded(HGLOBAL(0),
                       [&] { return allocate_rgb_dib(width, height, bit_count, colours); });
}
