// Screenshots: the screen, or a part of it, as an 8-bit RGB PNG written with libpng, in the
// colours the display shows (index formats through the 16 colours or the system palette).
#include <png.h>

#include <cstdio>

#include "screen_internal.h"

namespace zivo {

// Turns framebuffer pixels into RGB rows, one at a time, and streams them through libpng into a
// file. The area is clipped to the screen, and null means all of it; a null path or an empty area
// returns false before a file is created. After a failed write or close the file is removed, so
// true means a finished PNG.
bool screen_write_png(const char* path, const RECT* area) {
    surface& s = screen_surface();
    RECT r{0, 0, s.width, s.height};
    if (area) r = rect_and(*area, r);
    if (!path || rect_empty(r)) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    int w = r.right - r.left, h = r.bottom - r.top;
    // Made before setjmp, so that a jump back skips no construction and the buffer is still freed.
    std::vector<png_byte> row(static_cast<size_t>(w) * 3);
    bool ok = png && info;
    // A libpng error jumps back here with a nonzero value, and control goes on to the shared
    // cleanup.
    if (ok && setjmp(png_jmpbuf(png))) ok = false;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                uint32_t c = pixel_rgb(s.format, s.get(x, y));
                png_byte* p = &row[static_cast<size_t>(x - r.left) * 3];
                p[0] = static_cast<png_byte>(c >> 16);
                p[1] = static_cast<png_byte>(c >> 8);
                p[2] = static_cast<png_byte>(c);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes the last buffered bytes, so a full disk may show only here.
    bool closed = std::fclose(f) == 0;
    if (!ok || !closed) std::remove(path);
    return ok && closed;
}

}  // namespace zivo
