/*
 * Steps one shared state per call; from 1, the first result is 346.
 */
#include "interface/random_generator.h"

namespace zj {

uint32_t random_state = 1;

int next_random() {
    random_state = random_state * 22695477u + 1u;
    return int((random_state >> 16) & 0x7FFF);
}

}  // namespace zj
