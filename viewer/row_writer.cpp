// row_writer: the DestFunction of the F switch. The library hands over 8 rows at a time, from
// the top of the image: one block of consecutive rows, or, when the strip buffer is split into
// 8 blocks, a table of 8 row pointers. They are stored from the DIB's first pixel byte upwards.
// The library lays out a function's rows by the control block's file type, which it has set to
// the JPEG file's own (74) by then: its rows are width x bytes per pixel apart, not padded as
// the DIB's are, so each row is copied by itself and the DIB's padding bytes set to 0.
#include <cstring>

#include "image_file.h"
#include "viewer_dib.h"

namespace qzk {
namespace {

// The library splits a strip buffer larger than this into 8 blocks, one row each.
constexpr uint32_t kLargestSingleStrip = JPEG_LARGEST_SINGLE_STRIP;
constexpr uint32_t kRowsPerCall = 8;

// The bytes between the library's rows: padded for BMP file types, else the pixels alone.
uint32_t library_row_length(const jpeg_control& ctl) {
    const uint32_t row = uint32_t(ctl.width) * uint32_t(ctl.bytes_per_pixel);
    if (ctl.file_type == FILE_BMP_8 || ctl.file_type == FILE_BMP_24) return (row + 3) / 4 * 4;
    return row;
}

}  // namespace

void row_writer(void* rows, jpeg_control* ctl) {
    dib_descriptor d;
    std::memcpy(&d, ctl->user_area, sizeof d);
    if (!d.header || !rows) return;
    if (d.call_count == 0) d.rows_done = 0;
    ++d.call_count;
    const uint32_t height = uint32_t(d.header->biHeight);
    // The library delivers whole groups of 8 rows; those below the image are not stored, nor
    // anything beyond the pixel area.
    const uint32_t room_rows = d.row_size ? d.header->biSizeImage / d.row_size : 0;
    const uint32_t last = height < room_rows ? height : room_rows;
    uint32_t count = 0;
    if (d.rows_done < last) {
        count = last - d.rows_done;
        if (count > kRowsPerCall) count = kRowsPerCall;
    }
    const bool table = ctl->strip_buf_size > kLargestSingleStrip;
    const uint32_t stride = library_row_length(*ctl);
    const uint32_t pixels = stride < d.row_size ? stride : d.row_size;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = table ? static_cast<uint8_t* const*>(rows)[i]
                                   : static_cast<const uint8_t*>(rows) + size_t(i) * stride;
        std::memcpy(d.next_row, row, pixels);
        std::memset(d.next_row + pixels, 0, d.row_size - pixels);
        d.next_row += d.row_size;
    }
    d.rows_done = static_cast<uint16_t>(d.rows_done + count);
    std::memcpy(ctl->user_area, &d, sizeof d);
}

}  // namespace qzk
