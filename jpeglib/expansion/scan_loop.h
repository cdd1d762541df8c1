// The scan loop: the expansion engine behind jpeg_dll_expand. It checks the request, parses the
// JPEG header again, sets up the destination and decodes the single baseline scan strip by
// strip (one row of MCUs, 8 rows high or 16 for sampling code 19), delivering each strip.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

// Files the engine opened and left open for the caller to close (0 when none).
struct expand_files {
    HFILE source = 0;
    HFILE destination = 0;
    bool output_created = false;  // the destination file was created by this expansion
    char output_name[80] = {};    // its name (for a described raw file, the data file's)
};

// Runs one expansion; returns the status (also left in ctl->status). A call made while an
// expansion is running (from one of its callbacks) returns 0 and does nothing.
int16_t run_scan_engine(jpeg_control* ctl, expand_files* files);

}  // namespace zj
