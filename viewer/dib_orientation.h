// Turning and mirroring a loaded picture so that it stands upright (its Exif orientation).
#pragma once

#include "platform/types.h"

namespace qzk {

// Applies an Exif orientation (2..8) to the unlocked viewer DIB of 8 or 24 bits per pixel and
// returns its handle: the same block for mirrors and the half turn, a new block (the old one
// freed) for the quarter turns, which exchange width and height. Orientation 1 and other values
// leave it as it is. 0 when the new block cannot be had (the old one is then kept unchanged).
HGLOBAL orient_dib(HGLOBAL dib, int orientation);

}  // namespace qzk
