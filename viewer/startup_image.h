// The built-in start-up picture, drawn once, centred on black, when the viewer starts without a
// file to display.
#pragma once

#include "platform/types.h"

namespace qzk {

// Expands the resource "zjdib" (type "JPEGDIB") and draws it centred on the start client size;
// returns viewer.startup_image_shown.
int show_startup_image(HWND window);

}  // namespace qzk
