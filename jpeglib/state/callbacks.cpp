// The expansion's calls of the registered progress, abort and advisory procedures.
#include "state/callbacks.h"

#include "state/library_state.h"

namespace zj {

void call_advisory() {
    if (lib.advisory) lib.advisory(message_text());
}

bool abort_requested() {
    if (!lib.abort_proc) return false;
    if (lib.abort_proc(lib.abort_data) == 0) return false;
    lib.meter_finished = 1;  // SHELL_METERPROC reports the pass as complete from now on
    return true;
}

void call_meter(uint16_t done, uint16_t total) {
    if (lib.meter) lib.meter(done, total, lib.meter_data);
}

void call_meter_pass(int pass, int passes, uint64_t done, uint64_t total) {
    uint64_t percent = total == 0 || done >= total ? 100 : done * 100 / total;
    call_meter(uint16_t((pass - 1) * 100 + percent), uint16_t(passes * 100));
}

}  // namespace zj
