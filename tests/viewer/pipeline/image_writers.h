// Small writers of the uncompressed image files the viewer reads itself, laid out byte by byte
// as the formats define them, so that a test can make exactly the file it needs (odd widths,
// core headers, origins, truncation, claims the viewer must refuse).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pipeline_test {

using Bytes = std::vector<uint8_t>;

// A BMP file: the 14-byte file header, a 40-byte information header (or a 12-byte core
// header), `colours` as the colour table, then `pixels` as they stand. bfOffBits points just
// past the colour table plus `gap` bytes of zeros.
struct bmp_layout {
    int32_t width = 1;
    int32_t height = 1;  // negative: top-down rows
    uint16_t bits = 24;
    uint32_t clr_used = 0;
    uint32_t compression = 0;
    bool core = false;
    uint32_t gap = 0;
    uint32_t header_size = 40;  // 40, or 52, 56, 108, 124 (the extra fields are zeros)
};
Bytes bmp_file(const bmp_layout& layout, const Bytes& colours, const Bytes& pixels);

// A Targa file: the 18-byte header, `id`, `map` (the colour map's bytes), then `pixels`.
struct targa_layout {
    uint8_t image_type = 2;  // 2 true colour, 3 grey
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 24;
    uint8_t descriptor = 0;  // bits 4-5: origin (0x20 top left)
    uint16_t map_length = 0;
    uint8_t map_entry_bits = 0;
};
Bytes targa_file(const targa_layout& layout, const Bytes& id, const Bytes& map,
                 const Bytes& pixels);

// A little-endian baseline TIFF file of one uncompressed strip: grey (1 sample) or RGB (3
// samples) of 8 bits, rows top-down and unpadded, in `pixels`.
Bytes tiff_file(uint16_t width, uint16_t height, int samples, const Bytes& pixels);

// `count` bytes that differ from their neighbours (a deterministic pattern from `seed`).
Bytes pattern(size_t count, unsigned seed);

}  // namespace pipeline_test
