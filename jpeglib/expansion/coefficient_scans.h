// The scan pass of the extended decoder: every scan of the frame, in the order they come and in
// any number, decoded into the coefficient buffer (ISO/IEC 10918-1 F.2 for sequential scans,
// G.1.2 for progressive ones), with their restart intervals, the tables and restart intervals
// given between them, and the abort and meter calls of the first pass.
#pragma once

#include <cstdint>

#include "decode/coefficient_buffer.h"
#include "expansion/extended_expansion.h"

namespace zj {

// Decodes the scans from the first (its header in request.header.scan, the reader at its data)
// to the end of the image. Returns the status: 0, or 3 (the data ended inside a scan), 5 (a
// damaged scan header or segment, data past a full buffer, more than 500 scans), 10 (aborted),
// a read's failure.
int16_t decode_scans(extended_request& request, extended_frame& frame,
                     const coefficient_buffer& buffer);

}  // namespace zj
