// The file headers of the image formats the library writes: BMP (with the grey colour table of
// 8-bit files), uncompressed little-endian TIFF and uncompressed Targa.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zj {

constexpr size_t bmp_header_size = 54;  // BITMAPFILEHEADER and BITMAPINFOHEADER
constexpr size_t grey_table_entries = 256;
constexpr size_t grey_table_size = 4 * grey_table_entries;
constexpr size_t tiff_grey_header_size = 170;
constexpr size_t tiff_rgb_header_size = 176;
constexpr size_t tiff_max_header_size = tiff_rgb_header_size;
constexpr size_t targa_header_size = 18;

// height x the row length rounded up to 4 bytes, as BMP rows are stored.
uint64_t bmp_image_size(uint32_t width, uint32_t height, uint16_t bit_count);

// A 54-byte BMP header for a bottom-up image of 8 (256 grey colours follow) or 24 bits.
void fill_bmp_header(uint8_t* out, uint32_t width, uint32_t height, uint16_t bit_count);

// `entries` colour table entries of four bytes: entry i is blue i, green i, red i, 0.
void fill_grey_colour_table(uint8_t* out, size_t entries);

// The TIFF header of a one-strip image of 1 or 3 components; returns its size (170 or 176).
size_t fill_tiff_header(uint8_t* out, uint16_t width, uint16_t height, uint16_t components);

// The 18-byte Targa header of an image of 1 (grey), 2 (16-bit) or 3 (24-bit) components.
void fill_targa_header(uint8_t* out, uint16_t width, uint16_t height, uint16_t components,
                       bool bottom_up);

}  // namespace zj
