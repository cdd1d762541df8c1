// The JPEG header parser: reads a JPEG stream, a JPEG DIB (file or memory) or a compact JPEG file
// up to its first SOS (ISO/IEC 10918-1 B.2), loads the quantisation and Huffman tables, fills
// file_info and classifies the stream.
//
// The header is read through one working buffer with refills that keep only the unconsumed tail.
// Every byte examined lies inside the valid bytes of that buffer: a segment whose payload runs
// past them is completed by an extra refill from the source, and when the source ends first the
// header is invalid.
#include "formats/jpeg_header_parser.h"

#include <cstring>

#include "decode/huffman.h"
#include "formats/header_templates.h"
#include "formats/jpeg_header_writer.h"
#include "interface/library_state.h"
#include "platform/kernel.h"

namespace zj {

namespace {

uint8_t static_buffer[JPEG_STATIC_BUFFER_SIZE];

// A caller's buffer must hold the rebuilt head of a compact file (763 bytes) and a marker with
// its length field; a smaller one is not used (the static buffer serves instead). Counts in the
// buffer are 16-bit, so a larger buffer is used up to 65535 bytes.
constexpr uint32_t smallest_caller_buffer = 763 + 4;
constexpr uint32_t largest_buffer = 65535;

constexpr const char msg_no_buffer[] = "  abort - buffer not allocated \n";
constexpr const char msg_open[] = "  abort - unable to open file: ";
constexpr const char msg_read[] = "  abort - unable to read file: ";
constexpr const char msg_foreign[] = "  File format unsupported for file";
constexpr const char msg_subsampling[] = "  abort - Subsampling not supported in file: ";
constexpr const char msg_unsupported[] = "  abort - unsupported file format in file: ";
constexpr const char msg_header[] = "  abort - header invalid in file: ";
constexpr const char msg_invalid_jpeg[] = "  abort - invalid JPEG/JFIF file: ";

// ---- Marker table (B.1.1.3) -------------------------------------------------------------------

struct marker_entry {
    uint16_t code;
    bool has_length;
};

constexpr auto build_marker_table() {
    struct table {
        marker_entry entries[67];
    } t{};
    int n = 0;
    const uint16_t frames[] = {0xFFC0, 0xFFC1, 0xFFC2, 0xFFC3, 0xFFC5, 0xFFC6, 0xFFC7, 0xFFC8,
                               0xFFC9, 0xFFCA, 0xFFCB, 0xFFCD, 0xFFCE, 0xFFCF, 0xFFC4, 0xFFCC};
    for (uint16_t code : frames) t.entries[n++] = {code, true};
    for (uint16_t code = 0xFFD0; code <= 0xFFD9; ++code) t.entries[n++] = {code, false};
    for (uint16_t code = 0xFFDA; code <= 0xFFFE; ++code) t.entries[n++] = {code, true};
    t.entries[n++] = {0xFF01, false};
    t.entries[n++] = {0xFF02, true};
    t.entries[n++] = {0xFF00, false};
    t.entries[n++] = {0xFFFF, false};
    return t;
}

constexpr auto marker_table = build_marker_table();
static_assert(marker_table.entries[66].code == 0xFFFF, "the marker table has 67 entries");

// A marker that is not in the table has no length.
bool marker_has_length(uint16_t code) {
    for (const marker_entry& e : marker_table.entries)
        if (e.code == code) return e.has_length;
    return false;
}

constexpr uint16_t SOI = 0xFFD8, EOI = 0xFFD9, SOS = 0xFFDA, DQT = 0xFFDB, DRI = 0xFFDD;
constexpr uint16_t SOF0 = 0xFFC0, DHT = 0xFFC4, APP0 = 0xFFE0, COM = 0xFFFE;
constexpr uint16_t TEM = 0xFF01, STUFFED_ZERO = 0xFF00;

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// ---- The working buffer and its source --------------------------------------------------------

struct source_reader {
    jpeg_control* ctl = nullptr;
    const char* path = "";  // the file name, or the source's display name in messages
    int16_t kind = 0;       // SourceFile, SourceFunction, SourceMemDib
    HFILE file = HFILE_ERROR;
    uint32_t file_length = 0;
    uint8_t* buf = nullptr;
    uint32_t size = 0;
    bool caller_buffer = false;
    uint32_t pos = 0;        // read position in the buffer (beyond `valid` while skipping)
    uint32_t valid = 0;      // valid bytes in the buffer
    uint32_t total = 0;      // bytes taken from the source so far
    bool end = false;        // no more refills for the marker search
    bool exhausted = false;  // the source has delivered its last byte
    int32_t limit = 0;
    bool read_failed = false;
    bool source_stopped = false;  // a read function set the record's status

