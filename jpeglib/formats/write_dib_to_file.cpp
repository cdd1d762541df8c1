// The work of JDLL_WRITEDIBTOFILE: saves a packed DIB held in memory (information header, colour
// table, pixels) as a BMP file, written whole.
#include <cstring>

#include "formats/byte_order.h"
#include "formats/image_header_writers.h"
#include "formats/output_file.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace zj {

namespace {

constexpr uint32_t max_colours = 256;
constexpr uint32_t min_info_header_size = 12;
constexpr uint32_t max_info_header_size = 256;

// The colour table entries: biClrUsed, or the full table of a 1-, 4- or 8-bit DIB when 0.
uint32_t colour_count(const BITMAPINFOHEADER* dib) {
    if (dib->biClrUsed) return dib->biClrUsed;
    switch (dib->biBitCount) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

// The pixel bytes to write: biSizeImage, or for an uncompressed DIB that leaves it 0 (as it
// may) the size its rows take.
uint64_t pixel_size(const BITMAPINFOHEADER* dib) {
    if (dib->biSizeImage || dib->biCompression != 0 || dib->biSize < sizeof(BITMAPINFOHEADER))
        return dib->biSizeImage;
    if (dib->biWidth <= 0 || dib->biHeight == 0) return 0;
    uint32_t rows = uint32_t(dib->biHeight < 0 ? -int64_t(dib->biHeight) : dib->biHeight);
    return bmp_image_size(uint32_t(dib->biWidth), rows, dib->biBitCount);
}

bool write_all(HFILE file, const void* bytes, uint64_t count) {
    return _hwrite(file, bytes, long(count)) == long(count);
}

}  // namespace

int16_t write_dib_to_file(const BITMAPINFOHEADER* dib, const char* name) {
    if (!dib || !name) return -1;
    uint32_t colours = colour_count(dib);
    if (colours > max_colours || dib->biSize < min_info_header_size ||
        dib->biSize > max_info_header_size)
        return -1;
    uint64_t pixels = pixel_size(dib);
    uint32_t table_end = dib->biSize + 4 * colours;  // information header and colour table
    uint32_t off_bits = 14 + table_end;
    if (pixels > 0x7FFFFFFFull - off_bits) return -1;

    uint8_t file_header[14] = {'B', 'M'};
    put_le32(file_header + 2, off_bits + uint32_t(pixels));  // bfSize
    put_le32(file_header + 10, off_bits);                    // bfOffBits

    output_file out;
    if (!begin_output_file(name, &out)) return -1;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(dib);
    bool written = write_all(out.handle, file_header, sizeof file_header) &&
                   write_all(out.handle, bytes, table_end) &&
                   write_all(out.handle, bytes + table_end, pixels);
    // Only a file written whole replaces the destination; a failure leaves it as it was.
    bool kept = finish_output(out, written);
    return written && kept ? 0 : -1;
}

}  // namespace zj
