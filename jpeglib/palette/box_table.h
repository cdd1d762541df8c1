// The default palette's box table: 238 boxes that partition the YCbCr colour space, each box's
// centre being one palette colour. Boxes 0-118 are stored; box 237 - i is the mirror image of
// box i through the middle of the colour space and is regenerated at every table build.
#pragma once

#include <cstdint>

namespace zj {

// One box in 6-bit units (one unit is 4 steps of the 8-bit scale): Y 0..63, Cb and Cr -32..31.
// A range covers start .. start + length - 1.
struct palette_box {
    int16_t y_start, y_length, y_centre;
    int16_t cb_start, cb_length, cb_centre;
    int16_t cr_start, cr_length, cr_centre;
};

constexpr int palette_box_count = 238;
constexpr int stored_box_count = 119;
constexpr int palette_slice_count = 14;

extern const palette_box stored_boxes[stored_box_count];

// The whole table, boxes 0-118 copied from the stored half and 119-237 mirrored from it.
extern palette_box palette_boxes[palette_box_count];
void regenerate_palette_boxes();

}  // namespace zj
