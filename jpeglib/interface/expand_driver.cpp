// jpeg_dll_expand: the entry that runs one expansion with the caller's buffers, and cleans up
// after it whatever its outcome.
#include <cstdio>

#include "expansion/scan_loop.h"
#include "decode/table_memory.h"
#include "interface/callbacks.h"
#include "interface/library_state.h"
#include "platform/kernel.h"

extern "C" int16_t jpeg_dll_expand(jpeg_control* ctl) {
    if (!zj::init_guard()) {
        zj::message_set("\t  Memory Allocation Error  - abort\n");
        return ctl->status = JPEG_SYSTEM_ERROR;
    }
    ctl->content = 0;
    if (ctl->status) return ctl->status;
    // A callback of the running expansion asking for another one: nothing happens, and the
    // running expansion's message, tables and meter stay as they are.
    if (zj::lib.busy) return 0;
    zj::message_clear();

    zj::expand_files files;
    int16_t result = zj::run_scan_engine(ctl, &files);

    if (files.source > 0 && ctl->src_type == SourceFile) _lclose(files.source);
    if (files.destination > 0 && ctl->dst_type == DestFile) _lclose(files.destination);
    zj::lib.keep_locked = false;
    zj::unlock_tables();
    zj::call_meter(100, 100);
    if (result == 0 && ctl->content == 0) ctl->content = CONTENT_IMAGE;
    // Only the file this expansion created is removed: a request refused before that must not
    // delete an existing file of the same name, nor a failed raw expansion its description.
    if (result != 0 && ctl->dst_type == DestFile && files.output_created)
        std::remove(files.output_name);
    return result;
}
