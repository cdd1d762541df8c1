// Writing decoded MCUs into the rows of the current strip: conversion, packing in the output
// pixel format, and placement clipped at the row's end.
#pragma once

#include <cstdint>

#include "cpu_features.h"

namespace zj {

// The samples of one colour MCU as the inverse DCT leaves them: the luminance blocks in
// placement order, then the one Cb and one Cr block.
struct mcu_samples {
    int16_t y[4][64];
    int16_t cb[64];
    int16_t cr[64];
};

// Where an MCU goes: the strip's row pointers (rows 0-7, and 8-15 for 16-row strips; rows may
// lie anywhere, as in split strip buffers) and the image width in pixels. Pixels at or beyond
// the width are not written.
struct strip_rows {
    uint8_t* const* rows;
    uint32_t width;
};

// Bytes per pixel of an output pixel format: 1 for the grey formats, 2 for RGB_565 and RGB_555,
// 3 for RGB_888, JPG_24 and BGR_888; 0 for formats the decoder does not produce.
int output_bytes_per_pixel(int pixel_format);

// Converts, packs and places one colour MCU whose left edge is at pixel column `mcu_x`. The MCUs
// of a strip are written from left to right (a block may put scratch bytes just after itself
// within the row, which the block to its right then overwrites; nothing at or beyond the row
// length is touched).
// `pixel_format` is RGB_565, RGB_555, RGB_888, JPG_24 or BGR_888 (any other writes nothing).
// `sampling_code` is 9, 8, 13 or 19 (any other writes nothing).
void write_colour_mcu(const mcu_samples& mcu, int sampling_code, int pixel_format,
                      const strip_rows& strip, uint32_t mcu_x);

// The same in a chosen form (write_colour_mcu takes the widest the processor runs); a form the
// build or the processor cannot run falls back to the widest that it can. Every form writes
// the same bytes.
void write_colour_mcu_in(vector_form form, const mcu_samples& mcu, int sampling_code,
                         int pixel_format, const strip_rows& strip, uint32_t mcu_x);

// Places one luminance block as grey pixels (MONO_8, JPG_8, MONO_8_NEG alike) into rows 0-7
// at pixel column x: byte = Y + 128 limited to 0..255.
void write_grey_block(const int16_t y[64], const strip_rows& strip, uint32_t x);

}  // namespace zj
