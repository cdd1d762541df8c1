// jdll_QZFileQuery: the file information query of the viewer's panel. Identifies the file,
// parses it as JPEG when it is one (or when identification failed), and returns its file_info
// with the file's size.
#include <cstring>

#include "formats/file_name_rules.h"
#include "formats/identify.h"
#include "formats/jpeg_header_parser.h"
#include "interface/library_state.h"
#include "interface/parse_tables_keeper.h"
#include "platform/kernel.h"

namespace zj {

namespace {

// identify_file may replace the name (raw descriptions); the local copy is restored each time.
HFILE identify_copy(const char* name, char* local, file_info* info) {
    HFILE file = identify_file(local, info);
    std::strcpy(local, name);
    return file;
}

int16_t query_file_info(const char* name, file_info* info) {
    if (!init_guard()) {
        message_set("  Memory Allocation Error  - abort\n");
        return -1;
    }
    message_clear();
    if (!name || !name[0] || !info) return -1;
    // A name that does not fit the local buffer is refused before it is copied.
    if (std::strlen(name) > size_t(max_name_length)) {
        message_compose("  abort - invalid filename / 3 char extension required: ", name);
        lib.status = JPEG_BAD_SOURCE;
        return -1;
    }
    char local[name_capacity];
    std::strcpy(local, name);
    jpeg_control ctl;
    std::memset(&ctl, 0, sizeof ctl);

    HFILE file = identify_copy(name, local, info);
    if (info->file_type == FILE_JPEG || file == HFILE_ERROR) {
        if (file != HFILE_ERROR) _lclose(file);
        message_clear();
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(name);
        file = parse_jpeg_header(name, info, &ctl, 0);
        if (file == HFILE_ERROR) {
            // The message then describes the file as identification saw it.
            message_clear();
            file = identify_copy(name, local, info);
            if (file == HFILE_ERROR) return -1;
        }
    }

    LONG length = _llseek(file, 0, 2);
    _lclose(file);
    info->file_size = length < 0 ? 0 : uint32_t(length);
    info->reserved_8 = 0;
    info->reserved_12 = 0;
    info->reserved_64 = 0;
    info->reserved_68 = 0;
    // A header that places its data beyond the end of the file leaves no data.
    info->data_size = info->file_size > info->data_offset ? info->file_size - info->data_offset : 0;
    return 0;
}

}  // namespace

}  // namespace zj

extern "C" int16_t jdll_QZFileQuery(const char* name, file_info* info) {
    // Called from a callback of a running expansion, the parse must not change its tables.
    zj::keep_expansion_tables();
    int16_t result = zj::query_file_info(name, info);
    zj::restore_expansion_tables();
    return result;
}
