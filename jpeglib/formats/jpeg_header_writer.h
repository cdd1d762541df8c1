// The JPEG header writer: completes the built-in header templates for one compact JPEG file and
// writes the matching tables-only file (SOI, COM, DQT, DHT, EOI).
#pragma once

#include "zivojpeg.h"

namespace zj {

// Fills the templates and the prefix for the image described by `info` (width, height,
// components, sampling, restart_interval, y_quality and c_quality), then writes the tables-only
// file named `path` beside the compact file `source`. The file is written whole, and not again
// when it already holds these tables; it is never written through a symbolic link (which may
// lead anywhere: a query is no request to write there), nor over the source itself. Returns 0
// with info->data_offset set to the tables file's size, or the status with the message composed
// when the file was left unwritten; the templates are completed in both cases.
int16_t write_jpeg_header(const char* path, const char* source, file_info* info);

}  // namespace zj
