// Conversions of pixel rows read from image files into the viewer's DIB rows, all in place in
// the DIB's pixel area: 16-bit Targa pixels widened to 24 bits, TIFF's RGB order turned into the
// DIB's blue-green-red, rows padded to multiples of 4 bytes, and top-down rows flipped.
#pragma once

#include <cstdint>

namespace qzk {

// The largest plain read the Windows 3.0 read path makes, and the segment it must not cross.
constexpr uint32_t kWindows30ReadLimit = 65472;
constexpr uint32_t kSegmentSize = 65536;

// Widens `count` little-endian 16-bit pixels (5 bits each of red, green and blue, bit 15
// ignored) at the start of `pixels` into 3-byte blue-green-red pixels, the last pixel first so
// that nothing unread is overwritten.
void widen_555_to_bgr(uint8_t* pixels, uint32_t count);
// Swaps the first and third byte of every 3-byte pixel of the `size` bytes at `pixels`.
void swap_red_and_blue(uint8_t* pixels, uint32_t size);
// Moves `rows` rows of `from_size` bytes apart to rows of `to_size` bytes apart (to_size >=
// from_size), the last row first, and sets the bytes after each row to 0.
void pad_rows(uint8_t* pixels, uint32_t rows, uint32_t from_size, uint32_t to_size);
// Swaps row i with row rows - 1 - i for every row of `row_size` bytes.
void flip_rows(uint8_t* pixels, uint32_t rows, uint32_t row_size);
// The bytes of the next plain read of the Windows 3.0 read path into a block, `offset` bytes
// into it, with `remaining` bytes still wanted: at most kWindows30ReadLimit, and never across a
// 64 KB boundary of the block.
uint32_t windows30_read_size(uint32_t offset, uint32_t remaining);

}  // namespace qzk
