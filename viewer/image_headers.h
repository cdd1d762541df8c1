// The DIB headers the viewer makes from image files: a BMP file's core or information header, a
// Targa header, and the header of a TIFF or JPEG image described by the library. Each is
// checked before anything is allocated from it: sizes that cannot be, bit counts the type does
// not have, compression, and colour counts beyond the 256 entries of the colour-table area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "zivojpeg.h"

namespace qzk {

// The largest width or height the viewer reads (the control block holds 16-bit sizes).
constexpr uint32_t kMaxImageSide = 65535;
// Bytes of a BMP file header, and of a Targa header.
constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kTargaHeaderSize = 18;

// What an image file's header gives the viewer's DIB.
struct image_header {
    BITMAPINFOHEADER dib{};     // biSize 40; biSizeImage the pixel bytes the file holds
    uint32_t pixel_offset = 0;  // file offset of the pixels
};

// Whether a BMP header of this size is an information header the viewer reads: the 40-byte one
// or a later version that extends it (52, 56, 108 or 124 bytes), of which the first 40 count.
bool is_information_header_size(uint32_t header_size);
// A BMP file's header from its first `count` bytes (file header, then a 12-byte core header or the
// first 40 bytes of an information header) for file type 8 or 24; false when it is refused. A
// negative height (rows stored from the top down) gives the positive one: the rows are turned
// over when they are read.
bool convert_bmp_header(const uint8_t* bytes, size_t count, int file_type, image_header* out);
// A Targa file's header from its 18 header bytes for file type 2 or 3; false when refused.
bool convert_targa_header(const uint8_t* bytes, int file_type, image_header* out);
// The header of a TIFF (71, 82) or JPEG (74) image from the library's description; false when
// refused. A JPEG file that holds only tables has no size and is not refused here.
bool describe_image(const file_info& info, image_header* out);
// The colour-table entries of a viewer DIB header: biClrUsed, or 256 for 8 bits when it is 0,
// never more than the 256 the colour-table area holds.
uint32_t table_colours(const BITMAPINFOHEADER& header);

}  // namespace qzk