    // Stream offset of the byte at `pos`.
    uint32_t offset() const { return total - valid + pos; }
    uint32_t base() const { return total - valid; }
    const uint8_t* at() const { return buf + pos; }
};

void close_source(source_reader& r) {
    if (r.file != HFILE_ERROR) _lclose(r.file);
    r.file = HFILE_ERROR;
}

HFILE fail(source_reader& r, const char* text, int16_t status) {
    close_source(r);
    message_compose(text, r.path);
    lib.status = status;
    return HFILE_ERROR;
}

// A read that failed, or a read function that asked to stop (its status, no message).
HFILE fail_read(source_reader& r) {
    if (!r.source_stopped) return fail(r, msg_read, JPEG_FILE_ACCESS);
    close_source(r);
    lib.status = r.ctl->status;
    return HFILE_ERROR;
}

// Reads into the buffer behind `r.valid`; returns the count placed, or -1 on a read error.
long read_source(source_reader& r, uint32_t want) {
    if (want == 0) return 0;
    if (r.kind == SourceFile) {
        UINT n = _lread(r.file, r.buf + r.valid, UINT(want));
        if (n == UINT(HFILE_ERROR)) return -1;
        if (n < want) r.end = r.exhausted = true;
        return long(n);
    }
    if (r.kind == SourceFunction) {
        auto proc = reinterpret_cast<jpeg_read_proc>(r.ctl->src);
        uint32_t n = proc ? proc(r.buf + r.valid, want, r.ctl) : 0;
        // A read function stops the expansion by setting the status: the parse ends at once
        // with that status, as a refill during decoding does.
        if (r.ctl->status != 0) {
            r.source_stopped = true;
            return -1;
        }
        if (n > want) n = want;  // a source never places more than it was asked for
        if (n < want) r.end = r.exhausted = true;
        return long(n);
    }
    r.end = r.exhausted = true;  // a memory DIB is copied whole at the first fill
    return 0;
}

// Keeps the bytes from the position on (or drops the skipped ones) and fills the buffer behind
// them. False after a read error (the parse then ends). A refill of the search for markers
// outside a chain of segments (`search`) that begins with more than the limit read is the
// search's last; refills that complete a segment already begun, or that follow the chain, do
// not count against the limit.
bool refill(source_reader& r, bool search) {
    uint32_t before = r.total;
    if (r.pos < r.valid) {
        std::memmove(r.buf, r.buf + r.pos, r.valid - r.pos);
        r.valid -= r.pos;
        r.pos = 0;
    } else {
        r.pos -= r.valid;
        r.valid = 0;
    }
    long count = read_source(r, r.size - r.valid);
    if (count < 0) {
        r.read_failed = true;
        return false;
    }
    if (search && int32_t(before) > r.limit) r.end = true;
    r.valid += uint32_t(count);
    r.total += uint32_t(count);
    return true;
}

// Makes the `n` bytes from the position (n <= buffer size) valid; false when the source ends
// first or a read fails.
bool make_available(source_reader& r, uint32_t n) {
    while (r.valid - r.pos < n) {
        if (r.exhausted) return false;
        uint32_t had = r.valid - r.pos;
        if (!refill(r, false)) return false;
        if (r.valid - r.pos == had && r.exhausted) return false;
    }
    return true;
}

// Copies `n` bytes from the position on into `dest`, refilling as often as needed.
bool copy_out(source_reader& r, uint8_t* dest, uint32_t n) {
    while (n > 0) {
        if (r.pos >= r.valid) {
            if (r.exhausted || !refill(r, false) || r.pos >= r.valid) return false;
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

// Moves the position to stream offset `target` (not before the buffer's first byte).
void seek_to(source_reader& r, uint32_t target) {
    r.pos = target - r.base();
}

// ---- Parse state -----------------------------------------------------------------------------

enum class segment_mix { none, tables, other };

struct parse_state {
    bool chain = false;  // every marker since an SOI followed its predecessor's segment directly
    uint16_t previous_marker = 0;
    uint16_t current_marker = 0;
    segment_mix mix = segment_mix::none;
    bool frame_found = false;
    bool compact = false;
    bool jpeg_dib_file = false;
    bool restart_markers = false;
    bool tables_only_eoi = false;
    int16_t kind = 0;  // local stream kind, 0 while none is set
    int dqt_segments = 0;
    int huffman_tables = 0;
    bool first_table_loaded = false;
    bool second_table_loaded = false;
    int first_table_id = 0;
    int component1_selector = 0;
    bool first_comment_seen = false;
    uint16_t width = 0, height = 0;
    uint32_t data_start = 0;  // stream offset of the first entropy-coded byte (32-bit: no wrap)
    bool stopped_at_marker = false;
    int32_t y_quality = 0, c_quality = 0;
    // Staging tables: the first and the second quantisation table read, zig-zag order.
    int16_t staging[2][64] = {};
};

void note_table_segment(parse_state& s) {
    if (s.mix == segment_mix::none) s.mix = segment_mix::tables;
}

// Failure of a marker action: the parse ends with this message and status.
struct action_result {
    const char* message = nullptr;
    int16_t status = 0;
    bool stop = false;
};

action_result failed(const char* message, int16_t status) {
    return {message, status, false};
}
action_result header_invalid() {
    return failed(msg_header, JPEG_BAD_DATA);
}

// JFIF APP0 (JFIF 1.02, "JFIF" identifier, version, units, densities, thumbnail).
action_result on_app0(source_reader& r, parse_state& s, uint32_t payload_length) {
    note_table_segment(s);
    if (s.compact) return {};
    const uint32_t header = 14;
    bool jfif = false;
    if (s.previous_marker == SOI && payload_length >= header) {
        if (!make_available(r, 2 + header))
            return r.read_failed ? action_result{} : header_invalid();
        const uint8_t* p = r.at() + 2;
        jfif = !std::memcmp(p, "JFIF", 5) && p[5] >= 1 && p[6] >= 1;
    }
    if (!jfif) {
        s.kind = s.jpeg_dib_file ? STREAM_JPEG_DIB : STREAM_JPEG;
        r.ctl->image_kind = s.kind;
        return {};
    }
    s.kind = STREAM_JFIF;
    r.ctl->image_kind = s.kind;
    auto* jfif_record = static_cast<jfif_info*>(r.ctl->info);
    if (!jfif_record) return {};
    const uint8_t* p = r.at() + 2;
    jfif_record->units = p[7];
    jfif_record->x_density = be16(p + 8);
    jfif_record->y_density = be16(p + 10);
    jfif_record->thumb_width = p[12];
    jfif_record->thumb_height = p[13];
    uint32_t pixels = uint32_t(p[12]) * p[13];
    if (jfif_record->thumbnail && r.caller_buffer && pixels <= 10000 &&
        payload_length >= header + 3 * pixels) {
        r.pos += 2 + header;
        if (!copy_out(r, jfif_record->thumbnail, 3 * pixels))
            return r.read_failed ? action_result{} : header_invalid();
    }
    return {};
}

// DQT (B.2.4.1): 8-bit tables only; the first segment may hold two tables.
action_result on_dqt(source_reader& r, parse_state& s, uint32_t segment_length) {
    note_table_segment(s);
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    if (payload_length < 1) return header_invalid();
    if (!make_available(r, 3)) return header_invalid();
    if (r.at()[2] >> 4) return {};  // 16-bit precision: the segment is ignored
    if (payload_length < 65) return header_invalid();
    bool two_tables = !s.dqt_segments && segment_length > 67;
    if (two_tables && payload_length < 130) return header_invalid();
    if (!make_available(r, 2 + (two_tables ? 130 : 65))) return header_invalid();
    const uint8_t* p = r.at() + 2;
    if (!s.dqt_segments) {
        s.first_table_id = (p[0] + 1) % 4;
        for (int k = 0; k < 64; ++k) s.staging[0][k] = p[1 + k];
        s.first_table_loaded = true;
        if (two_tables) {
            for (int k = 0; k < 64; ++k) s.staging[1][k] = p[66 + k];
            s.second_table_loaded = true;
        }
    } else {
        for (int k = 0; k < 64; ++k) s.staging[1][k] = p[1 + k];
        s.second_table_loaded = true;
    }
    ++s.dqt_segments;
    return {};
}

// SOF0 (B.2.2): baseline frames of 8-bit precision; component 1 sets the sampling code, the
// chroma components must be sampled 1x1 (the decoder treats them so).
action_result on_sof0(source_reader& r, parse_state& s, file_info* info, uint32_t segment_length) {
    s.mix = segment_mix::other;
    s.frame_found = true;
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    if (payload_length < 9 || !make_available(r, 2 + 9)) return header_invalid();
    const uint8_t* p = r.at() + 2;
    if (p[0] != 8) return header_invalid();
    int components = p[5];
    if ((components == 1 || components == 3) && payload_length < uint32_t(6 + 3 * components))
        return header_invalid();
    if (components == 3 && !make_available(r, 2 + 15)) return header_invalid();
    p = r.at() + 2;
    s.height = be16(p + 1);
    s.width = be16(p + 3);
    // A width of 0 is invalid (B.2.2); a height of 0 leaves the height to a DNL segment, which
    // the decoder does not read: either would decode nothing and report success.
    if (s.width == 0) return header_invalid();
    if (s.height == 0) return failed(msg_unsupported, JPEG_UNSUPPORTED);
    info->components = uint16_t(components);
    s.component1_selector = (p[8] % 4) + 1;
    switch (p[7]) {
        case 0x11:
            info->sampling = SAMPLING_HR;
            break;
        case 0x41:
            info->sampling = SAMPLING_LR1;
            break;
        case 0x21:
            info->sampling = SAMPLING_MR;
            break;
        case 0x22:
            info->sampling = SAMPLING_LR2;
            break;
        default:
            info->sampling = 0;
            return failed(msg_subsampling, JPEG_UNSUPPORTED);
    }
    if (components == 3 && (p[10] != 0x11 || p[13] != 0x11)) {
        info->sampling = 0;
        return failed(msg_subsampling, JPEG_UNSUPPORTED);
    }
    return {};
}

// True when the 16 code-length counts can be assigned canonical codes (C.2).
bool counts_fit_code_space(const uint8_t* counts) {
    long available = 1;
    for (int length = 0; length < 16; ++length) {
        available = available * 2 - counts[length];
        if (available < 0) return false;
    }
    return true;
}

// DHT (B.2.4.2): at most four tables per parse; each goes to the class its Tc/Th byte names.
action_result on_dht(source_reader& r, parse_state& s, uint32_t segment_end) {
    note_table_segment(s);
    uint32_t start = r.offset() + 2;
    while (start < segment_end && s.huffman_tables < 4) {
        if (segment_end - start < 17) return header_invalid();
        seek_to(r, start);
        if (!make_available(r, 17)) return header_invalid();
        uint8_t class_and_id = r.at()[0];
        int count = 0;
        for (int i = 1; i <= 16; ++i) count += r.at()[i];
        bool dc = class_and_id == 0x00 || class_and_id == 0x01;
        int capacity = dc ? dc_capacity : ac_capacity;
        if (count > capacity || uint32_t(17 + count) > segment_end - start ||
            !counts_fit_code_space(r.at() + 1))
            return header_invalid();
        if (!make_available(r, uint32_t(17 + count))) return header_invalid();
        const uint8_t* bits = r.at() + 1;
        switch (class_and_id) {
            case 0x00:
                derive_dc_table(bits, count, 0);
                break;
            case 0x01:
                derive_dc_table(bits, count, 1);
                break;
            case 0x10:
                derive_ac_table(bits, count, 0);
                break;
            default:
                derive_ac_table(bits, count, 1);
                break;
        }
        start += uint32_t(17 + count);
        ++s.huffman_tables;
    }
    return {};
}

// DRI (B.2.4.4).
action_result on_dri(source_reader& r, parse_state& s, file_info* info, uint32_t segment_length) {
    s.mix = segment_mix::other;
    if (segment_length < 4 || !make_available(r, 4)) return header_invalid();
    uint16_t interval = be16(r.at() + 2);
    lib.restart_interval = interval;
    info->restart_interval = interval;
    if (interval) s.restart_markers = true;
    return {};
}

int32_t estimate_quality(int16_t first_entry, int base_first_entry) {
    if (first_entry == 1) return -8;
    return ((first_entry + 1) * 8) / base_first_entry - 8;
}

// SOS (B.2.3): the data start, the assignment of the staging tables, the quality estimate. A
// colour frame must be decoded from one scan holding all three components.
action_result on_sos(source_reader& r, parse_state& s, file_info* info, uint32_t marker_offset,
                     uint32_t segment_length) {
    s.mix = segment_mix::other;
    if (segment_length < 3 || !make_available(r, 3)) return header_invalid();
    int scan_components = r.at()[2];
    if (segment_length < uint32_t(2 + 1 + 2 * scan_components + 3)) return header_invalid();
    if (s.frame_found && info->components == 3 && scan_components != 3)
        return failed(msg_unsupported, JPEG_UNSUPPORTED);
    s.data_start = s.compact ? 16 : marker_offset + segment_length + 2;
    if (s.dqt_segments) {
        bool first_is_luma = s.first_table_id == s.component1_selector;
        std::memcpy(lib.luma_quant, s.staging[first_is_luma ? 0 : 1], sizeof lib.luma_quant);
        std::memcpy(lib.chroma_quant, s.staging[first_is_luma ? 1 : 0], sizeof lib.chroma_quant);
    }
    s.y_quality = estimate_quality(lib.luma_quant[0], base_luma_quant[0]);
    s.c_quality = estimate_quality(lib.chroma_quant[0], base_chroma_quant[0]);
    return {nullptr, 0, true};
}

// COM (B.2.4.5): the first comment of the parse goes to the caller's 145-byte buffer; a shorter
// comment is followed by zeros there.
action_result on_com(source_reader& r, parse_state& s, uint32_t segment_length) {
    note_table_segment(s);
    if (s.compact || s.first_comment_seen) return {};
    s.first_comment_seen = true;
    auto* jfif_record = static_cast<jfif_info*>(r.ctl->info);
    if (!jfif_record || !jfif_record->comment) return {};
    constexpr uint32_t comment_size = 145;
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    uint32_t take = payload_length < comment_size ? payload_length : comment_size;
    std::memset(jfif_record->comment, 0, comment_size);
    r.pos += 2;
    if (!copy_out(r, reinterpret_cast<uint8_t*>(jfif_record->comment), take))
        return r.read_failed ? action_result{} : header_invalid();
    return {};
}

// ---- Steps of the parse ----------------------------------------------------------------------

// Chooses the working buffer: the caller's when it is big enough, else the static one.
void choose_buffer(source_reader& r) {
    jpeg_control* ctl = r.ctl;
    if (ctl->in_buf && ctl->in_buf_size >= smallest_caller_buffer) {
        r.buf = static_cast<uint8_t*>(ctl->in_buf);
        r.size = ctl->in_buf_size > largest_buffer ? largest_buffer : ctl->in_buf_size;
        r.caller_buffer = true;
    } else {
        r.buf = static_buffer;
        r.size = sizeof static_buffer;
    }
}

// Opens the file, notes its length and whether it ends with EOI.
bool open_file(source_reader& r, bool* ends_with_eoi) {
    r.file = _lopen(r.path, OF_READ);
    if (r.file == HFILE_ERROR) return false;
    LONG length = _llseek(r.file, 0, 2);
    r.file_length = length > 0 ? uint32_t(length) : 0;
    uint8_t tail[2] = {0, 0};
    if (r.file_length >= 2 && _llseek(r.file, LONG(r.file_length - 2), 0) >= 0 &&
        _lread(r.file, tail, 2) == 2)
        *ends_with_eoi = tail[0] == 0xFF && tail[1] == 0xD9;
    _llseek(r.file, 0, 0);
    return true;
}

// The first fill of the buffer by source kind.
bool first_fill(source_reader& r, const BITMAPINFOHEADER** dib_header) {
    if (r.kind == SourceMemDib) {
        const auto* header = static_cast<const BITMAPINFOHEADER*>(r.ctl->src);
        if (!header) return false;
        uint32_t colours = header->biClrUsed;
        if (colours == 0 && header->biBitCount == 8) colours = 256;
        if (colours > 256) return false;
        const uint8_t* stream = reinterpret_cast<const uint8_t*>(header) + 68 + 4 * colours;
        uint32_t n = header->biSizeImage < r.size ? header->biSizeImage : r.size;
        std::memcpy(r.buf, stream, n);
        r.valid = r.total = n;
        r.end = r.exhausted = true;
        *dib_header = header;
        return true;
    }
    long n = read_source(r, r.size);
    if (n < 0) return false;
    if (r.kind == SourceFile && uint32_t(n) < r.size && r.size > r.file_length)
        r.end = r.exhausted = true;
    r.valid = r.total = uint32_t(n);
    return true;
}

// The compact file branch: the header writer completes the templates and writes the
// tables-only file beside the compact file; the completed head is rebuilt in the buffer in front
// of the compact file's entropy-coded data.
bool rebuild_compact_head(source_reader& r, file_info* info) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    char tables_name[_MAX_PATH];
    _splitpath(r.path, drive, dir, name, ext);
    _makepath(tables_name, drive, dir, "ZIVOJPEG", ".DAT");
    r.ctl->dst_type = DestFile;
    // A directory that cannot take the file leaves the parse to go on with the completed head.
    HFILE tables = write_jpeg_header(tables_name, info, r.ctl);
    if (tables != HFILE_ERROR && tables > 0) _lclose(tables);
    const uint8_t* head = info->components == 1 ? grey_header_template : colour_header_template;
    uint32_t head_size = info->components == 1 ? grey_template_size : colour_template_size;
    uint32_t prefix_size = header_prefix_size + head_size;
    std::memcpy(r.buf, header_prefix, header_prefix_size);
    std::memcpy(r.buf + header_prefix_size, head, head_size);
    if (_llseek(r.file, 16, 0) != 16) return false;
    UINT n = _lread(r.file, r.buf + prefix_size, UINT(r.size - prefix_size));
    if (n == UINT(HFILE_ERROR)) return false;
    if (n < r.size - prefix_size && r.size > r.file_length + prefix_size - 16)
        r.end = r.exhausted = true;
    r.valid = r.total = prefix_size + n;
    r.pos = 0;
    return true;
}

bool is_jpeg_dib_file(const source_reader& r) {
    return r.valid >= 54 && r.buf[0] == 'B' && r.buf[1] == 'M' && r.buf[14] == 68 &&
           !std::memcmp(r.buf + 30, "JPEG", 4);
}

// The marker scan (B.2): every marker in a chain that starts at an SOI is acted on, up to the
// first SOS or EOI. The read limit bounds the search outside such a chain; inside it the scan
// moves from segment to segment by their lengths, so that a stream whose metadata (Exif
// thumbnails, colour profiles, XMP) runs past the limit is still read to its frame and scan.
action_result scan_markers(source_reader& r, parse_state& s, file_info* info) {
    for (;;) {
        if (r.pos >= r.valid && r.end) return {};
        while ((r.pos > r.valid || r.valid - r.pos < 4) && !r.end)
            if (!refill(r, !s.chain)) return {};
        if (r.pos >= r.valid) return {};

        uint32_t marker_offset = r.offset();
        uint8_t byte = r.buf[r.pos++];
        if (byte != 0xFF || r.pos >= r.valid || r.buf[r.pos] == 0xFF) {
            s.chain = false;
            continue;
        }
        uint16_t marker = uint16_t(0xFF00 | r.buf[r.pos]);
        s.previous_marker = s.current_marker;
        s.current_marker = marker;
        ++r.pos;
        if (marker != SOI && !s.compact && !s.chain) continue;

        uint32_t length = 0;
        if (marker_has_length(marker)) {
            if (r.valid - r.pos < 2) return {};  // the length field lies past the source's end
            length = be16(r.at());
        }
        uint32_t segment_end = r.offset() + length;
        uint32_t payload_length = length >= 2 ? length - 2 : 0;

        action_result result;
        if (marker == STUFFED_ZERO || marker == TEM || (marker >= 0xFFD0 && marker <= 0xFFD7)) {
            s.mix = segment_mix::other;
            s.stopped_at_marker = true;
            r.end = true;
            return {};
        } else if (marker == SOI) {
            s.chain = true;
            s.restart_markers = false;
            lib.restart_interval = 0;
            info->restart_interval = 0;
            info->soi_offset = marker_offset;
        } else if (marker == APP0) {
            result = on_app0(r, s, payload_length);
        } else if (marker == DQT) {
            result = on_dqt(r, s, length);
        } else if (marker == SOF0) {
            result = on_sof0(r, s, info, length);
        } else if (marker == DHT) {
            result = on_dht(r, s, segment_end);
        } else if (marker == DRI) {
            result = on_dri(r, s, info, length);
        } else if (marker == SOS) {
            result = on_sos(r, s, info, marker_offset, length);
        } else if (marker == COM) {
            result = on_com(r, s, length);
        } else if (marker == EOI) {
            s.stopped_at_marker = true;
            s.data_start = marker_offset + 2;
            r.end = true;
            if (s.chain) s.tables_only_eoi = true;
            return {};
        } else {
            s.mix = segment_mix::other;
        }
        if (r.read_failed || result.message || result.stop) return result;
        seek_to(r, segment_end);
    }
}

}  // namespace

bool read_compact_header(const uint8_t* bytes, file_info* info) {
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return false;
    uint16_t type = le16(bytes), components = le16(bytes + 2), flags = le16(bytes + 4);
    if (type > 82 || components < 1 || components > 3) return false;
    if ((flags & 0xFF) < 1 || (flags & 0xFF) > 22) return false;
    info->file_type = type;
    info->components = components;
    info->pixel_type = flags & 0xFF;
    info->width = le16(bytes + 6);
    info->height = le16(bytes + 8);
    info->data_offset = 16;
    info->y_quality = int16_t(le16(bytes + 12));
    info->c_quality = int16_t(le16(bytes + 14));
    info->row_order = 0;
    uint32_t mcu_width;
    switch (flags >> 14) {
        case 1:
            info->sampling = SAMPLING_LR1, mcu_width = 32;
            break;
        case 2:
            info->sampling = SAMPLING_HR, mcu_width = 8;
            break;
        default:
            info->sampling = SAMPLING_MR, mcu_width = 16;
            break;
    }
    info->restart_interval = (flags & 0x1000) ? (info->width + mcu_width - 1) / mcu_width : 0;
    return true;
}

HFILE parse_jpeg_header(const char* path, file_info* info, jpeg_control* ctl, int32_t limit) {
    // 1. Reset.
    source_reader r;
    r.ctl = ctl;
    r.path = path ? path : "";
    r.kind = ctl->src_type;
    r.limit = limit;
    parse_state s;
    info->restart_interval = 0;
    info->file_type = 0;
    info->components = 0;
    info->row_order = 0;
    lib.restart_interval = 0;
    ctl->image_kind = 0;  // a kind left by an earlier request must not steer this parse

    // 2. The working buffer.
    choose_buffer(r);
    if (!r.buf) {
        message_set(msg_no_buffer);
        lib.status = JPEG_SYSTEM_ERROR;
        return HFILE_ERROR;
    }

    // 3. The file, its length and its last two bytes.
    bool ends_with_eoi = false;
    if (r.kind == SourceFile && !open_file(r, &ends_with_eoi))
        return fail(r, msg_open, JPEG_FILE_ACCESS);

    // 4. First fill.
    const BITMAPINFOHEADER* dib_header = nullptr;
    if (!first_fill(r, &dib_header)) return fail_read(r);

    // 5. JPEG DIB file test.
    BITMAPINFOHEADER file_header;
    if (r.kind != SourceMemDib && is_jpeg_dib_file(r)) {
        s.jpeg_dib_file = true;
        ends_with_eoi = false;
        std::memcpy(&file_header, r.buf + 14, sizeof file_header);
        dib_header = &file_header;
    }

    // 6. Density.
    if (dib_header) {
        info->density_units = 3;
        info->x_density = uint32_t(dib_header->biXPelsPerMeter);
        info->y_density = uint32_t(dib_header->biYPelsPerMeter);
    } else {
        info->density_units = 0;
        info->x_density = 1;
        info->y_density = 1;
    }

    // 7. Compact file test.
    if (ends_with_eoi && r.valid >= 16 && read_compact_header(r.buf, info)) {
        s.compact = true;
        s.frame_found = true;
        s.restart_markers = info->restart_interval != 0;
        ctl->y_quality = int16_t(info->y_quality);
        ctl->c_quality = int16_t(info->c_quality);
        info->file_type = FILE_JPEG;
        s.kind = STREAM_COMPACT;
        ctl->image_kind = STREAM_COMPACT;
        if (!rebuild_compact_head(r, info)) return fail_read(r);
    } else {
        s.frame_found = false;
        info->sampling = 0;
        info->file_type = 0;
        info->pixel_type = 0;
    }

    // 8. Foreign format test.
    if (!s.compact && r.valid >= 5 && !std::memcmp(r.buf, "hsi1\0", 5))
        return fail(r, msg_foreign, JPEG_UNSUPPORTED);

    // 9. The marker scan.
    action_result scanned = scan_markers(r, s, info);
    if (r.read_failed) return fail_read(r);
    if (scanned.message) return fail(r, scanned.message, scanned.status);

    // 10. The file is opened again below, positioned at the data.
    close_source(r);

    // 11. Colour kind by component count.
    uint16_t restarts = s.restart_markers ? COLOUR_KIND_RESTARTS : 0;
    if (info->components == 1) {
        s.c_quality = 0;
        ctl->sampling = SAMPLING_MR;
        info->sampling = SAMPLING_MR;
        info->pixel_type = JPG_8;
        info->colour_kind = COLOUR_KIND_GREY;
        ctl->colour_kind = COLOUR_KIND_GREY | restarts;
    } else if (info->components == 3) {
        ctl->sampling = int16_t(info->sampling);
        info->pixel_type = JPG_24;
        info->colour_kind = COLOUR_KIND_COLOUR;
        ctl->colour_kind = COLOUR_KIND_COLOUR | restarts;
    } else {
        info->file_type = 0;
        info->pixel_type = 0;
    }

    // 12. Tables-only stream (B.5): table segments only, ended by an EOI in an unbroken chain.
    if (s.mix == segment_mix::tables && s.tables_only_eoi) {
        s.kind = STREAM_TABLES_ONLY;
        ctl->image_kind = STREAM_TABLES_ONLY;
    }

    // 13. Checks. A frame without a scan is refused whatever the source.
    if (s.kind != STREAM_COMPACT && s.kind != STREAM_TABLES_ONLY) {
        const char* message = nullptr;
        int16_t status = 0;
        if (!s.frame_found && s.kind == 0) {
            message = msg_unsupported, status = JPEG_UNSUPPORTED;
        } else if (!s.frame_found || info->sampling == 0 || info->pixel_type == 0 ||
                   s.data_start == 0) {
            message = msg_header, status = JPEG_BAD_DATA;
        }
        if (s.frame_found && s.stopped_at_marker)
            message = msg_invalid_jpeg, status = JPEG_BAD_DATA;
        if (message) return fail(r, message, status);
    }

    // 14. The file again, positioned at the data.
    HFILE handle = 0;
    if (r.kind == SourceFile) {
        handle = _lopen(r.path, OF_READ);
        if (handle == HFILE_ERROR) return fail(r, msg_open, JPEG_FILE_ACCESS);
        _llseek(handle, LONG(s.data_start), 0);
    }

    // 15. The stream kind when no segment set one.
    if (s.kind == 0) {
        s.kind = s.jpeg_dib_file ? STREAM_JPEG_DIB : STREAM_JPEG;
        ctl->image_kind = s.kind;
    }

    // 16. A stream that lacks its own tables is decoded with the tables last loaded.
    if (ctl->image_kind == STREAM_JPEG || ctl->image_kind == STREAM_JFIF) {
        bool complete = info->components == 1 ? s.first_table_loaded && s.huffman_tables >= 2
                                              : s.second_table_loaded && s.huffman_tables >= 4;
        if (!complete) ctl->image_kind = STREAM_NO_TABLES;
    }

    // 17. Results.
    info->file_type = FILE_JPEG;
    lib.status = JPEG_OK;
    info->width = s.width;
    info->height = s.height;
    info->data_offset = s.data_start;
    info->image_kind = uint32_t(s.kind);
    info->y_quality = s.y_quality;
    info->c_quality = s.c_quality;
    return handle;
}

}  // namespace zj
