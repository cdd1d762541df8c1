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
// (pixel area not yet allocated), or 0 when the header cannot be read, is refused (sizes that
// cannot be, negative heights, compression, bit counts the type does not have) or the type is
// not one the viewer reads. biSizeImage is the pixel bytes the file holds; a colour count above
// 256 is cut to 256. Sets viewer.pixel_data_offset.
HGLOBAL read_image_header(HFILE file, const file_info& info);
// The bytes to allocate for the pixels of a header made by read_image_header (rows padded to 4
// bytes; 3 bytes per pixel above 8 bits, 16-bit Targa being widened; else 1), in `*size`. False
// when they cannot be held in one global block, or when the file (other than JPEG) holds fewer
// pixel bytes after viewer.pixel_data_offset than the header needs: loading then says "Could
// not load input file!" without allocating anything.
bool pixel_area_size(const BITMAPINFOHEADER& header, const file_info& info, uint32_t* size);
// Reads or expands the pixels into the locked DIB `header` (biSizeImage set to the padded size
// allocated) and returns the number of pixel bytes obtained, 0 on failure. A JPEG file is
// expanded by name from viewer.displayed_file; `*file` is closed first and set to HFILE_ERROR.
uint32_t read_image_pixels(HWND window, HFILE* file, BITMAPINFOHEADER* header,
                           const file_info& info, uint32_t file_image_size);
// The row destination of the F switch: stores the library's rows (8 at a time, contiguous or
// through a table of 8 row pointers) at the descriptor's next row, top row first.
void row_writer(void* rows, jpeg_control* ctl);

}  // namespace qzk
