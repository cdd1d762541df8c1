/*
 * Decodes PNG files through libpng into one packed byte buffer and compares pixels in it as single
 * 0xRRGGBB numbers. A file that opens but is not 8-bit RGB still sets the size and leaves the
 * buffer zeroed, so callers go by the returned bool.
 */
#include "png_file.h"

#include <png.h>

#include <cstdio>

namespace zivo_test {

long rgb_image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return -1;
    // Rows lie end to end without padding: in an image 4 wide, pixel (1, 2) starts at byte (2 * 4
    // + 1) * 3 = 27.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return (long{p[0]} << 16) | (long{p[1]} << 8) | p[2];
}

bool rgb_image::is(int x, int y, int r, int g, int b) const {
    return pixel(x, y) == ((long{r} << 16) | (long{g} << 8) | b);
}

bool read_png(const std::string& path, rgb_image* out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a decoding error by jumping back here, so this branch must release both the
    // structures and the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    const bool ok =
        png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB && png_get_bit_depth(png, info) == 8;
    out->rgb.assign(static_cast<size_t>(out->width) * out->height * 3, 0);
    for (int y = 0; ok && y < out->height; ++y) {
        png_read_row(png, &out->rgb[static_cast<size_t>(y) * out->width * 3], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return ok;
}

}  // namespace zivo_test
