/*
 * Lays out a frame's coefficients and sample rows, then holds both in one global memory block.
 * geometry_for turns image size and sampling factors into counts and offsets, whose totals size
 * the block in allocate. The buffer keeps no copy of the geometry, so later lookups must pass the
 * same one.
 */
#include "coefficient_buffer.h"

namespace zj {

namespace {
uint32_t ceil_div(uint64_t a, uint64_t b) {
    return uint32_t((a + b - 1) / b);
}
}  // namespace

frame_geometry geometry_for(uint32_t width, uint32_t height, int components, const int* h,
                            const int* v) {
    frame_geometry g;
    g.components = components;
    g.width = width;
    g.height = height;
    for (int c = 0; c < components; ++c) {
        g.c[c].h = components == 1 ? 1 : h[c];
        g.c[c].v = components == 1 ? 1 : v[c];
        if (g.c[c].h > g.h_max) g.h_max = g.c[c].h;
        if (g.c[c].v > g.v_max) g.v_max = g.c[c].v;
    }
    // Needs the final maxima, hence the separate loop above.
    g.mcus_wide = ceil_div(width, 8u * g.h_max);
    g.mcus_high = ceil_div(height, 8u * g.v_max);
    uint64_t first = 0, plane = 0;
    for (int c = 0; c < components; ++c) {
        component_geometry& k = g.c[c];
        k.h_factor = g.h_max / k.h;
        k.v_factor = g.v_max / k.v;
        // Width 17 with factors 2, 1, 1 gives 2 MCUs, so 4, 2 and 2 blocks here but 3, 2 and 2 in
        // scan_blocks_wide.
        k.blocks_wide = g.mcus_wide * uint32_t(k.h);
        k.blocks_high = g.mcus_high * uint32_t(k.v);
        // A.1.1: the component's own dimensions are ceil(X Hi / Hmax) by ceil(Y Vi / Vmax).
        k.scan_blocks_wide = ceil_div(ceil_div(uint64_t(width) * k.h, g.h_max), 8);
        k.scan_blocks_high = ceil_div(ceil_div(uint64_t(height) * k.v, g.v_max), 8);
        k.first = size_t(first);
        k.plane = size_t(plane);
        first += uint64_t(k.blocks_wide) * k.blocks_high * 64;
        plane += uint64_t(k.blocks_wide) * 64 * k.v;
    }
    g.coefficients = first;
    g.plane_samples = plane;
    return g;
}

coefficient_buffer::~coefficient_buffer() {
    if (!memory_) return;
    GlobalUnlock(memory_);
    GlobalFree(memory_);
}

bool coefficient_buffer::allocate(const frame_geometry& g) {
    uint64_t bytes = (g.coefficients + g.plane_samples) * sizeof(int16_t);
    // Tested in 64 bits, before the cast to DWORD could truncate the size.
    if (bytes > ZIVO_GLOBAL_SIZE_LIMIT) return false;
    memory_ = GlobalAlloc(GHND, DWORD(bytes));
    if (!memory_) return false;
    coefficients_ = static_cast<int16_t*>(GlobalLock(memory_));
    // memory_ stays set, so the destructor still frees the block.
    if (!coefficients_) return false;
    planes_ = coefficients_ + g.coefficients;
    bytes_ = bytes;
    return true;
}

}  // namespace zj
