// Reading image files into the viewer's DIB: the header and colour table of BMP (core and info
// headers), Targa, TIFF and JPEG files, and their pixels (BMP, Targa and TIFF read by the viewer,
// widened, padded and flipped into bottom-up rows; JPEG expanded by the library).
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace qzk {

// Handed to row_writer in the control block's user_area: where the library's rows go.
struct dib_descriptor {
    BITMAPINFOHEADER* header = nullptr;  // the locked DIB
    uint8_t* next_row = nullptr;         // where the next row is stored
    uint16_t call_count = 0;             // row_writer calls so far
    uint16_t rows_done = 0;              // rows stored so far
    uint32_t row_size = 0;               // bytes per DIB row
};
static_assert(sizeof(dib_descriptor) <= sizeof(jpeg_control::user_area),
              "the descriptor travels in the control block's user area");

// A new DIB block holding the header and colour table of the open file described by `info`
// (pixel area not yet allocated), or 0 when the header cannot be read or the type is not one
// the viewer reads. Sets viewer.pixel_data_offset.
HGLOBAL read_image_header(HFILE file, const file_info& info);
// Reads or expands the pixels into the locked DIB `header` (allocated for its padded size) and
// returns the number of pixel bytes obtained, 0 on failure. For a JPEG file it closes `*file`
// (the library opens the file by name) and sets it to HFILE_ERROR.
uint32_t read_image_pixels(HWND window, HFILE* file, BITMAPINFOHEADER* header,
                           const file_info& info, uint32_t file_image_size);
// The row destination of the F switch: stores the library's rows (8 at a time, contiguous or
// through a table of 8 row pointers) at the descriptor's next row, top row first.
void row_writer(void* rows, jpeg_control* ctl);

}  // namespace qzk
