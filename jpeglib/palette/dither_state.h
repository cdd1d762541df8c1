// The colour mapper's dither state: one library-wide 32-bit value, advanced by one bit per
// mapped block and never reset while the library is loaded.
#pragma once

#include <cstdint>

namespace zj {

constexpr uint32_t initial_dither_state = 0x73BA0000;
extern uint32_t dither_state;

// The block's dither value (bits 15-12 of the state as a signed 4-bit number, -8..7); rotates
// the state right by one bit.
int next_dither_value();

}  // namespace zj
