// The coefficient buffer of the extended decoder: every quantised coefficient of a frame, 16
// bits each, all components, in blocks of 64 in zigzag order (the order of the bands of
// progressive scans, so that a refinement finds a band's coefficients side by side), block rows
// padded to whole MCUs
// (ISO/IEC 10918-1 A.2.4), in one global memory block of the library's, together with the
// sample rows the output stage needs for one MCU row (O(width)). The frame's geometry says where
// each component's blocks lie and how many of them a scan of that component alone covers (A.2.2).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/kernel.h"

namespace zj {

constexpr int max_frame_components = 3;

struct component_geometry {
    int h = 1, v = 1;                // Hi, Vi
    int h_factor = 1, v_factor = 1;  // Hmax / Hi, Vmax / Vi: how often each sample repeats
    uint32_t blocks_wide = 0;        // blocks per block row, padded to whole MCUs
    uint32_t blocks_high = 0;        // block rows, padded to whole MCUs
    uint32_t scan_blocks_wide = 0;   // the blocks a non-interleaved scan covers (A.2.2)
    uint32_t scan_blocks_high = 0;
    size_t first = 0;  // offset of the component's first block, in coefficients
    size_t plane = 0;  // offset of its sample rows for one MCU row, in samples
};

struct frame_geometry {
    int components = 0;
    int h_max = 1, v_max = 1;
    uint32_t width = 0, height = 0;
    uint32_t mcus_wide = 0, mcus_high = 0;  // of an interleaved scan
    component_geometry c[max_frame_components];
    uint64_t coefficients = 0;   // in the whole buffer
    uint64_t plane_samples = 0;  // the sample rows of all components for one MCU row
};

// The geometry of a frame of `components` (1 or 3) with the factors given (1..4, the largest a
// multiple of each; a grey frame's one component counts as 1x1).
frame_geometry geometry_for(uint32_t width, uint32_t height, int components, const int* h,
                            const int* v);

// The owner of the buffer: allocated cleared and locked for the expansion, freed however it ends.
class coefficient_buffer {
  public:
    coefficient_buffer() = default;
    ~coefficient_buffer();
    coefficient_buffer(const coefficient_buffer&) = delete;
    coefficient_buffer& operator=(const coefficient_buffer&) = delete;

    // Allocates the coefficients and sample rows of `g`; false when the memory cannot be had (or
    // the size passes what one global block can hold).
    bool allocate(const frame_geometry& g);
    // Bytes allocated (0 before allocate).
    uint64_t bytes() const { return bytes_; }

    // Block (bx, by) of component `c`.
    int16_t* block(const frame_geometry& g, int c, uint32_t bx, uint32_t by) const {
        const component_geometry& k = g.c[c];
        return coefficients_ + k.first + (size_t(by) * k.blocks_wide + bx) * 64;
    }
    // Sample row `row` (0 .. 8 Vi - 1) of component `c` in the current MCU row's sample rows.
    int16_t* plane_row(const frame_geometry& g, int c, int row) const {
        const component_geometry& k = g.c[c];
        return planes_ + k.plane + size_t(row) * k.blocks_wide * 8;
    }

  private:
    HGLOBAL memory_ = 0;
    int16_t* coefficients_ = nullptr;
    int16_t* planes_ = nullptr;
    uint64_t bytes_ = 0;
};

}  // namespace zj
