// The once-only initialisation guard run at the top of every guarded entry, and the library's
// start-up and exit entries.
#include "interface/initialisation.h"

#include "decode/table_memory.h"
#include "expansion/header_tables.h"
#include "interface/entry_guard.h"
#include "palette/palette_tables.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace zj {

namespace {

// Allocates and fills the table memory once; later calls succeed at once.
int build_tables() {
    if (lib.tables_built) return 1;
    if (!allocate_tables()) return 0;
    lock_tables();
    fill_decoder_tables();
    build_palette_tables();
    lib.tables_built = true;
    unlock_tables();
    return 1;
}

}  // namespace

int init_guard() {
    // A failed initialisation is retried at the next call, and every retry clears the
    // registered callbacks again.
    if (lib.init_result == 0) {
        lib.init_complete = false;
        lib.init_result = build_tables();
        lib.version = GetVersion();
        lib.meter = nullptr;
        lib.meter_data = 0;
        lib.relay_meter = nullptr;
        lib.abort_proc = nullptr;
        lib.abort_data = 0;
        lib.advisory = nullptr;
        install_default_tables();
    }
    if (lib.init_result != 0) {
        lib.init_complete = true;
        // A query made from a callback of a running expansion leaves that expansion's lock.
        if (!lib.busy) unlock_tables();
    }
    return lib.init_result;
}

}  // namespace zj

extern "C" int LIBMAIN(HINSTANCE instance, WORD, WORD heap_size, LPSTR) {
    return zj::guarded(0, [&] {
        zj::lib.instance = instance;
        if (heap_size != 0) UnlockSegment(UINT(-1));
        return 1;
    });
}

extern "C" int WEP(int) {
    return zj::guarded(0, [] { return 1; });
}
