/*
 * Rotation loses no bits, so the dither values repeat every 32 calls, starting 0, 0, -8.
 */
#include "palette/dither_state.h"

namespace zj {

uint32_t dither_state = initial_dither_state;

int next_dither_value() {
    int nibble = int((dither_state >> 12) & 0xF);
    int d = nibble >= 8 ? nibble - 16 : nibble;
    dither_state = (dither_state >> 1) | (dither_state << 31);
    return d;
}

}  // namespace zj
