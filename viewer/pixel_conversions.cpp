// In-place conversions of the pixel rows the viewer reads from BMP, Targa and TIFF files.
#include "pixel_conversions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qzk {
namespace {

// Stateless helpers rework pixel rows inside the caller's buffer, which must already have room for
// the enlarged result, while the last function only computes a read length.
constexpr uint32_t kFiveBits = 0x1F;
constexpr int kGreenShift = 5;
constexpr int kRedShift = 10;
constexpr int kToEightBits = 3;  // a 5-bit value in the top of a byte, its low 3 bits 0

}  // namespace

void widen_555_to_bgr(uint8_t* pixels, uint32_t count) {
    for (uint32_t i = count; i-- > 0;) {
        // The whole pixel is read before any store, because pixels 0 and 1 overlap their own
        // output; 0x7FFF becomes 248, 248, 248.
        const uint32_t v = pixels[2 * i] | (uint32_t(pixels[2 * i + 1]) << 8);
        uint8_t* to = pixels + 3 * size_t(i);
        to[0] = static_cast<uint8_t>((v & kFiveBits) << kToEightBits);
        to[1] = static_cast<uint8_t>(((v >> kGreenShift) & kFiveBits) << kToEightBits);
        to[2] = static_cast<uint8_t>(((v >> kRedShift) & kFiveBits) << kToEightBits);
    }
}

void swap_red_and_blue(uint8_t* pixels, uint32_t size) {
    // One or two leftover bytes at the end stay untouched.
    for (uint32_t i = 0; i + 3 <= size; i += 3) std::swap(pixels[i], pixels[i + 2]);
}

void pad_rows(uint8_t* pixels, uint32_t rows, uint32_t from_size, uint32_t to_size) {
    if (from_size == to_size) return;
    for (uint32_t row = rows; row-- > 0;) {
        uint8_t* to = pixels + size_t(row) * to_size;
        // Source and target can overlap: going from 5 to 8 bytes, row 1 moves from 5..9 to 8..12,
        // then 13..15 are zeroed.
        std::memmove(to, pixels + size_t(row) * from_size, from_size);
        std::memset(to + from_size, 0, to_size - from_size);
    }
}

void flip_rows(uint8_t* pixels, uint32_t rows, uint32_t row_size) {
    // With an odd count the middle row stays put.
    for (uint32_t i = 0; i < rows / 2; ++i) {
        uint8_t* top = pixels + size_t(i) * row_size;
        uint8_t* bottom = pixels + size_t(rows - 1 - i) * row_size;
        std::swap_ranges(top, top + row_size, bottom);
    }
}

uint32_t windows30_read_size(uint32_t offset, uint32_t remaining) {
    // An offset on a boundary gives a full segment, so the result is 0 only when nothing remains;
    // offset 65000 allows at most 536.
    const uint32_t to_boundary = kSegmentSize - offset % kSegmentSize;
    return std::min({remaining, kWindows30ReadLimit, to_boundary});
}

}  // namespace qzk
