// The TIFF header writer: an "II" header and one directory of 13 entries describing a single
// uncompressed strip that starts right behind the header.
#include <cstring>

#include "formats/byte_order.h"
#include "formats/image_header_writers.h"

namespace zj {

namespace {

constexpr uint16_t type_short = 3;
constexpr uint16_t type_long = 4;
constexpr size_t ifd_offset = 8;
constexpr uint16_t entry_count = 13;

void put_entry(uint8_t*& at, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    put_le16(at, tag);
    put_le16(at + 2, type);
    put_le32(at + 4, count);
    // A SHORT value sits in the first two bytes of the value field, the rest are 0.
    put_le32(at + 8, type == type_short ? (value & 0xFFFF) : value);
    at += 12;
}

}  // namespace

size_t fill_tiff_header(uint8_t* out, uint16_t width, uint16_t height, uint16_t components) {
    bool rgb = components == 3;
    size_t size = rgb ? tiff_rgb_header_size : tiff_grey_header_size;
    std::memset(out, 0, size);
    out[0] = 'I';
    out[1] = 'I';
    put_le16(out + 2, 42);
    put_le32(out + 4, uint32_t(ifd_offset));
    put_le16(out + ifd_offset, entry_count);
    uint8_t* at = out + ifd_offset + 2;
    put_entry(at, 254, type_long, 1, 0);                         // NewSubfileType
    put_entry(at, 256, type_short, 1, width);                    // ImageWidth
    put_entry(at, 257, type_short, 1, height);                   // ImageLength
    put_entry(at, 258, type_short, rgb ? 3 : 1, rgb ? 170 : 8);  // BitsPerSample
    put_entry(at, 259, type_short, 1, 1);                        // Compression: none
    put_entry(at, 262, type_short, 1, rgb ? 2 : 1);              // Photometric: RGB / black is 0
    put_entry(at, 266, type_short, 1, 1);                        // FillOrder
    put_entry(at, 273, type_long, 1, uint32_t(size));            // StripOffsets
    put_entry(at, 274, type_short, 1, 1);                        // Orientation: top-left
    put_entry(at, 277, type_short, 1, rgb ? 3 : 1);              // SamplesPerPixel
    put_entry(at, 280, type_short, 1, 0);                        // MinSampleValue
    put_entry(at, 281, type_short, 1, 255);                      // MaxSampleValue
    put_entry(at, 284, type_short, 1, 1);                        // PlanarConfiguration
    put_le32(at, 0);                                             // no next directory
    if (rgb) {
        for (int i = 0; i < 3; ++i) put_le16(out + tiff_grey_header_size + 2 * i, 8);
    }
    return size;
}

}  // namespace zj
