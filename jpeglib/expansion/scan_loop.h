// The scan loop: the expansion engine behind jpeg_dll_expand. It checks the request, reads the
// JPEG header through the source reader, installs the stream's tables, sets up the destination
// and decodes the single baseline scan strip by strip (one row of MCUs, 8 rows high or 16 for
// sampling code 19), delivering each strip.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

// Runs one expansion of the request in `ctl` and returns its status (also left in ctl->status).
// The source file it opens is closed, and the output file it writes closed and, when the
// expansion succeeded, put in place of the destination (else removed, the destination left as it
// was), before it returns; the tables are unlocked however it ends. The caller has run the
// initialisation guard and refuses a call made from a callback of a running expansion.
int16_t run_scan_engine(jpeg_control* ctl);

}  // namespace zj
