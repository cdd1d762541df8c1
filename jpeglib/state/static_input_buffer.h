// The library's static input buffer: 12,288 bytes that serve as the compressed-input buffer when
// no other can be had (the convenience entries fall back on it; JDLL_GETSTATICHUFBUF hands it
// out). The expansion engine accepts it only at its full size and never as a strip buffer.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

extern uint8_t static_input_buffer[JPEG_STATIC_BUFFER_SIZE];

}  // namespace zj
