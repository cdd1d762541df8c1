// The JPEG header parser on its own, through each kind of source. The first input byte chooses
// the source (file, read function, memory JPEG DIB), the working buffer (the library's own or a
// caller's of the smallest usable size), the refill limit of a query and whether a JFIF record
// with thumbnail and comment buffers is given; the rest is the stream.
#include <cstring>
#include <string>
#include <vector>

#include "decode/quant_tables.h"
#include "expansion/header_tables.h"
#include "formats/jpeg_header_parser.h"
#include "formats/source_reader.h"
#include "fuzz_support.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

const uint8_t* served;
size_t served_size, served_at;

uint32_t serve(void* dest, uint32_t count, jpeg_control*) {
    size_t left = served_size - served_at;
    size_t n = count < left ? count : left;
    if (n) std::memcpy(dest, served + served_at, n);
    served_at += n;
    return uint32_t(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const std::string name = fuzz::scratch_dir() + "/header.jpg";
    if (!zj::init_guard()) __builtin_trap();
    const uint8_t choice = data[0];
    const uint8_t* stream = data + 1;
    const size_t stream_size = size - 1;

    jpeg_control ctl = {};
    std::vector<uint8_t> in_buf;
    if (choice & 4) {
        in_buf.resize(767);
        ctl.in_buf = in_buf.data();
        ctl.in_buf_size = uint32_t(in_buf.size());
    }
    const int32_t limit = (choice & 8) ? zj::query_read_limit : 0;
    std::vector<uint8_t> thumbnail(30000);
    char comment[145];
    jfif_info jfif = {};
    if (choice & 16) {
        jfif.thumbnail = thumbnail.data();
        jfif.comment = comment;
        ctl.info = &jfif;
    }

    std::vector<uint8_t> dib;
    const char* path = "SourceFunction";
    switch (choice % 4) {
        case 0:
        case 3:
            fuzz::write_file(name, stream, stream_size);
            ctl.src_type = SourceFile;
            ctl.src = const_cast<char*>(name.c_str());
            path = name.c_str();
            break;
        case 1:
            served = stream, served_size = stream_size, served_at = 0;
            ctl.src_type = SourceFunction;
            ctl.src = reinterpret_cast<void*>(&serve);
            break;
        case 2: {
            dib = fuzz::memory_jpeg_dib(stream, stream_size);
            ctl.src_type = SourceMemDib;
            ctl.src = dib.data();
            path = "SourceMemDIB";
            break;
        }
    }
    file_info info = {};
    zj::jpeg_header header;
    zj::message_clear();
    zj::source_reader reader;
    int16_t status =
        zj::parse_jpeg_header(reader, &ctl, path, limit, zj::quant_tables, &header, &info);
    if (status < 0 || status > 10)
        __builtin_trap();  // every refusal carries one of the library's status codes
    if (status == 0) zj::install_header_tables(header.tables);
    return 0;
}
