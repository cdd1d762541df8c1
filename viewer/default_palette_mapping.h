// Mapping 24-bit DIBs to the library's default palette of 238 colours, for displays of 8 bits
// per pixel or fewer.
#pragma once

#include "platform/types.h"

namespace qzk {

// Converts the locked 24-bit viewer DIB in place into 8-bit indices of the default palette
// (biBitCount 8, biClrUsed 256, biClrImportant 238, biSizeImage the new size). While the start-up
// image is shown it also copies the default palette block's colours into the colour table. The
// caller shrinks the block to header + 1024 + biSizeImage.
void map_to_default_palette(BITMAPINFOHEADER* header);

}  // namespace qzk
