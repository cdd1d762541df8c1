// Expanding a JPEG file through the library: into a BMP, TIFF or Targa file for the Expand
// commands, or into the viewer's own DIB (directly or row by row) for display.
#pragma once

#include <cstdint>

#include "image_file.h"
#include "platform/types.h"

namespace qzk {

// Expands the JPEG file `source` (src_type SourceFile) into `destination`: a file name
// (DestFile), a jpeg_write_proc (DestFunction, with `*context` copied into user_area) or a
// locked DIB header (DestMemDib). Shows the meter for large images (else the wait cursor), and
// its own message on failure. A file destination is replaced only by a finished expansion.
// Names longer than the library takes are handed over through library_names. Returns 1 on
// success, 0 on failure; 0 at once, with no message, while another expansion runs.
int expand_file(HWND window, const char* source, int16_t source_type, void* destination,
                int16_t destination_type, const dib_descriptor* context);

}  // namespace qzk
