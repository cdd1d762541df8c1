// Image file output: the file header writers for BMP, TIFF, Targa and described raw files, and
// the memory-DIB header.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

// Creates the output file named in the 80-byte buffer `name`, writes its header and sets
// info->pixel_type, file_type, data_offset (and row_order for BMP). Returns a read-write handle
// positioned after the header, or HFILE_ERROR; ctl->status receives 0 or the failure status.
HFILE create_output_file(char* name, file_info* info, jpeg_control* ctl);

// Fills a caller's bitmap information header for a memory-DIB destination; returns the size of
// the header and colour table, or 0 when the header cannot take the image.
uint32_t prepare_dib_header(jpeg_control* ctl, BITMAPINFOHEADER* header);

}  // namespace zj
