// Loading the displayed file into the image state that painting uses, and releasing it.
#pragma once

#include "platform/types.h"

namespace qzk {

// Loads the file named by viewer.displayed_file: DIB, palette, device bitmap and memory DC, then
// sizes the window to it. 1 on success; 0 on failure, after its own message, with the picture on
// show left as it was.
int load_image(HWND window);
// Deletes the image palette, bitmap, DIB and memory DC, and clears the image flags.
void release_image();
// Makes the device bitmap of the displayed image again from its DIB, through the palette
// realised in `dc` now; false (the old bitmap kept) when it cannot.
bool remake_image_bitmap(HDC dc);

}  // namespace qzk
