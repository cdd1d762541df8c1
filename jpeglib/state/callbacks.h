// The expansion engine's side of the callback protocol: the points where it calls the
// registered advisory, abort and meter procedures.
#pragma once

#include <cstdint>

namespace zj {

// Hands the message buffer (holding "Expanding") to the advisory procedure, if one is registered.
void call_advisory();

// Asks the abort procedure, if one is registered; a non-zero answer sets the meter-finished flag
// and returns true (the expansion then ends with status 10).
bool abort_requested();

// Reports progress to the meter procedure, if one is registered; its result is not used.
void call_meter(uint16_t done, uint16_t total);

}  // namespace zj
