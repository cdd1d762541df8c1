// The library's pseudo-random generator for the test entries: a 32-bit linear congruential state,
// 1 when the library is loaded and never reseeded.
#pragma once

#include <cstdint>

namespace zj {

extern uint32_t random_state;

// Advances the state (state * 22695477 + 1, modulo 2^32) and returns bits 16-30 of it.
int next_random();

}  // namespace zj
