// Image file output: the output file's owner, the file header writers for BMP, TIFF, Targa and
// described raw files, and the memory-DIB header.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace zj {

// A file the library writes, written whole: a new file beside the destination (through a
// symbolic link, beside the file it points to) that becomes the destination in one step only
// when whoever began it keeps it (an expansion that succeeded, a DIB written whole). Until then,
// and for ever if it fails, is aborted or the process is killed, a file that existed under the
// destination's name stays as it was. A destination that exists and is no regular file (a
// device, a FIFO) or is read-only is refused before anything is written.
struct output_file {
    output_file() = default;
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    ~output_file();  // finish_output(*this, false)

    HFILE handle = HFILE_ERROR;  // read-write: the new file
    std::string name;  // the destination it becomes (for a described raw destination, the data
                       // file)
};

// Begins the new file that is to become the file `name`, open for reading and writing, in
// `out`; false when it cannot be made (nothing is then made).
bool begin_output_file(const char* name, output_file* out);

// Keeps the file (it replaces the destination whole) or abandons it (it is removed); closes it
// either way. False when a file to keep could not be put in place (the destination is then as
// it was); true when no file was begun.
bool finish_output(output_file& out, bool keep);

// True when the names `a` and `b` lead to one file (through links, and hard links alike); false
// when either is null or does not exist.
bool is_same_file(const char* a, const char* b);

// Begins the output file named in the 80-byte buffer `name` (the extension chooses the format;
// for a described raw destination the name becomes the data file's) in `out`, writes its header
// and sets info->pixel_type, file_type, data_offset (and row_order for BMP); `bottom_up` asks
// for a Targa file stored from the bottom up. `source` is the file the expansion reads, or
// null: a destination (or data file) that is that file is refused before anything is written.
// Returns 0 with the handle positioned after the header, or the status with the message
// composed (a file whose header could not be written is left in `out`, which abandons it).
int16_t create_output_file(char* name, file_info* info, bool bottom_up, const char* source,
                           output_file* out);

// Saves a packed DIB (information header, colour table, pixels) as the BMP file `name`, written
// whole; 0, or -1 when the DIB is unusable or the file cannot be written (an existing file of
// that name is then as it was).
int16_t write_dib_to_file(const BITMAPINFOHEADER* dib, const char* name);

// Fills a caller's bitmap information header for a memory-DIB destination; returns the size of
// the header and colour table, or 0 when the header cannot take the image.
uint32_t prepare_dib_header(jpeg_control* ctl, BITMAPINFOHEADER* header);

}  // namespace zj
