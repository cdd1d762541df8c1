// Orientation of a viewer DIB: every output pixel is taken from the source pixel the Exif
// orientation names. The DIB's rows are bottom-up; the orientation speaks of the picture as seen,
// top row first, so rows are addressed through top_row().
#include "dib_orientation.h"

#include <cstring>
#include <vector>

#include "exif_orientation.h"
#include "platform/kernel.h"
#include "viewer_dib.h"

namespace qzk {
namespace {

struct dib_view {
    uint8_t* pixels;
    int width;
    int height;
    int bytes_per_pixel;
    uint32_t stride;
    uint8_t* at(int x, int y_from_top) const {
        return pixels + size_t(height - 1 - y_from_top) * stride + size_t(x) * bytes_per_pixel;
    }
};

dib_view view_of(BITMAPINFOHEADER* header) {
    const int bytes = header->biBitCount / 8;
    return {dib_pixels(header), int(header->biWidth), int(header->biHeight), bytes,
            dib_row_size(uint32_t(header->biWidth), header->biBitCount)};
}

// The source pixel (sx, sy) that lands at (x, y) of the upright picture, for a source of w x h.
void source_of(int orientation, int x, int y, int w, int h, int* sx, int* sy) {
    switch (orientation) {
        case kOrientationMirrorHorizontal:
            *sx = w - 1 - x;
            *sy = y;
            break;
        case kOrientationRotate180:
            *sx = w - 1 - x;
            *sy = h - 1 - y;
            break;
        case kOrientationMirrorVertical:
            *sx = x;
            *sy = h - 1 - y;
            break;
        case kOrientationTranspose:
            *sx = y;
            *sy = x;
            break;
        case kOrientationRotate90:
            *sx = y;
            *sy = h - 1 - x;
            break;
        case kOrientationTransverse:
            *sx = w - 1 - y;
            *sy = h - 1 - x;
            break;
        case kOrientationRotate270:
            *sx = w - 1 - y;
            *sy = x;
            break;
        default:
            *sx = x;
            *sy = y;
            break;
    }
}

void copy_oriented(const dib_view& from, const dib_view& to, int orientation) {
    for (int y = 0; y < to.height; ++y) {
        for (int x = 0; x < to.width; ++x) {
            int sx = 0, sy = 0;
            source_of(orientation, x, y, from.width, from.height, &sx, &sy);
            std::memcpy(to.at(x, y), from.at(sx, sy), size_t(from.bytes_per_pixel));
        }
    }
}

bool swaps_sides(int orientation) {
    return orientation >= kOrientationTranspose && orientation <= kOrientationRotate270;
}

}  // namespace

HGLOBAL orient_dib(HGLOBAL dib, int orientation) {
    if (orientation <= kOrientationNormal || orientation > kOrientationRotate270) return dib;
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) return dib;
    if (header->biBitCount != 8 && header->biBitCount != 24) {
        GlobalUnlock(dib);
        return dib;
    }
    const dib_view source = view_of(header);
    if (!swaps_sides(orientation)) {
        // Mirrors and the half turn keep the size: work from a copy of the pixels.
        std::vector<uint8_t> copy(source.pixels, source.pixels + header->biSizeImage);
        const dib_view from{copy.data(), source.width, source.height, source.bytes_per_pixel,
                            source.stride};
        copy_oriented(from, source, orientation);
        GlobalUnlock(dib);
        return dib;
    }
    const uint32_t stride = dib_row_size(uint32_t(source.height), header->biBitCount);
    const uint32_t size_image = stride * uint32_t(source.width);
    HGLOBAL turned =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + kColourTableSize + size_image);
    auto* out = static_cast<BITMAPINFOHEADER*>(GlobalLock(turned));
    if (!out) {
        GlobalUnlock(dib);
        return 0;
    }
    std::memcpy(out, header, kInfoHeaderSize + kColourTableSize);
    out->biWidth = source.height;
    out->biHeight = source.width;
    out->biSizeImage = size_image;
    copy_oriented(source, view_of(out), orientation);
    GlobalUnlock(turned);
    GlobalUnlock(dib);
    GlobalFree(dib);
    return turned;
}

}  // namespace qzk
