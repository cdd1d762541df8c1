#include "formats/source_reader.h"

#include <cstring>
#include <new>

#include "platform/kernel.h"
#include "state/messages.h"

namespace zj {

namespace {

// The JPEG stream of a JPEG DIB follows its 68-byte information header and its colour table.
constexpr uint32_t jpeg_dib_header_size = 68;
constexpr uint32_t largest_colour_table = 256;

// The caller's buffer when it is large enough, else one of the reader's own; false when that
// cannot be had.
bool choose_buffer(source_reader& r) {
    jpeg_control* ctl = r.ctl;
    if (ctl->in_buf && ctl->in_buf_size >= smallest_caller_buffer) {
        r.buf = static_cast<uint8_t*>(ctl->in_buf);
        r.size =
            ctl->in_buf_size > largest_reader_buffer ? largest_reader_buffer : ctl->in_buf_size;
        r.caller_buffer = true;
        return true;
    }
    r.own_buffer.reset(new (std::nothrow) uint8_t[JPEG_STATIC_BUFFER_SIZE]);
    r.buf = r.own_buffer.get();
    r.size = JPEG_STATIC_BUFFER_SIZE;
    return r.buf != nullptr;
}

// Opens the file, measures it and notes whether it ends with an EOI marker.
bool open_file(source_reader& r) {
    r.file = _lopen(r.name, OF_READ);
    if (r.file == HFILE_ERROR) return false;
    LONG length = _llseek(r.file, 0, 2);
    r.file_length = length > 0 ? uint32_t(length) : 0;
    uint8_t tail[2] = {0, 0};
    if (r.file_length >= 2 && _llseek(r.file, LONG(r.file_length - 2), 0) >= 0 &&
        _lread(r.file, tail, 2) == 2)
        r.ends_with_eoi = tail[0] == 0xFF && tail[1] == 0xD9;
    _llseek(r.file, 0, 0);
    return true;
}

// The stream of a JPEG DIB in memory: after the header and its colour table (biClrUsed
// entries, or 256 for 8 bits when that is 0), biSizeImage bytes long.
bool open_memory_dib(source_reader& r) {
    r.dib = static_cast<const BITMAPINFOHEADER*>(r.ctl->src);
    if (!r.dib) return false;
    uint32_t colours = r.dib->biClrUsed;
    if (colours == 0 && r.dib->biBitCount == 8) colours = largest_colour_table;
    if (colours > largest_colour_table) return false;
    r.dib_next = reinterpret_cast<const uint8_t*>(r.dib) + jpeg_dib_header_size + 4 * colours;
    r.dib_left = r.dib->biSizeImage;
    return true;
}

// Reads up to `want` bytes behind the valid ones; the count placed, or -1 when a read failed
// (a read error, or a read function that set the record's status to stop).
long read_source(source_reader& r, uint32_t want) {
    if (want == 0) return 0;
    uint8_t* to = r.buf + r.valid;
    switch (r.kind) {
        case SourceFile: {
            UINT n = _lread(r.file, to, UINT(want));
            if (n == UINT(HFILE_ERROR)) {
                r.failure = fail(message::unable_to_read, r.name);
                return -1;
            }
            if (n < want) r.exhausted = true;
            return long(n);
        }
        case SourceFunction: {
            uint32_t n = r.read(to, want, r.ctl);
            // A read function stops the request by setting the status: it ends at once with
            // that status and no message.
            if (r.ctl->status != 0) {
                r.failure = r.ctl->status;
                return -1;
            }
            if (n > want) n = want;  // a source never places more than it was asked for
            if (n < want) r.exhausted = true;
            return long(n);
        }
        default: {
            uint32_t n = want < r.dib_left ? want : r.dib_left;
            std::memcpy(to, r.dib_next, n);
            r.dib_next += n;
            r.dib_left -= n;
            if (r.dib_left == 0) r.exhausted = true;
            return long(n);
        }
    }
}

}  // namespace

source_reader::~source_reader() {
    if (file != HFILE_ERROR) _lclose(file);
}

int16_t open_source(source_reader& r, jpeg_control* ctl, const char* name) {
    r.ctl = ctl;
    r.kind = ctl->src_type;
    r.name = name ? name : "";
    if (!choose_buffer(r)) return fail(message::no_buffer);
    switch (r.kind) {
        case SourceFile:
            if (!open_file(r)) return fail(message::unable_to_open_file, r.name);
            break;
        case SourceFunction:
            r.read = reinterpret_cast<jpeg_read_proc>(ctl->src);
            if (!r.read) return fail(message::no_read_function);
            break;
        default:
            if (!open_memory_dib(r)) return fail(message::unable_to_read, r.name);
            break;
    }
    long n = read_source(r, r.size);
    if (n < 0) return r.failure;
    r.valid = r.total = uint32_t(n);
    return 0;
}

bool refill_source(source_reader& r) {
    if (r.pos < r.valid) {
        std::memmove(r.buf, r.buf + r.pos, r.valid - r.pos);
        r.valid -= r.pos;
        r.pos = 0;
    } else {
        r.pos -= r.valid;
        r.valid = 0;
    }
    if (r.exhausted) return true;
    long count = read_source(r, r.size - r.valid);
    if (count < 0) return false;
    r.valid += uint32_t(count);
    r.total += uint32_t(count);
    return true;
}

bool make_available(source_reader& r, uint32_t n) {
    while (r.pos > r.valid || r.valid - r.pos < n) {
        if (r.exhausted) return false;
        if (!refill_source(r)) return false;
    }
    return true;
}

bool copy_out(source_reader& r, uint8_t* dest, uint32_t n) {
    while (n > 0) {
        if (r.pos >= r.valid) {
            if (r.exhausted || !refill_source(r) || r.pos >= r.valid) return false;
            continue;
        }
        uint32_t take = r.valid - r.pos < n ? r.valid - r.pos : n;
        std::memcpy(dest, r.buf + r.pos, take);
        r.pos += take;
        dest += take;
        n -= take;
    }
    return true;
}

void seek_to(source_reader& r, uint32_t target) {
    r.pos = target - r.base();
}

bool reread_file_behind(source_reader& r, uint32_t kept, uint32_t file_offset) {
    if (_llseek(r.file, LONG(file_offset), 0) != LONG(file_offset)) {
        r.failure = fail(message::unable_to_read, r.name);
        return false;
    }
    r.valid = kept;
    r.exhausted = false;
    long n = read_source(r, r.size - kept);
    if (n < 0) return false;
    r.valid = r.total = kept + uint32_t(n);
    r.pos = 0;
    return true;
}

const char* source_display_name(const jpeg_control* ctl, bool in_query) {
    switch (ctl->src_type) {
        case SourceFile:
            return ctl->src ? static_cast<const char*>(ctl->src) : "";
        case SourceFunction:
            return "SourceFunction";
        case SourceMemDib:
            return in_query ? "SourceMemDIB" : "SourceMemDib";
        default:
            return "";
    }
}

}  // namespace zj
