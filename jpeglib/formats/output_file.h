// Image file output: the output file's owner, the file header writers for BMP, TIFF, Targa and
// described raw files, and the memory-DIB header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace zj {

// A file the library makes, from its creation on: it is closed once, and removed through the
// kernel unless whoever made it keeps it (an expansion that succeeded, a DIB written whole).
struct output_file {
    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();  // finish_output(*this, false)

    HFILE handle = HFILE_ERROR;  // read-write
    std::string name;            // the file made (for a described raw destination, the data file)
    bool created = false;
};

// Creates (truncating) the file named `name` and opens it for reading and writing into `out`;
// false when either fails (nothing is then left to remove).
bool create_empty_file(const char* name, output_file* out);

// Closes the file; removes it unless `keep`.
void finish_output(output_file& out, bool keep);

// Creates the output file named in the 80-byte buffer `name` (the extension chooses the format;
// for a described raw destination the name becomes the data file's) in `out`, writes its header
// and sets info->pixel_type, file_type, data_offset (and row_order for BMP); `bottom_up` asks
// for a Targa file stored from the bottom up. Returns 0 with the handle positioned after the
// header, or the status with the message composed (a file whose header could not be written is
// left in `out`, which removes it).
int16_t create_output_file(char* name, file_info* info, bool bottom_up, output_file* out);

// Fills a caller's bitmap information header for a memory-DIB destination; returns the size of
// the header and colour table, or 0 when the header cannot take the image.
uint32_t prepare_dib_header(jpeg_control* ctl, BITMAPINFOHEADER* header);

}  // namespace zj
