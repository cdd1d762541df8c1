// jdll_QZFileQuery: the file information query of the viewer's panel. Identifies the file,
// parses it as JPEG when it is one (or when identification failed), and returns its file_info
// with the file's size.
#include <cstring>

#include "decode/quant_tables.h"
#include "expansion/header_tables.h"
#include "formats/file_name_rules.h"
#include "formats/identify.h"
#include "formats/jpeg_header_parser.h"
#include "formats/source_reader.h"
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

// identify_file may replace the name (raw descriptions); the local copy is restored each time.
HFILE identify_copy(const char* name, char* local, file_info* info) {
    HFILE file;
    identify_file(local, info, &file);
    std::strcpy(local, name);
    return file;
}

// The file's length, and its handle closed.
uint32_t length_and_close(HFILE file) {
    LONG length = _llseek(file, 0, 2);
    _lclose(file);
    return length < 0 ? 0 : uint32_t(length);
}

int16_t query_file_info(const char* name, file_info* info) {
    if (!init_guard()) {
        fail(message::memory_allocation_query);
        return -1;
    }
    message_clear();
    if (!name || !name[0] || !info) return -1;
    // A name that does not fit the local buffer is refused before it is copied.
    if (std::strlen(name) > size_t(max_name_length)) {
        fail(message::invalid_name, name);
        return -1;
    }
    char local[name_capacity];
    std::strcpy(local, name);

    HFILE file = identify_copy(name, local, info);
    if (info->file_type == FILE_JPEG || file == HFILE_ERROR) {
        if (file != HFILE_ERROR) _lclose(file);
        message_clear();
        jpeg_control ctl;
        std::memset(&ctl, 0, sizeof ctl);
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(name);
        source_reader reader;
        jpeg_header header;
        if (parse_jpeg_header(reader, &ctl, name, 0, quant_tables, &header, info) == 0) {
            // Called from a callback of a running expansion, the tables must stay that
            // expansion's.
            if (!lib.busy) install_header_tables(header.tables);
            info->file_size = reader.file_length;
        } else {
            // The message then describes the file as identification saw it.
            message_clear();
            file = identify_copy(name, local, info);
            if (file == HFILE_ERROR) return -1;
            info->file_size = length_and_close(file);
        }
    } else {
        info->file_size = length_and_close(file);
    }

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
    return zj::guarded(int16_t(-1), [&] { return zj::query_file_info(name, info); });
}
