// The JPEG header parser: the library's only reader of JPEG headers (streams, JPEG DIBs and
// compact files).
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

// Reads the markers of the source named by ctl->src_type / ctl->src up to the first SOS, loads
// the quantisation and Huffman tables and fills `info`. Returns, for a file source, a read
// handle positioned at the first entropy-coded byte; 0 for a source function or memory DIB;
// HFILE_ERROR on failure (message composed, lib.status set). `limit` bounds the refills
// (66560 for the query, 0 for the expand driver and the file query).
HFILE parse_jpeg_header(const char* path, file_info* info, jpeg_control* ctl, int32_t limit);

// True when the first 16 bytes form an acceptable compact header; fills `info`.
bool read_compact_header(const uint8_t* bytes, file_info* info);

}  // namespace zj
