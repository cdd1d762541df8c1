// jpeg_dll_expand: the entry that runs one expansion with the caller's buffers, and cleans up
// after it whatever its outcome.
#include "expansion/scan_loop.h"
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "state/callbacks.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

int16_t expand_request(jpeg_control* ctl) {
    if (!init_guard()) return ctl->status = fail(message::memory_allocation);
    ctl->content = 0;
    if (ctl->status) return ctl->status;
    // A callback of the running expansion asking for another one: nothing happens, and the
    // running expansion's message, tables and meter stay as they are.
    if (lib.busy) return 0;
    message_clear();

    // The engine closes the files it opened, abandons an output file it began if it failed, and
    // leaves the tables unlocked however it ends.
    int16_t result = run_scan_engine(ctl);

    call_meter(100, 100);
    if (result == 0 && ctl->content == 0) ctl->content = CONTENT_IMAGE;
    return result;
}

}  // namespace

}  // namespace zj

extern "C" int16_t jpeg_dll_expand(jpeg_control* ctl) {
    return zj::guarded_request(ctl, zj::expand_request);
}
