// The Targa file reader of identification: the 18-byte little-endian header of an uncompressed
// grey or true-colour image.
#include "formats/byte_order.h"
#include "formats/identification.h"

namespace zj {

void read_targa_header(const uint8_t* bytes, size_t count, file_info* info) {
    info->pixel_type = pixel_unsupported;
    if (count < 18) return;
    uint8_t id_length = bytes[0];
    uint8_t image_type = bytes[2];
    uint16_t map_length = get_le16(bytes + 5);
    uint8_t map_entry_bits = bytes[7];
    uint16_t width = get_le16(bytes + 12);
    uint16_t height = get_le16(bytes + 14);
    uint8_t depth = bytes[16];
    uint8_t descriptor = bytes[17];

    if (image_type != 2 && image_type != 3) return;  // only uncompressed images
    // Descriptor bits 4-5: bit 5 set means the first stored row is the top one.
    info->row_order = (descriptor & 0x20) ? 2 : 0;
    switch (depth) {
        case 8:
            info->components = 1;
            info->pixel_type = MONO_8;
            info->file_type = FILE_TARGA_GREY;
            break;
        case 16:
            info->components = 2;
            info->pixel_type = RGB_555;
            info->file_type = FILE_TARGA_RGB;
            break;
        case 24:
            info->components = 3;
            info->pixel_type = BGR_888;
            info->file_type = FILE_TARGA_RGB;
            break;
        default:
            return;  // 32-bit images are not supported
    }
    info->data_offset = 18u + id_length + ((map_entry_bits + 1u) / 8u) * map_length;
    info->width = width;
    info->height = height;
    if (width == 0 || height == 0) info->pixel_type = pixel_undecodable;
}

}  // namespace zj
