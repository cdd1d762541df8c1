// Strip output: the destination of an expansion (an image file, a DIB in memory or the caller's
// write function), the layout of a strip's rows in the strip buffer, and the delivery of each
// decoded strip.
#pragma once

#include <cstdint>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace zj {

struct output_file;

struct strip_destination {
    int16_t kind = 0;                 // DestFile, DestFunction or DestMemDib
    HFILE file = HFILE_ERROR;         // DestFile: the output file's handle (its owner closes it)
    uint32_t data_offset = 0;         // DestFile: file offset of the first pixel row
    uint8_t* dib_pixels = nullptr;    // DestMemDib: first byte of the pixel rows
    jpeg_write_proc write = nullptr;  // DestFunction
    uint8_t output_format = 0;        // pixel format code produced (low byte of pixel_format)
    bool bottom_up = false;           // rows stored from the bottom of the image up
    char name[80] = {};               // the file made, "DestFunction" or "DestMemDib"
};

struct strip_layout {
    uint32_t row_length = 0;       // bytes of pixels per row
    uint32_t padding = 0;          // zero bytes after the pixels of a row
    uint32_t padded_length = 0;    // distance from one row to the next
    int strip_height = 8;          // 8, or 16 for sampling code 19
    uint32_t height = 0;           // image rows (rounded up to 8 for DestFunction)
    uint32_t strips = 0;           // ceil(height / strip_height)
    int missing_rows = 0;          // rows of the last strip beyond height
    bool split = false;            // strip_buf is the caller's table of 8 block pointers
    bool in_place = false;         // the rows are the memory DIB's own (aim_strip_rows)
    uint8_t* row[16] = {};         // where the rows of the current strip are written
    uint8_t* buffer_row[16] = {};  // the rows of a strip in the strip buffer
    void* upper_rows[8] = {};      // split: the library's table of the pointers to rows 8 to 15
};

// Begins the output file in `output` (a destination that is the source file is refused), checks
// and fills the memory DIB's header, or takes the write function; sets the record's file_type and
// pixel_format to what will be produced. `info` is the parsed image (width, height,
// components); its components become bytes_per_pixel so that a 16-bit request makes a 16-bit
// Targa file. Returns the status (message composed on failure).
int16_t set_up_destination(jpeg_control* ctl, file_info* info, strip_destination* dest,
                           output_file* output);

// Lays out the rows for the destination's output; `raw_row_size` is the size of one MCU row of
// blocks for RAW_BLOCKS. False when the strip buffer cannot hold a strip laid out this way.
bool lay_out_strips(const jpeg_control* ctl, const strip_destination& dest, int sampling,
                    uint32_t raw_row_size, strip_layout* layout);

// Points the rows of strip `k` where the decoder is to write them: for a colour memory DIB the
// DIB's own rows, so that delivery has nothing to copy, and the strip buffer's rows for those
// beyond the image's last row; for every other destination (a grey memory DIB too) the strip
// buffer's.
void aim_strip_rows(const strip_destination& dest, strip_layout* layout, uint32_t k);

// Sets the padding bytes at the end of every row of a strip to 0.
void clear_row_padding(const strip_layout& layout);

// Delivers rows 0 .. rows-1 of strip `k` (image rows k x strip height onwards); returns the
// status that ends the expansion, 0 to go on.
int16_t deliver_strip(jpeg_control* ctl, const strip_destination& dest, const strip_layout& layout,
                      uint32_t k, int rows);

}  // namespace zj
