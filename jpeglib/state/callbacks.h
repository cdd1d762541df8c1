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

// Progress of one pass of an expansion made in `passes` passes (numbered from 1), as
// SHELL_METERPROC scales a pass's figure: (pass - 1) x 100 + done x 100 / total of passes x 100.
void call_meter_pass(int pass, int passes, uint64_t done, uint64_t total);

}  // namespace zj
