// The BMP header writer: file header, information header and the grey colour table.
#include <cstring>

#include "formats/byte_order.h"
#include "formats/image_header_writers.h"

namespace zj {

uint64_t bmp_image_size(uint32_t width, uint32_t height, uint16_t bit_count) {
    uint64_t row = ((uint64_t(width) * bit_count + 31) / 32) * 4;
    return row * height;
}

void fill_bmp_header(uint8_t* out, uint32_t width, uint32_t height, uint16_t bit_count) {
    uint32_t colours = bit_count == 8 ? uint32_t(grey_table_entries) : 0;
    uint32_t off_bits = uint32_t(bmp_header_size) + 4 * colours;
    uint32_t image_size = uint32_t(bmp_image_size(width, height, bit_count));
    std::memset(out, 0, bmp_header_size);
    out[0] = 'B';
    out[1] = 'M';
    put_le32(out + 2, off_bits + image_size);  // bfSize
    put_le32(out + 10, off_bits);              // bfOffBits
    put_le32(out + 14, 40);                    // biSize
    put_le32(out + 18, width);
    put_le32(out + 22, height);  // positive: rows bottom-up
    put_le16(out + 26, 1);       // biPlanes
    put_le16(out + 28, bit_count);
    put_le32(out + 34, image_size);  // biSizeImage (biCompression 0, densities 0)
    put_le32(out + 46, colours);     // biClrUsed
    put_le32(out + 50, colours);     // biClrImportant
}

void fill_grey_colour_table(uint8_t* out, size_t entries) {
    for (size_t i = 0; i < entries; ++i) {
        out[4 * i] = out[4 * i + 1] = out[4 * i + 2] = uint8_t(i);
        out[4 * i + 3] = 0;
    }
}

}  // namespace zj
