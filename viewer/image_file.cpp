// Reading image files into the viewer's DIB: the header and colour table of BMP, Targa, TIFF
// and JPEG files, then their pixels. BMP, Targa and TIFF rows are read by the viewer and turned
// into padded bottom-up DIB rows; JPEG pixels come from the library's expander.
#include "image_file.h"

#include <algorithm>
#include <cstring>

#include "expand_file.h"
#include "image_headers.h"
#include "pixel_conversions.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_dib.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// The Targa image descriptor byte; its bits 4 and 5 give the corner of the first stored row.
constexpr LONG kTargaDescriptorOffset = 17;
constexpr int kTargaOriginShift = 4;
constexpr uint8_t kTargaTopLeft = 2;
constexpr uint8_t kTargaTopRight = 3;
// The largest file offset _llseek takes.
constexpr uint32_t kLargestOffset = 0x7FFFFFFF;

bool read_exactly(HFILE file, void* buffer, UINT count) {
    return _lread(file, buffer, count) == count;
}

bool seek_to(HFILE file, uint32_t offset) {
    return offset <= kLargestOffset && _llseek(file, LONG(offset), 0) == LONG(offset);
}

// The file header, the header size and the rest of a BMP file's header (the first 40 bytes of a
// longer information header, the file then standing at its colour table); exactly the header
// size and the file header must be there.
bool read_bmp_header(HFILE file, int file_type, image_header* made) {
    uint8_t bytes[kBmpFileHeaderSize + kInfoHeaderSize];
    if (!read_exactly(file, bytes, kBmpFileHeaderSize)) return false;
    if (!read_exactly(file, bytes + kBmpFileHeaderSize, 4)) return false;
    const uint32_t header_size = bytes[kBmpFileHeaderSize] | (bytes[kBmpFileHeaderSize + 1] << 8) |
                                 (bytes[kBmpFileHeaderSize + 2] << 16) |
                                 (uint32_t(bytes[kBmpFileHeaderSize + 3]) << 24);
    if (header_size != kCoreHeaderSize && !is_information_header_size(header_size)) return false;
    const uint32_t kept = std::min(header_size, kInfoHeaderSize);
    if (!read_exactly(file, bytes + kBmpFileHeaderSize + 4, kept - 4)) return false;
    if (header_size > kept && !seek_to(file, uint32_t(kBmpFileHeaderSize) + header_size))
        return false;
    return convert_bmp_header(bytes, kBmpFileHeaderSize + kept, file_type, made);
}

bool read_header_of_type(HFILE file, const file_info& info, image_header* made) {
    switch (info.file_type) {
        case FILE_TARGA_RGB:
        case FILE_TARGA_GREY: {
            uint8_t bytes[kTargaHeaderSize];
            return read_exactly(file, bytes, sizeof bytes) &&
                   convert_targa_header(bytes, info.file_type, made);
        }
        case FILE_BMP_8:
        case FILE_BMP_24:
            return read_bmp_header(file, info.file_type, made);
        case FILE_TIFF_GREY:
        case FILE_TIFF_RGB:
        case FILE_JPEG:
            return describe_image(info, made);
        default:
            return false;
    }
}

// The colour table by file type: a grey ramp for grey images, a BMP's own colours as they
// stand (they follow its header in the file), nothing for 24-bit BMPs.
void fill_colour_table(HFILE file, int file_type, BITMAPINFOHEADER* header) {
    const uint32_t colours = table_colours(*header);
    auto* table = reinterpret_cast<RGBQUAD*>(dib_colour_area(header));
    switch (file_type) {
        case FILE_TARGA_GREY:
        case FILE_TIFF_GREY:
        case FILE_JPEG:
            for (uint32_t i = 0; i < colours; ++i) {
                const auto level = static_cast<BYTE>(i);
                table[i] = {level, level, level, 0};
            }
            break;
        case FILE_BMP_8:
            _lread(file, table, colours * sizeof(RGBQUAD));
            break;
        default:
            break;
    }
}

bool is_windows_30() {
    const DWORD version = GetVersion();
    return LOBYTE(version) == 3 && HIBYTE(LOWORD(version)) < 10;
}

