// Running the header parser on bytes from a file, a source function or a memory DIB.
#pragma once

#include <cstring>
#include <string>

#include "formats/jpeg_header_parser.h"
#include "interface/library_state.h"
#include "jpeg_bytes.h"
#include "platform/kernel.h"

struct parse_result {
    HFILE handle = HFILE_ERROR;
    int16_t status = 0;
    std::string message;
    file_info info{};
    jpeg_control ctl{};
};

inline parse_result finish(HFILE handle, const file_info& info, const jpeg_control& ctl) {
    parse_result r;
    r.handle = handle;
    r.status = zj::lib.status;
    r.message = zj::message_text();
    r.info = info;
    r.ctl = ctl;
    return r;
}

// Parses `data` written to a file; the handle is closed unless `keep_open`.
inline parse_result parse_file(const jb::temp_dir& dir, const jb::bytes& data, int32_t limit = 0,
                               jpeg_control ctl = {}, const std::string& name = "t.jpg",
                               bool keep_open = false) {
    zj::init_guard();
    std::string path = dir.write(name, data);
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    file_info info{};
    zj::message_clear();
    HFILE h = zj::parse_jpeg_header(path.c_str(), &info, &ctl, limit);
    parse_result r = finish(h, info, ctl);
    if (h != HFILE_ERROR && !keep_open) _lclose(h);
    r.ctl.src = nullptr;
    return r;
}

// A source function that serves one byte vector.
struct served_bytes {
    const jb::bytes* data = nullptr;
    size_t at = 0;
};
inline served_bytes* current_source = nullptr;

inline uint32_t serve(void* dest, uint32_t count, jpeg_control*) {
    size_t left = current_source->data->size() - current_source->at;
    size_t n = count < left ? count : left;
    std::memcpy(dest, current_source->data->data() + current_source->at, n);
    current_source->at += n;
    return uint32_t(n);
}

inline parse_result parse_function(const jb::bytes& data, int32_t limit = 0) {
    zj::init_guard();
    served_bytes source{&data, 0};
    current_source = &source;
    jpeg_control ctl{};
    ctl.src_type = SourceFunction;
    ctl.src = reinterpret_cast<void*>(&serve);
    file_info info{};
    zj::message_clear();
    HFILE h = zj::parse_jpeg_header("SourceFunction", &info, &ctl, limit);
    return finish(h, info, ctl);
}
