// read_dib_header: interprets a bitmap information header (of a BMP file, a JPEG DIB or a DIB in
// memory) and the grey-ramp test of its colour table.
#include <cstring>
#include <limits>

#include "formats/byte_order.h"
#include "formats/identification.h"
#include "formats/identify.h"

namespace zj {

namespace {

constexpr uint32_t jpeg_compression = 0x4745504A;  // the characters "JPEG"
constexpr uint32_t min_header_size = 16;           // biSize up to biBitCount
constexpr uint32_t max_header_size = 256;          // room for every Windows header version

}  // namespace

bool is_grey_ramp(const uint8_t* table, uint32_t count) {
    if (count != 256) return false;
    for (uint32_t i = 0; i < 256; ++i) {
        const uint8_t* entry = table + 4 * i;
        if (entry[0] != i || entry[1] != i || entry[2] != i) return false;
    }
    return true;
}

bool read_dib_header_bounded(const uint8_t* header, size_t available, file_info* info) {
    std::memset(info, 0, sizeof *info);
    info->pixel_type = pixel_unsupported;
    info->density_units = 3;
    if (!header || available < 4) return false;

    // A header shorter than 40 bytes lacks the later fields; they count as 0 instead of being
    // read from the colour table behind it.
    uint32_t header_size = get_le32(header);
    if (header_size < min_header_size || header_size > max_header_size) return false;
    size_t present =
        header_size < sizeof(BITMAPINFOHEADER) ? header_size : sizeof(BITMAPINFOHEADER);
    if (available < present) return false;
    BITMAPINFOHEADER bih = {};
    std::memcpy(&bih, header, present);

    if (bih.biPlanes != 1 || bih.biClrUsed > 256) return false;
    bool jpeg_dib;
    if (bih.biCompression == 0) {
        jpeg_dib = false;
        info->row_order = 0;
    } else if (bih.biCompression == jpeg_compression) {
        jpeg_dib = true;
        info->row_order = 2;
    } else {
        return false;
    }
    // A negative height stores an uncompressed bitmap's rows from the top down.
    int64_t height = bih.biHeight;
    if (height < 0 && !jpeg_dib) {
        height = -height;
        info->row_order = 2;
    }
    if (bih.biWidth <= 0 || height <= 0 || uint32_t(bih.biWidth) > max_image_side ||
        height > int64_t(max_image_side))
        return false;

    uint32_t colours;
    if (bih.biBitCount == 8) {
        info->components = 1;
        colours = bih.biClrUsed ? bih.biClrUsed : 256;
        if (jpeg_dib) {
            info->file_type = FILE_JPEG;
            info->pixel_type = JPG_8;
        } else {
            const uint8_t* table = header + header_size;
            bool whole_table = available >= header_size + 4 * size_t(colours);
            info->file_type = FILE_BMP_8;
            info->pixel_type = whole_table && is_grey_ramp(table, colours) ? MAPPED_8G : MAPPED_8C;
        }
    } else if (bih.biBitCount == 24) {
        info->components = 3;
        colours = bih.biClrUsed;
        info->file_type = jpeg_dib ? FILE_JPEG : FILE_BMP_24;
        info->pixel_type = jpeg_dib ? JPG_24 : BGR_888;
    } else {
        return false;  // 1- and 4-bit bitmaps are not supported
    }

    if (colours != 0) {
        info->palette_offset = header_size;
        info->palette_count = colours;
        info->palette_format = 34;
        info->palette_size = 4 * colours;
    }
    info->width = uint32_t(bih.biWidth);
    info->height = uint32_t(height);
    info->x_density = uint32_t(bih.biXPelsPerMeter);
    info->y_density = uint32_t(bih.biYPelsPerMeter);
    info->data_offset = header_size + info->palette_size;
    if (info->file_type == FILE_BMP_8 || info->file_type == FILE_BMP_24) {
        uint32_t row = info->components * info->width;
        info->row_padding = uint16_t(((row + 3) & ~3u) - row);
    }
    return true;
}

bool read_dib_header(const BITMAPINFOHEADER* header, file_info* info) {
    return read_dib_header_bounded(reinterpret_cast<const uint8_t*>(header),
                                   std::numeric_limits<size_t>::max(), info);
}

}  // namespace zj
