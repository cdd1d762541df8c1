// The markers between the scans of a multi-scan frame (ISO/IEC 10918-1 B.2.1, B.6): the tables
// and restart interval a later scan may be given, and its scan header.
#pragma once

#include <cstdint>

#include "formats/jpeg_header.h"
#include "formats/source_reader.h"

namespace zj {

// From the reader's position (where the entropy-coded data of the last scan ended) reads the
// markers up to the next scan header or the end of the image. DHT tables become the ones in
// force (header.huffman_in_force), DQT tables (8 or 16 bits) replace header.tables.quant by
// Tq, DRI sets header.restart_interval; APPn, COM, DNL and bytes that are no marker are passed
// over. At an SOS its header replaces header.scan, the reader stands at its data and
// `*scan_found` is true; at an EOI or the source's end it is false. A damaged segment, or
// another frame header, gives the status with its message composed.
int16_t read_next_scan(source_reader& r, jpeg_header& header, bool* scan_found);

}  // namespace zj
