// map_to_default_palette: a 24-bit viewer DIB turned in place into 8-bit indices of the
// library's default palette, the library mapping 64 pixels per call.
#include "default_palette_mapping.h"

#include <algorithm>
#include <cstdint>

#include "platform/kernel.h"
#include "viewer_dib.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

// The library's work block: red, green and blue planes of 64 pixels, then their indices.
constexpr uint32_t kChunkPixels = 64;
constexpr uint32_t kGreenPlane = 64;
constexpr uint32_t kBluePlane = 128;
constexpr uint32_t kIndexPlane = 192;
constexpr uint32_t kBlockWords = 256;
// The default palette's colour count, which the mapped DIB calls important.
constexpr uint32_t kDefaultPaletteColours = 238;

// Maps one row of `width` blue-green-red pixels at `read` to indices at `write`, 64 at a time.
void map_row(const uint8_t* read, uint8_t* write, uint32_t width, uint16_t* block) {
    for (uint32_t start = 0; start < width; start += kChunkPixels) {
        const uint32_t count = std::min(kChunkPixels, width - start);
        for (uint32_t j = 0; j < count; ++j, read += 3) {
            block[j] = read[2];
            block[kGreenPlane + j] = read[1];
            block[kBluePlane + j] = read[0];
        }
        jdll_GetDefPalIndex(block, RGB_888);
        for (uint32_t j = 0; j < count; ++j) *write++ = LOBYTE(block[kIndexPlane + j]);
    }
}

// While the start-up image is shown its colour table is the default palette's colours; loading
// writes palette indices there itself.
void copy_default_colours(BITMAPINFOHEADER* header) {
    const auto* palette = static_cast<const LOGPALETTE*>(GlobalLock(viewer.default_logpalette));
    if (!palette) return;
    auto* table = reinterpret_cast<RGBQUAD*>(dib_colour_area(header));
    const int count = std::min<int>(palette->palNumEntries, kMaxColours);
    for (int i = 0; i < count; ++i) {
        const PALETTEENTRY& e = palette->palPalEntry[i];
        table[i] = {e.peBlue, e.peGreen, e.peRed, 0};
    }
    GlobalUnlock(viewer.default_logpalette);
}

}  // namespace

void map_to_default_palette(BITMAPINFOHEADER* header) {
    if (!header || header->biBitCount != 24 || header->biWidth <= 0 || header->biHeight <= 0)
        return;
    const uint32_t width = uint32_t(header->biWidth);
    const uint32_t height = uint32_t(header->biHeight);
    const uint32_t source_row = dib_row_size(width, 24);
    const uint32_t destination_row = dib_row_size(width, 8);
    header->biBitCount = 8;
    header->biClrUsed = kMaxColours;
    header->biClrImportant = kDefaultPaletteColours;
    header->biSizeImage = destination_row * height;

    // Each byte written lies at or before the bytes being read, so the rows shrink in place;
    // the destination's padding bytes are left as they are.
    uint16_t block[kBlockWords] = {};
    uint8_t* pixels = dib_pixels(header);
    for (uint32_t row = 0; row < height; ++row)
        map_row(pixels + size_t(row) * source_row, pixels + size_t(row) * destination_row, width,
                block);

    if (viewer.startup_image_shown) copy_default_colours(header);
}

}  // namespace qzk
