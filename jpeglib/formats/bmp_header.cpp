// The BMP file reader of identification: the 14-byte file header, then an OS/2 core header or a
// bitmap information header.
#include "formats/byte_order.h"
#include "formats/identification.h"

namespace zj {

namespace {

constexpr size_t file_header_size = 14;
constexpr size_t core_header_size = 12;

// OS/2 core header: 16-bit width and height, rows bottom-up, only 24 bits per pixel supported.
void read_core_header(const uint8_t* bytes, file_info* info) {
    int16_t width = int16_t(get_le16(bytes + 18));
    int16_t height = int16_t(get_le16(bytes + 20));
    info->row_order = 0;
    if (bytes[24] != 24 || width <= 0 || height <= 0) {
        info->pixel_type = pixel_unsupported;
        return;
    }
    info->width = uint32_t(width);
    info->height = uint32_t(height);
    info->pixel_type = BGR_888;
    info->components = 3;
    info->file_type = FILE_BMP_24;
    uint32_t row = 3 * info->width;
    info->row_padding = uint16_t(((row + 3) & ~3u) - row);
}

}  // namespace

void read_bmp_header(const uint8_t* bytes, size_t count, file_info* info) {
    if (count < file_header_size + core_header_size) {
        info->pixel_type = pixel_unsupported;
        return;
    }
    uint32_t off_bits = get_le32(bytes + 10);
    info->data_offset = off_bits;
    if (get_le32(bytes + file_header_size) == core_header_size) {
        read_core_header(bytes, info);
        return;
    }
    // Offsets of the information header become file offsets; the pixels are taken to follow the
    // colour table directly.
    if (!read_dib_header_bounded(bytes + file_header_size, count - file_header_size, info)) {
        info->pixel_type = pixel_unsupported;
        return;
    }
    info->data_offset += file_header_size;
    if (info->palette_offset) info->palette_offset += file_header_size;
}

}  // namespace zj