// Reads `amount` bytes into the block whose header is `header`: one _hread, or under Windows 3.0
// plain reads that never cross a 64 KB boundary of the block. The bytes read, or -1.
long read_pixels(HFILE file, BITMAPINFOHEADER* header, uint32_t amount) {
    uint8_t* pixels = dib_pixels(header);
    if (!is_windows_30()) return _hread(file, pixels, long(amount));
    const uint32_t offset = static_cast<uint32_t>(pixels - reinterpret_cast<uint8_t*>(header));
    uint32_t got = 0;
    while (got < amount) {
        const uint32_t wanted = windows30_read_size(offset + got, amount - got);
        const UINT read = _lread(file, pixels + got, wanted);
        if (read == UINT(HFILE_ERROR)) return -1;
        got += read;
        if (read < wanted) break;  // the end of the file
    }
    return long(got);
}

// Whether a Targa file's first stored row is the top one (origin top left or top right).
bool targa_rows_top_down(HFILE file, bool* top_down) {
    uint8_t descriptor = 0;
    if (_llseek(file, kTargaDescriptorOffset, 0) != kTargaDescriptorOffset ||
        !read_exactly(file, &descriptor, 1))
        return false;
    const uint8_t origin = descriptor >> kTargaOriginShift;
    *top_down = origin == kTargaTopLeft || origin == kTargaTopRight;
    return true;
}

// What the viewer does to a file's rows after reading them.
struct row_steps {
    bool widen = false;  // 16-bit Targa pixels to 24 bits
    bool swap = false;   // RGB order to blue-green-red
    bool flip = false;   // top-down rows to bottom-up
};

bool steps_for(HFILE file, const BITMAPINFOHEADER& header, const file_info& info,
               row_steps* steps) {
    switch (info.file_type) {
        case FILE_TARGA_RGB:
            if (info.pixel_type == RGB_555 && header.biBitCount == 16) {
                steps->widen = true;
            } else if (info.pixel_type != BGR_888 || header.biBitCount != 24) {
                return false;
            }
            return targa_rows_top_down(file, &steps->flip);
        case FILE_TARGA_GREY:
            return targa_rows_top_down(file, &steps->flip);
        case FILE_BMP_8:
        case FILE_BMP_24:
            // Rows stored from the top down (a negative height): the library says so.
            steps->flip = info.row_order == 2;
            return true;
        case FILE_TIFF_GREY:
            steps->flip = true;
            return true;
        case FILE_TIFF_RGB:
            steps->swap = true;
            steps->flip = true;
            return true;
        default:
            return false;
    }
}

// BMP, Targa and TIFF pixels: read, converted, padded and flipped into the DIB's rows.
uint32_t read_file_pixels(HFILE file, BITMAPINFOHEADER* header, const file_info& info,
                          uint32_t file_image_size) {
    const uint32_t width = uint32_t(header->biWidth);
    const uint32_t height = uint32_t(header->biHeight);
    const uint32_t room = header->biSizeImage;
    const bool bmp = info.file_type == FILE_BMP_8 || info.file_type == FILE_BMP_24;
    row_steps steps;
    if (!steps_for(file, *header, info, &steps)) return 0;
    // The rows as the file holds them (a BMP's are padded already) and as the DIB holds them;
    // they must fit the pixel area that loading allocated.
    const uint32_t file_bits = steps.widen ? 16 : header->biBitCount;
    const uint32_t dib_bits = steps.widen ? 24 : header->biBitCount;
    const uint64_t file_row =
        bmp ? dib_row_size(width, file_bits) : uint64_t(width) * file_bits / 8;
    const uint64_t dib_row = dib_row_size(width, dib_bits);
    const uint32_t amount = bmp ? room : file_image_size;
    if (uint64_t(amount) != file_row * height || dib_row * height > room) return 0;

    if (!seek_to(file, viewer.pixel_data_offset)) return 0;
    const long got = read_pixels(file, header, amount);
    if (got < 0) return 0;
    uint8_t* pixels = dib_pixels(header);
    if (steps.widen) {
        widen_555_to_bgr(pixels, width * height);
        header->biBitCount = 24;
    }
    if (steps.swap) swap_red_and_blue(pixels, uint32_t(got));
    pad_rows(pixels, height, steps.widen ? width * 3 : uint32_t(file_row), uint32_t(dib_row));
    header->biSizeImage = uint32_t(dib_row * height);
    if (steps.flip) flip_rows(pixels, height, uint32_t(dib_row));
    return uint32_t(got);
}

