// The once-only initialisation that every guarded entry runs first.
#pragma once

namespace zj {

// Builds the table memory once and, while that has not succeeded, retries it and resets the
// registered callbacks and the decoder's default tables; returns the initialisation result (0
// when the table memory could not be had). Leaves the tables of a running expansion locked.
int init_guard();

}  // namespace zj
