// The Exif orientation of photographs from cameras and phones: how the stored picture must be
// turned or mirrored to stand upright.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qzk {

// Orientation values of the Exif tag 0x0112: where the stored picture's first row and column go.
constexpr int kOrientationNormal = 1;
constexpr int kOrientationMirrorHorizontal = 2;
constexpr int kOrientationRotate180 = 3;
constexpr int kOrientationMirrorVertical = 4;
constexpr int kOrientationTranspose = 5;   // mirrored left-right, then turned a quarter left
constexpr int kOrientationRotate90 = 6;    // turn a quarter right (clockwise) to stand upright
constexpr int kOrientationTransverse = 7;  // mirrored left-right, then turned a quarter right
constexpr int kOrientationRotate270 = 8;   // turn a quarter left to stand upright

// The orientation recorded in the Exif segment (APP1 "Exif") among the segments before the first
// scan of a JPEG stream; kOrientationNormal when there is none or it is damaged or out of range.
int exif_orientation(const uint8_t* stream, size_t size);
// The same, read from the start of a JPEG file (at most the segments before its first scan).
int exif_orientation_of_file(const char* path);

}  // namespace qzk
