// Resynchronisation at restart markers (ISO/IEC 10918-1 F.2.2.4 and B.2.1 fill bytes) and the
// scan loop's restart count.
#pragma once

#include <cstdint>

#include "bit_reader.h"

namespace zj {

// Run before the first MCU of every restart interval (before every MCU when the stream defines
// no interval). When an RSTn marker follows the data read so far (after the padding bits of the
// current byte, a padding byte 0xFF, and fill bytes 0xFF), skips it, restarts the reader at
// the byte after it, sets the three DC predictors to 0 and returns n + 1 (1..8). Otherwise it
// changes nothing and returns 0.
int restart_check(bit_reader& r, int16_t dc_predictor[3]);

// Advances the restart count (1, 2, ..., interval, then 1 again; always 1 without an interval)
// and tells whether the restart check is due before this MCU.
inline bool advance_restart_count(uint16_t& count, uint16_t interval) {
    count = uint16_t(count + 1);
    if (count > interval) count = 1;
    return count == 1;
}

}  // namespace zj
