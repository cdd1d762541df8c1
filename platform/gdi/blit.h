// The stretching core shared by the blits and the DIB functions: sources of rows already in the
// destination's pixel format, and the converter between pixel formats.
#pragma once

#include "gdi_internal.h"

namespace zivo {

// Turns pixels of one surface format into another for a destination DC.
struct pixel_converter {
    pixel_format from = pixel_format::rgb32;
    pixel_format to = pixel_format::rgb32;
    bool identity = true;
    bool use_lut = false;
    std::array<uint32_t, 256> lut{};
    uint32_t mono_background = 0;
    image_colour_mapper mapper;
    void init(dc_record& dest, dc_record* source_dc, pixel_format from, pixel_format to);
    uint32_t convert(uint32_t pixel);
};

// Rows of a source, top-down, in the destination's pixel format. Rows y_lo..y_hi-1 exist.
struct row_source {
    int width = 0;
    int height = 0;
    int y_lo = 0;
    int y_hi = 0;
    virtual ~row_source() = default;
    // Pixels x0..x1-1 of row y; the result points at pixel x0.
    virtual const uint8_t* row(int y, int x0, int x1) = 0;
};

struct surface_rows : row_source {
    const surface* s = nullptr;
    pixel_converter conv;
    int to_bpp = 4;
    std::vector<uint8_t> temp;
    int cached_y = -1, cached_x0 = 0, cached_x1 = 0;
    const uint8_t* row(int y, int x0, int x1) override;
};

// Draws source rectangle `source` (source coordinates, normalised) into `dest` (surface
// coordinates, normalised) of the DC, mirrored as asked, inside the DC's clip region.
void stretch_rows(dc_record& dc, RECT dest, bool mirror_x, bool mirror_y, row_source& src,
                  RECT source, const rop_info& rop, uint32_t pattern);
// The device pixel of the DC's brush; hollow is set for a null brush.
uint32_t dc_pattern(dc_record& dc, bool* hollow);

}  // namespace zivo
