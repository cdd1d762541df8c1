// The restart check.
#include "restart_check.h"

namespace zj {

int restart_check(bit_reader& r, int16_t dc_predictor[3]) {
    auto at = [&r](size_t i) -> uint8_t { return i < r.size ? r.data[i] : 0; };
    size_t p = reader_position(r).offset;

    if (at(p) != 0xFF) {
        // The rest of the current byte is padding when a marker follows it.
        if (at(p + 1) != 0xFF || at(p + 2) == 0x00) return 0;
        p += 1;
    } else if (at(p + 1) == 0x00) {
        // 0xFF 0x00 is data, unless it is a padding byte of all ones right before a marker.
        if (at(p + 2) != 0xFF || at(p + 3) == 0x00) return 0;
        p += 2;
    }
    while (at(p) == 0xFF && at(p + 1) == 0xFF) ++p;  // fill bytes
    uint8_t marker = at(p + 1);
    if (at(p) != 0xFF || (marker & 0xF8) != 0xD0) return 0;  // not RST0..RST7: leave all as is

    dc_predictor[0] = dc_predictor[1] = dc_predictor[2] = 0;
    reader_start(r, r.data, r.size, p + 2, 7);
    return (marker & 0x0F) + 1;
}

}  // namespace zj