// JPEG pixels: expanded by the library straight into the DIB (bottom-up rows), or handed row by
// row to row_writer with the F switch and flipped afterwards.
uint32_t expand_jpeg_pixels(HWND window, HFILE* file, BITMAPINFOHEADER* header,
                            const file_info& info) {
    // With 256 colours the library places the pixels 1024 bytes after the header.
    header->biClrUsed = kMaxColours;
    const uint32_t width = uint32_t(header->biWidth);
    const uint32_t height = uint32_t(header->biHeight);
    dib_descriptor descriptor;
    descriptor.header = header;
    descriptor.next_row = dib_pixels(header);
    switch (info.pixel_type) {
        case RGB_888:
        case JPG_24:
            descriptor.row_size = dib_row_size(width, 24);
            break;
        case JPG_8:
            descriptor.row_size = dib_row_size(width, 8);
            break;
        default:
            // A file of tables alone: the expansion says so ("Abbreviated Format - Table Data")
            // and the load counts as done.
            if (viewer.query_block.image_kind != STREAM_TABLES_ONLY) return 0;
            _lclose(*file);
            *file = HFILE_ERROR;
            expand_file(window, viewer.displayed_file, SourceFile,
                        reinterpret_cast<void*>(&row_writer), DestFunction, &descriptor);
            return 1;
    }
    if (uint64_t(descriptor.row_size) * height > header->biSizeImage) return 0;
    _lclose(*file);  // the library opens the file by name
    *file = HFILE_ERROR;
    const bool by_rows = viewer.row_callback_mode;
    const int expanded =
        by_rows ? expand_file(window, viewer.displayed_file, SourceFile,
                              reinterpret_cast<void*>(&row_writer), DestFunction, &descriptor)
                : expand_file(window, viewer.displayed_file, SourceFile, header, DestMemDib,
                              &descriptor);
    SetCursor(LoadCursor(0, IDC_WAIT));  // the expansion put the arrow back
    if (!expanded) return 0;
    const uint32_t bytes = header->biSizeImage;
    header->biClrUsed = 0;
    header->biClrImportant = 0;
    // The library hands rows over from the top: stored upwards they are upside down.
    if (by_rows) flip_rows(dib_pixels(header), height, descriptor.row_size);
    return bytes;
}

}  // namespace

HGLOBAL read_image_header(HFILE file, const file_info& info) {
    if (_llseek(file, 0, 0) != 0) return 0;
    image_header made;
    if (!read_header_of_type(file, info, &made)) return 0;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kInfoHeaderSize + kColourTableSize);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) {
        if (dib) GlobalFree(dib);
        return 0;
    }
    made.dib.biClrImportant = std::min(made.dib.biClrUsed, made.dib.biClrImportant);
    *header = made.dib;
    fill_colour_table(file, info.file_type, header);
    const LONG at = made.pixel_offset <= kLargestOffset ? _llseek(file, LONG(made.pixel_offset), 0)
                                                        : HFILE_ERROR;
    viewer.pixel_data_offset = uint32_t(at);
    GlobalUnlock(dib);
    return dib;
}

bool pixel_area_size(const BITMAPINFOHEADER& header, const file_info& info, uint32_t* size) {
    const uint64_t bytes_per_pixel = header.biBitCount > 8 ? 3 : 1;
    const uint64_t row = (uint64_t(uint32_t(header.biWidth)) * bytes_per_pixel + 3) / 4 * 4;
    const uint64_t total = row * uint32_t(header.biHeight);
    if (total > ZIVO_GLOBAL_SIZE_LIMIT - kInfoHeaderSize - kColourTableSize) return false;
    if (info.file_type != FILE_JPEG) {
        const uint32_t offset = viewer.pixel_data_offset;
        const uint32_t held = info.file_size > offset ? info.file_size - offset : 0;
        if (held < header.biSizeImage) return false;
    }
    *size = uint32_t(total);
    return true;
}

uint32_t read_image_pixels(HWND window, HFILE* file, BITMAPINFOHEADER* header,
                           const file_info& info, uint32_t file_image_size) {
    if (info.file_type == FILE_JPEG) return expand_jpeg_pixels(window, file, header, info);
    return read_file_pixels(*file, header, info, file_image_size);
}

}  // namespace qzk
