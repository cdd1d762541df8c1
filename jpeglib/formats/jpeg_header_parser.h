// The JPEG header parser: the library's only reader of JPEG headers (streams, JPEG DIBs and
// compact files).
#pragma once

#include <cstdint>

#include "formats/jpeg_header.h"
#include "formats/source_reader.h"
#include "zivojpeg.h"

namespace zj {

// The query's bound on the search for markers outside a chain of segments; the expansion and
// the file query pass 0.
constexpr int32_t query_read_limit = 1024 + 65536;

// Opens the source that ctl->src_type and ctl->src name (`name` in messages) in `reader`, reads
// its markers up to the first SOS and fills `header` and `info`; the quality factors of a stream
// that relies on tables loaded before come from `tables_in_force` (the decoder's, by Tq). On
// success (0) the reader stands at the first entropy-coded byte. On failure returns the status,
// with the message composed. Writes the control block's image_kind, sampling and colour_kind
// (and for a compact file y_quality and c_quality), and fills the jfif_info that ctl->info
// points to. The decoder's tables are not touched.
int16_t parse_jpeg_header(source_reader& reader, jpeg_control* ctl, const char* name, int32_t limit,
                          const int16_t (*tables_in_force)[64], jpeg_header* header,
                          file_info* info);

// True when the first 16 bytes form an acceptable compact header; fills `info`.
bool read_compact_header(const uint8_t* bytes, file_info* info);

}  // namespace zj
