// jpeg_dll_expand: the entry that runs one expansion with the caller's buffers, and cleans up
// after it whatever its outcome.
#include "decode/table_memory.h"
#include "expansion/scan_loop.h"
#include "interface/initialisation.h"
#include "state/callbacks.h"
#include "state/library_state.h"
#include "state/messages.h"

extern "C" int16_t jpeg_dll_expand(jpeg_control* ctl) {
    if (!zj::init_guard()) return ctl->status = zj::fail(zj::message::memory_allocation);
    ctl->content = 0;
    if (ctl->status) return ctl->status;
    // A callback of the running expansion asking for another one: nothing happens, and the
    // running expansion's message, tables and meter stay as they are.
    if (zj::lib.busy) return 0;
    zj::message_clear();

    // The engine closes the files it opened and removes an output file it made if it failed.
    int16_t result = zj::run_scan_engine(ctl);

    zj::lib.keep_locked = false;
    zj::unlock_tables();
    zj::call_meter(100, 100);
    if (result == 0 && ctl->content == 0) ctl->content = CONTENT_IMAGE;
    return result;
}
