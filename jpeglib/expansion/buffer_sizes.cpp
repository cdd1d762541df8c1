/*
 * Derives the strip and input buffer sizes from the control block. The input size is the strip
 * size clamped, then cut to a shorter known source. Failures are recorded in the status field and
 * give a strip size of 0, which still clamps to the smallest input buffer.
 */
#include "expansion/buffer_sizes.h"

namespace zj {

uint32_t mcu_row_size(const jpeg_control* ctl) {
    uint32_t mcu_width, bytes_per_mcu;
    switch (ctl->sampling) {
        case SAMPLING_HR:
            // Each 8x8 block takes 128 bytes, so 384 is one luminance and two chrominance blocks.
            mcu_width = 8, bytes_per_mcu = 384;
            break;
        case SAMPLING_LR1:
            mcu_width = 32, bytes_per_mcu = 768;
            break;
        case SAMPLING_LR2:
            mcu_width = 16, bytes_per_mcu = 768;
            break;
        default:
            mcu_width = 16, bytes_per_mcu = 512;
            break;
    }
    // A partial MCU counts whole: width 17 with 16-pixel MCUs gives 2.
    return bytes_per_mcu * ((uint32_t(ctl->width) + mcu_width - 1) / mcu_width);
}

uint32_t strip_size(jpeg_control* ctl) {
    if (ctl->width == 0) {
        ctl->status = JPEG_UNSUPPORTED;
        return 0;
    }
    int b = ctl->bytes_per_pixel;
    bool fits;
    switch (ctl->pixel_format & 0xFF) {
        case MONO_8:
        case MONO_8_NEG:
            if (b == 0) b = 1;
            fits = b == 1;
            break;
        case RGB_565:
        case RGB_555:
            if (b == 0) b = 2;
            fits = b == 2;
            break;
        case RGB_888:
        case BGR_888:
            if (b == 0) b = 3;
            fits = b == 3;
            break;
        case RAW_BLOCKS: {
            // Returns early: bytes per pixel and row padding play no part here.
            uint32_t size = mcu_row_size(ctl);
            if (size < JPEG_SPLIT_STRIP_SIZE) return size;
            ctl->status = JPEG_UNSUPPORTED;
            return 0;
        }
        default:
            // No default depth exists here, so a count of 0 is refused.
            fits = b >= 1 && b <= 3;
            break;
    }
    if (!fits) {
        ctl->status = JPEG_UNSUPPORTED;
        return 0;
    }
    uint32_t row = uint32_t(ctl->width) * uint32_t(b);
    // Rounds up to four bytes: 5 pixels of 3 bytes make 15, padded to 16.
    uint32_t padded = (row + 3) / 4 * 4;
    bool dib_rows = ctl->file_type == FILE_BMP_8 || ctl->file_type == FILE_BMP_24 ||
                    ctl->src_type == SourceMemDib || ctl->dst_type == DestMemDib;
    uint32_t size = (dib_rows ? padded : row) * (ctl->sampling == SAMPLING_LR2 ? 16 : 8);
    if (size == 0) ctl->status = JPEG_UNSUPPORTED;
    return size;
}

uint32_t input_buffer_size(uint32_t strip) {
    if (strip < smallest_input_buffer) return smallest_input_buffer;
    if (strip > largest_input_buffer - 1) return largest_input_buffer;
    return strip;
}

int16_t compute_buffer_sizes(jpeg_control* ctl, uint32_t source_length) {
    int16_t dst_type = ctl->dst_type;
    // Set only for the call, so that strip_size pads the rows; the caller's value is restored
    // below, on failure too.
    ctl->dst_type = DestMemDib;
    ctl->strip_buf_size = strip_size(ctl);
    ctl->in_buf_size = input_buffer_size(ctl->strip_buf_size);
    ctl->dst_type = dst_type;
    // A length of 0 leaves the size alone; a short source can take it below the minimum.
    if (source_length > 0 && source_length < ctl->in_buf_size) ctl->in_buf_size = source_length;
    return ctl->status;
}

}  // namespace zj
