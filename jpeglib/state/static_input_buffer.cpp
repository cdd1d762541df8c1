/*
 * Reserves one shared, zero-initialised byte array, aligned to 8 bytes.
 */
#include "state/static_input_buffer.h"

namespace zj {

alignas(8) uint8_t static_input_buffer[JPEG_STATIC_BUFFER_SIZE];

}  // namespace zj
