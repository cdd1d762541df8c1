// The callback entries: the registration of the progress, abort and advisory procedures, and
// the SHELL_METERPROC relay that scales a per-pass figure into an overall one.
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "state/library_state.h"

using zj::lib;

extern "C" int16_t jdll_RegisterMeterProc(jpeg_meter_proc proc, uint32_t user_data) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        lib.meter_finished = 0;  // before the initialisation guard: a new meter starts unfinished
        if (!zj::init_guard()) return 0;
        lib.meter = proc;
        lib.relay_meter = proc;
        lib.meter_data = proc ? user_data : 0;
        return proc ? 1 : 0;
    });
}

extern "C" int16_t jdll_RegisterAbortProc(jpeg_abort_proc proc, uint32_t user_data) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        if (!zj::init_guard()) return 0;
        lib.abort_proc = proc;
        lib.abort_data = proc ? user_data : 0;
        return proc ? 1 : 0;
    });
}

extern "C" int16_t jdll_RegisterMeterAdvisory(jpeg_advisory_proc proc) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        if (!zj::init_guard()) return 0;
        lib.advisory = proc;
        return proc ? 1 : 0;
    });
}

// Forwards (pass number x 100 + done x 100 / total - 100, pass count x 100) to the registered
// meter procedure, in the 16-bit unsigned arithmetic of the meter protocol; a figure at or beyond
// the full scale, or any figure after an abort, is reported as the full scale.
extern "C" int16_t SHELL_METERPROC(uint16_t done, uint16_t total, uint32_t user_data) {
    return zj::guarded(int16_t(0), [&]() -> int16_t {
        if (!lib.relay_meter) return 0;
        uint32_t d = done > total ? total : done;
        // A total of 0 has nothing left to do: the pass counts as complete.
        uint32_t percent = total ? d * 100 / total : 100;
        uint16_t full = static_cast<uint16_t>(lib.pass_count * 100u);
        uint16_t scaled = static_cast<uint16_t>(lib.pass_number * 100u + percent - 100u);
        if (scaled >= full || lib.meter_finished) scaled = full;
        return lib.relay_meter(scaled, full, user_data);
    });
}

extern "C" void jdll_SetMeterPasses(uint16_t pass_number, uint16_t pass_count) {
    zj::guarded(0, [&] {
        lib.pass_number = pass_number;
        lib.pass_count = pass_count;
        return 0;
    });
}
