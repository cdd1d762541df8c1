// The sizes of an expansion's two working buffers, computed from the control block: the strip
// buffer (one strip of output rows) and the compressed-input buffer.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

constexpr uint32_t smallest_input_buffer = 2048;
constexpr uint32_t largest_input_buffer = JPEG_STATIC_BUFFER_SIZE;  // 12288

// Bytes for one strip of output rows (8 rows, 16 for SAMPLING_LR2) of the image the record
// describes, in the pixel format it names. A rule the record violates (no width, a bytes-per-pixel
// count that does not fit the pixel format, an MCU row of RAW_BLOCKS of 65531 bytes or more) sets
// ctl->status to 8 and gives 0. Computed in 32 bits: widths up to 65535 do not wrap.
uint32_t strip_size(jpeg_control* ctl);

// Bytes of one MCU row of decoded component blocks (RAW_BLOCKS).
uint32_t mcu_row_size(const jpeg_control* ctl);

// The strip size limited to 2048 ... 12288.
uint32_t input_buffer_size(uint32_t strip);

// The sizes for a DIB destination: strip_buf_size and in_buf_size (the latter no larger than a
// positive source length). Returns ctl->status.
int16_t compute_buffer_sizes(jpeg_control* ctl, uint32_t source_length);

}  // namespace zj
