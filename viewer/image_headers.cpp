// The DIB headers of BMP, Targa, TIFF and JPEG images, each checked before anything is
// allocated from it.
#include "image_headers.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "viewer_dib.h"

namespace qzk {
namespace {

// Offsets in a BMP file: the file header's offset of the pixels, then the header that follows.
constexpr size_t kBmpOffBits = 10;
constexpr size_t kBmpHeaderSize = kBmpFileHeaderSize;
// Offsets in a 12-byte core header.
constexpr size_t kCoreWidth = 4;
constexpr size_t kCoreHeight = 6;
constexpr size_t kCorePlanes = 8;
constexpr size_t kCoreBitCount = 10;
// Offsets in a Targa header.
constexpr size_t kTargaIdLength = 0;
constexpr size_t kTargaImageType = 2;
constexpr size_t kTargaMapLength = 5;
constexpr size_t kTargaMapEntryBits = 7;
constexpr size_t kTargaWidth = 12;
constexpr size_t kTargaHeight = 14;
constexpr size_t kTargaDepth = 16;
// Targa image types: uncompressed true colour and uncompressed grey.
constexpr uint8_t kTargaTrueColour = 2;
constexpr uint8_t kTargaGrey = 3;

uint16_t get_le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t get_le32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A size in 32 bits: one that does not fit is held as the largest value, which no global block
// can take, so loading refuses it as too large for memory instead of wrapping to a small size.
uint32_t saturated(uint64_t size) {
    return static_cast<uint32_t>(std::min<uint64_t>(size, std::numeric_limits<uint32_t>::max()));
}

// Width and height of at least 1 and at most kMaxImageSide: sizes the library and the viewer's
// 16-bit sizes cannot take are refused.
bool sides_fit(LONG width, LONG height) {
    return width > 0 && height > 0 && uint32_t(width) <= kMaxImageSide &&
           uint32_t(height) <= kMaxImageSide;
}

// Bits per pixel of a BMP file type.
int bmp_bit_count(int file_type) {
    switch (file_type) {
        case FILE_BMP_8:
            return 8;
        case FILE_BMP_24:
            return 24;
        default:
            return 0;
    }
}

}  // namespace

uint32_t table_colours(const BITMAPINFOHEADER& header) {
    uint32_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount == 8) colours = kMaxColours;
    return std::min<uint32_t>(colours, kMaxColours);
}

bool is_information_header_size(uint32_t header_size) {
    return header_size == kInfoHeaderSize || header_size == 52 || header_size == 56 ||
           header_size == 108 || header_size == 124;
}

bool convert_bmp_header(const uint8_t* bytes, size_t count, int file_type, image_header* out) {
    if (count < kBmpHeaderSize + 4) return false;
    const uint8_t* info = bytes + kBmpHeaderSize;
    const uint32_t header_size = get_le32(info);
    if (header_size != kCoreHeaderSize && !is_information_header_size(header_size)) return false;
    if (count != kBmpHeaderSize + std::min(header_size, kInfoHeaderSize)) return false;

    BITMAPINFOHEADER h{};
    if (header_size == kCoreHeaderSize) {
        h.biWidth = static_cast<int16_t>(get_le16(info + kCoreWidth));
        h.biHeight = static_cast<int16_t>(get_le16(info + kCoreHeight));
        h.biPlanes = get_le16(info + kCorePlanes);
        h.biBitCount = get_le16(info + kCoreBitCount);
        // A core header's colour table holds 3-byte entries, which the viewer's table does not
        // take; the library refuses such files too.
        if (h.biBitCount != 24) return false;
    } else {
        std::memcpy(&h, info, sizeof h);
    }
    h.biSize = kInfoHeaderSize;
    const int bit_count = bmp_bit_count(file_type);
    if (bit_count == 0 || h.biBitCount != bit_count || h.biPlanes != 1) return false;
    // Compressed pixels would be shown as garbage.
    if (h.biCompression != BI_RGB) return false;
    if (h.biHeight < 0 && h.biHeight != std::numeric_limits<LONG>::min()) h.biHeight = -h.biHeight;
    if (!sides_fit(h.biWidth, h.biHeight)) return false;
    h.biSizeImage =
        saturated(uint64_t(dib_row_size(uint32_t(h.biWidth), h.biBitCount)) * uint32_t(h.biHeight));
    h.biClrUsed = table_colours(h);
    h.biClrImportant = h.biClrUsed;
    out->dib = h;
    out->pixel_offset = get_le32(bytes + kBmpOffBits);
    return true;
}

bool convert_targa_header(const uint8_t* bytes, int file_type, image_header* out) {
    const uint8_t image_type = bytes[kTargaImageType];
    const uint8_t depth = bytes[kTargaDepth];
    const uint16_t map_length = get_le16(bytes + kTargaMapLength);
    if (file_type == FILE_TARGA_GREY) {
        if (image_type != kTargaGrey || depth != 8) return false;
    } else if (file_type == FILE_TARGA_RGB) {
        if (image_type != kTargaTrueColour || (depth != 16 && depth != 24)) return false;
    } else {
        return false;
    }
    const uint16_t width = get_le16(bytes + kTargaWidth);
    const uint16_t height = get_le16(bytes + kTargaHeight);
    if (!sides_fit(width, height)) return false;

    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = depth;
    h.biCompression = BI_RGB;
    h.biSizeImage = saturated(uint64_t(width) * height * ((depth + 7u) / 8u));
    // A grey image's colour count is its colour-map length, cut to the 256 entries the table
    // holds; true colour has none.
    h.biClrUsed = image_type == kTargaGrey ? std::min<uint32_t>(map_length, kMaxColours) : 0;
    h.biClrImportant = h.biClrUsed;
    out->dib = h;
    // The colour map's entries take the bytes that hold their bits (2 for 15 and 16 bits).
    const uint32_t entry_bytes = (bytes[kTargaMapEntryBits] + 7u) / 8u;
    out->pixel_offset =
        uint32_t(kTargaHeaderSize) + bytes[kTargaIdLength] + uint32_t(map_length) * entry_bytes;
    return true;
}

bool describe_image(const file_info& info, image_header* out) {
    int bit_count;
    switch (info.file_type) {
        case FILE_TIFF_GREY:
            bit_count = 8;
            break;
        case FILE_TIFF_RGB:
            bit_count = 24;
            break;
        case FILE_JPEG:
            bit_count = info.pixel_type == JPG_8 ? 8 : 24;
            break;
        default:
            return false;
    }
    const bool tables_only = info.file_type == FILE_JPEG && (info.width == 0 || info.height == 0);
    if (!tables_only && (info.width == 0 || info.height == 0 || info.width > kMaxImageSide ||
                         info.height > kMaxImageSide))
        return false;
    BITMAPINFOHEADER h{};
    h.biSize = kInfoHeaderSize;
    h.biWidth = LONG(info.width);
    h.biHeight = LONG(info.height);
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bit_count);
    h.biCompression = BI_RGB;
    h.biSizeImage = saturated(uint64_t(info.width) * info.height * (bit_count / 8));
    out->dib = h;
    out->pixel_offset = info.data_offset;
    return true;
}

}  // namespace qzk
