// The Targa header writer: an uncompressed grey (8-bit) or true-colour (16- or 24-bit) image
// without identification field or colour map.
#include <cstring>

#include "formats/byte_order.h"
#include "formats/image_header_writers.h"

namespace zj {

void fill_targa_header(uint8_t* out, uint16_t width, uint16_t height, uint16_t components,
                       bool bottom_up) {
    std::memset(out, 0, targa_header_size);
    out[2] = components == 1 ? 3 : 2;  // image type: uncompressed grey / true colour
    put_le16(out + 12, width);
    put_le16(out + 14, height);
    out[16] = uint8_t(8 * components);  // pixel depth
    out[17] = bottom_up ? 0x00 : 0x20;  // descriptor: first row at the bottom / top
}

}  // namespace zj
