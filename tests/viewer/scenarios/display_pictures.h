// Pictures for the display scenarios, the image files that carry them (BMP, TIFF and Targa
// through the pipeline tests' writers), and comparisons of a screenshot with a picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "image_writers.h"
#include "png_file.h"

namespace display_test {

using fixtures::Image;
using pipeline_test::Bytes;

// Every pixel tells where it is: red is x & 255, green y & 255, blue the high bits of both, so
// a screenshot shows exactly which pixel of the picture landed where.
Image coordinates(int width, int height);
// Squares of `cell` pixels, each of its own colour: a picture whose shape survives scaling.
Image cells(int width, int height, int cell);
// Squares of `cell` pixels in the eight colours whose channels are 0 or 255.
Image saturated_cells(int width, int height, int cell);

// The picture turned as the mirrors turn it.
Image mirrored(const Image& picture, bool horizontal, bool vertical);
// The picture scaled by percent / 100, each pixel taken from source x * 100 / percent.
Image zoomed(const Image& picture, int percent);
// The picture with every channel cut to its high five bits (what a 16-bit Targa holds).
Image five_bit(const Image& picture);

// A 24-bit BMP of the picture (information header, or the 12-byte core header).
Bytes bmp24(const Image& picture, bool core = false);
// An 8-bit BMP whose 256-entry colour table is `table` (biClrUsed 0) and whose pixels are the
// indices `indices` (width x height, top row first).
Bytes bmp8(int width, int height, const std::vector<uint32_t>& table,
           const std::vector<uint8_t>& indices);
// A TIFF file of the picture, RGB, one uncompressed strip.
Bytes tiff_rgb(const Image& picture);
// A 16-bit Targa file of the picture (five bits a channel), its rows from the bottom or the top.
Bytes targa16(const Image& picture, bool top_left);

// Reads an uncompressed 8- or 24-bit bottom-up BMP file (what `zivojpeg expand` writes) into
// an RGB picture; a picture of size 0 when it cannot.
Image read_bmp(const std::string& path);

// Empty when the screenshot shows `picture` with its pixel (px, py) at (sx, sy), over w x h
// pixels; otherwise where the first difference lies and how many pixels differ.
std::string compare(const zivo_test::rgb_image& shot, int sx, int sy, const Image& picture, int px,
                    int py, int w, int h);
// The same over the whole picture, placed at the screenshot's top left.
std::string compare(const zivo_test::rgb_image& shot, const Image& picture);
// The screenshot's w x h pixels at (x, y) as a picture.
Image crop(const zivo_test::rgb_image& shot, int x, int y, int w, int h);
// Empty when every pixel of the w x h area at (x, y) has the colour 0xRRGGBB.
std::string all_of_colour(const zivo_test::rgb_image& shot, int x, int y, int w, int h,
                          uint32_t rgb);

}  // namespace display_test
