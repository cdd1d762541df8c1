// File identification: what kind of image file a name refers to, and its header.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

constexpr int name_capacity = 80;  // name buffers hold 79 characters and a terminator

// Identifies the file in the caller's 80-byte name buffer (for a raw image description the name
// is replaced by the data file's name) and fills `info`. Returns 0 with `*file` a read handle
// positioned at info->data_offset, or the status with the message composed and `*file`
// HFILE_ERROR; `info` still says what was recognised (file_type 74 for a JPEG file).
int16_t identify_file(char* name, file_info* info, HFILE* file);

// True when the bitmap information header is usable; fills `info` with offsets relative to the
// start of the header.
bool read_dib_header(const BITMAPINFOHEADER* header, file_info* info);

// The TIFF branch of identification; `buffer` is the identification buffer (2048 bytes) whose
// first bytes hold the file's start.
bool read_tiff_header(const char* name, file_info* info, uint8_t* buffer);

}  // namespace zj
