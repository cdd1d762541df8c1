// Running the header parser on bytes from a file, a source function or a memory DIB, as a query
// does: a header that parses has its tables installed in the decoder.
#pragma once

#include <cstring>
#include <string>

#include "decode/quant_tables.h"
#include "expansion/header_tables.h"
#include "formats/jpeg_header_parser.h"
#include "formats/source_reader.h"
#include "interface/initialisation.h"
#include "jpeg_bytes.h"
#include "platform/kernel.h"
#include "state/library_state.h"

struct parse_result {
    bool parsed = false;  // the parse succeeded (status 0)
    int16_t status = 0;
    std::string message;
    file_info info{};
    jpeg_control ctl{};
    zj::jpeg_header header;
    jb::bytes at_data;  // the bytes from the reader's position on, after a successful parse
};

// Parses the source that `ctl` names through a fresh reader.
inline parse_result parse_source(jpeg_control ctl, const char* name, int32_t limit) {
    zj::init_guard();
    parse_result r;
    zj::source_reader reader;
    zj::message_clear();
    r.status =
        zj::parse_jpeg_header(reader, &ctl, name, limit, zj::quant_tables, &r.header, &r.info);
    r.parsed = r.status == 0;
    r.message = zj::message_text();
    if (r.parsed) {
        zj::install_header_tables(r.header.tables);
        while (reader.pos > reader.valid && !reader.exhausted) zj::refill_source(reader);
        if (reader.pos <= reader.valid)
            r.at_data.assign(reader.buf + reader.pos, reader.buf + reader.valid);
    }
    r.ctl = ctl;
    r.ctl.src = nullptr;
    return r;
}

// Parses `data` written to a file.
inline parse_result parse_file(const jb::temp_dir& dir, const jb::bytes& data, int32_t limit = 0,
                               jpeg_control ctl = {}, const std::string& name = "t.jpg") {
    std::string path = dir.write(name, data);
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    return parse_source(ctl, path.c_str(), limit);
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
    served_bytes source{&data, 0};
    current_source = &source;
    jpeg_control ctl{};
    ctl.src_type = SourceFunction;
    ctl.src = reinterpret_cast<void*>(&serve);
    return parse_source(ctl, "SourceFunction", limit);
}

// Parses a JPEG DIB in memory whose information header is at `header`.
inline parse_result parse_memory_dib(const uint8_t* header, int32_t limit = zj::query_read_limit) {
    jpeg_control ctl{};
    ctl.src_type = SourceMemDib;
    ctl.src = const_cast<uint8_t*>(header);
    return parse_source(ctl, "SourceMemDIB", limit);
}
