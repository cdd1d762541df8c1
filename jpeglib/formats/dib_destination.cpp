// prepare_dib_header: fills the caller's bitmap information header (and grey colour table) when
// the destination of an expansion is a DIB in memory.
#include <cstring>

#include "formats/image_header_writers.h"
#include "formats/output_file.h"

namespace zj {

uint32_t prepare_dib_header(jpeg_control* ctl, BITMAPINFOHEADER* header) {
    if (!header || header->biSize != sizeof(BITMAPINFOHEADER)) return 0;
    uint16_t bit_count = ctl->bytes_per_pixel == 1 ? 8 : 24;
    uint32_t width = ctl->width;
    uint32_t height = ctl->height;
    // biClrUsed says how many entries the caller has room for, biSizeImage the room for pixels.
    if (bit_count == 8 && header->biClrUsed < 2) return 0;
    if (header->biClrUsed > grey_table_entries) return 0;
    if (header->biSizeImage < bmp_image_size(width, height, bit_count)) return 0;

    header->biWidth = LONG(width);
    header->biHeight = LONG(height);
    header->biPlanes = 1;
    header->biBitCount = bit_count;
    header->biCompression = 0;
    header->biXPelsPerMeter = 0;
    header->biYPelsPerMeter = 0;
    if (bit_count == 8) {
        uint8_t* table = reinterpret_cast<uint8_t*>(header) + sizeof(BITMAPINFOHEADER);
        std::memset(table, 0, 4 * size_t(header->biClrUsed));
        if (header->biClrUsed == grey_table_entries) {
            fill_grey_colour_table(table, grey_table_entries);
            header->biClrImportant = uint32_t(grey_table_entries);
        }
    }
    return uint32_t(sizeof(BITMAPINFOHEADER)) + 4 * header->biClrUsed;
}

}  // namespace zj
