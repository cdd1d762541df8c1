// The JPEG header writer: completes the built-in header templates for one compact JPEG file and
// writes the matching tables-only file (SOI, COM, DQT, DHT, EOI).
#pragma once

#include "zivojpeg.h"

namespace zj {

// Fills the templates and the prefix for the image described by `info` (width, height,
// components, sampling, restart_interval, y_quality and c_quality), then writes the tables-only
// file named `path`. Sets info->data_offset to the bytes written and returns a read-write handle
// of the file (which the caller closes), or HFILE_ERROR with the message composed; the templates
// are completed in both cases.
HFILE write_jpeg_header(const char* path, file_info* info);

}  // namespace zj
