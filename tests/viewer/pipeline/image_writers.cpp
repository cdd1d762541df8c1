// BMP, Targa and TIFF files written byte by byte for the pipeline tests.
#include "image_writers.h"

namespace pipeline_test {
namespace {

// Builds image files in memory by appending fields in file order, low byte first. The BMP and TIFF
// writers work out their offsets from the part sizes before writing, so the order of the appends
// must match those sums. Pixels are copied as given and not checked against the stated dimensions,
// which lets a test describe an image its bytes do not hold.
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

}  // namespace

Bytes bmp_file(const bmp_layout& layout, const Bytes& colours, const Bytes& pixels) {
    const uint32_t header = layout.core ? 12 : layout.header_size;
    // With a 40-byte header, 1024 bytes of colours and no gap this is 14 + 40 + 1024 = 1078.
    const uint32_t off_bits = 14 + header + uint32_t(colours.size()) + layout.gap;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, off_bits + uint32_t(pixels.size()));
    put32(b, 0);
    put32(b, off_bits);
    put32(b, header);
    if (layout.core) {
        // Core dimensions are 16 bits wide, so a height of -1 is stored as 65535 and cannot mark
        // top-down rows.
        put16(b, uint16_t(layout.width));
        put16(b, uint16_t(layout.height));
        put16(b, 1);
        put16(b, layout.bits);
    } else {
        put32(b, uint32_t(layout.width));
        put32(b, uint32_t(layout.height));
        put16(b, 1);
        put16(b, layout.bits);
        put32(b, layout.compression);
        put32(b, uint32_t(pixels.size()));
        put32(b, 2835);
        put32(b, 2835);
        put32(b, layout.clr_used);
        put32(b, 0);
        // A size of 124 adds 84 zeros. header must be at least 40 here, because the subtraction is
        // unsigned and would wrap.
        b.resize(b.size() + (header - 40), 0);
    }
    append(b, colours);
    b.resize(b.size() + layout.gap, 0);
    append(b, pixels);
    return b;
}

Bytes targa_file(const targa_layout& layout, const Bytes& id, const Bytes& map,
                 const Bytes& pixels) {
    Bytes b;
    b.push_back(uint8_t(id.size()));
    b.push_back(layout.map_length ? 1 : 0);
    b.push_back(layout.image_type);
    put16(b, 0);
    put16(b, layout.map_length);
    b.push_back(layout.map_entry_bits);
    put16(b, 0);
    put16(b, 0);
    put16(b, layout.width);
    put16(b, layout.height);
    b.push_back(layout.depth);
    b.push_back(layout.descriptor);
    append(b, id);
    append(b, map);
    append(b, pixels);
    return b;
}

Bytes tiff_file(uint16_t width, uint16_t height, int samples, const Bytes& pixels) {
    struct entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    const uint32_t entries = 10;
    const uint32_t ifd_offset = 8;
    // 2 + 10 * 12 + 4 = 126, which puts the sample sizes at 134 and the pixels at 142.
    const uint32_t ifd_size = 2 + entries * 12 + 4;
    const uint32_t bits_offset = ifd_offset + ifd_size;  // three 16-bit values for RGB
    const uint32_t pixel_offset = bits_offset + 8;
    const entry table[entries] = {
        {256, kShort, 1, width},
        {257, kShort, 1, height},
        {258, kShort, uint32_t(samples), samples == 1 ? 8u : bits_offset},
        {259, kShort, 1, 1},
        {262, kShort, 1, samples == 1 ? 1u : 2u},
        {273, kLong, 1, pixel_offset},
        {277, kShort, 1, uint32_t(samples)},
        {278, kShort, 1, height},
        {279, kLong, 1, uint32_t(pixels.size())},
        {284, kShort, 1, 1},
    };
    Bytes b = {'I', 'I', 42, 0};
    put32(b, ifd_offset);
    put16(b, entries);
    for (const entry& e : table) {
        put16(b, e.tag);
        put16(b, e.type);
        put32(b, e.count);
        // One 16-bit value fits in the first half of the four-byte field; three do not, so an RGB
        // file stores their offset instead.
        if (e.type == kShort && e.count == 1) {
            put16(b, e.value);
            put16(b, 0);
        } else {
            put32(b, e.value);
        }
    }
    put32(b, 0);  // no next directory
    // Written for grey files too, where no entry points here, so that pixel_offset holds for both
    // kinds.
    for (int i = 0; i < 3; ++i) put16(b, 8);
    put16(b, 0);
    append(b, pixels);
    return b;
}

Bytes pattern(size_t count, unsigned seed) {
    Bytes b(count);
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23, because the low bits of such a generator repeat after short
        // periods.
        b[i] = uint8_t(x >> 16);
    }
    return b;
}

}  // namespace pipeline_test
