// row_writer: the DestFunction of the F switch. The library hands over 8 rows at a time, from
// the top of the image: one block of consecutive rows, or, when the strip buffer is split into
// 8 blocks, a table of 8 row pointers. They are stored from the DIB's first pixel byte upwards.
#include <cstring>

#include "image_file.h"
#include "viewer_dib.h"

namespace qzk {
namespace {

// The library splits a strip buffer larger than this into 8 blocks, one row each.
constexpr uint32_t kLargestSingleStrip = 65530;
constexpr uint32_t kRowsPerCall = 8;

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
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* row = table ? static_cast<uint8_t* const*>(rows)[i]
                                   : static_cast<const uint8_t*>(rows) + size_t(i) * d.row_size;
        std::memcpy(d.next_row, row, d.row_size);
        d.next_row += d.row_size;
    }
    d.rows_done = static_cast<uint16_t>(d.rows_done + count);
    std::memcpy(ctl->user_area, &d, sizeof d);
}

}  // namespace qzk
