// The layout of the viewer's DIBs: a 40-byte BITMAPINFOHEADER, a colour-table area of always
// 1024 bytes (256 RGB quads, or 256 16-bit palette indices), then bottom-up rows padded to
// multiples of 4 bytes. The pixels start 1024 bytes after the header, whatever the colour count.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace qzk {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kColourTableSize = 1024;
constexpr int kMaxColours = 256;

// The first pixel byte of a viewer DIB.
inline uint8_t* dib_pixels(BITMAPINFOHEADER* header) {
    return reinterpret_cast<uint8_t*>(header) + header->biSize + kColourTableSize;
}
// The colour-table area of a viewer DIB.
inline uint8_t* dib_colour_area(BITMAPINFOHEADER* header) {
    return reinterpret_cast<uint8_t*>(header) + header->biSize;
}
// Bytes of one DIB row of `width` pixels of `bits` each, padded to a multiple of 4.
inline uint32_t dib_row_size(uint32_t width, uint32_t bits) {
    return ((width * bits + 31) / 32) * 4;
}

}  // namespace qzk
