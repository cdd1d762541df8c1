// The JPEG header parser: reads a JPEG stream, a JPEG DIB (file or memory) or a compact JPEG file
// up to its first SOS (ISO/IEC 10918-1 B.2) through the source reader, records the frame, the
// scan header and the tables it carries, fills file_info and classifies the stream.
//
// Every byte examined lies inside the valid bytes of the reader's buffer: a segment whose payload
// runs past them is completed by an extra refill from the source, and when the source ends first
// the header is invalid.
#include "formats/jpeg_header_parser.h"

#include <cstring>

#include "formats/extended_frame.h"
#include "formats/header_templates.h"
#include "formats/jpeg_header_writer.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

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
constexpr uint16_t SOF0 = 0xFFC0, DHT = 0xFFC4, APP0 = 0xFFE0, APP14 = 0xFFEE, COM = 0xFFFE;
constexpr uint16_t TEM = 0xFF01, STUFFED_ZERO = 0xFF00;

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint16_t le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// ---- Parse state -----------------------------------------------------------------------------

enum class segment_mix { none, tables, other };

struct parse_state {
    source_reader& r;
    jpeg_header& header;
    file_info* info;
    const int16_t (*tables_in_force)[64];
    int32_t limit = 0;

    bool chain = false;  // every marker since an SOI followed its predecessor's segment directly
    bool search_ended = false;  // no more refills for the marker search
    uint16_t previous_marker = 0;
    uint16_t current_marker = 0;
    segment_mix mix = segment_mix::none;
    bool compact = false;
    bool jpeg_dib_file = false;
    bool restart_markers = false;
    bool tables_only_eoi = false;
    int16_t kind = 0;  // local stream kind, 0 while none is set
    bool first_comment_seen = false;
    uint32_t data_start = 0;     // stream offset of the first entropy-coded byte (32-bit: no wrap)
    uint32_t data_position = 0;  // the same in the reader's terms (a compact head is rebuilt)
    bool stopped_at_marker = false;
    int32_t y_quality = 0, c_quality = 0;
    // Extended decoding is on: the frames, tables and scans it decodes are read as well.
    bool extended_decoding = lib.extended_decoding != EXTENDED_DECODING_OFF;
};

void note_table_segment(parse_state& s) {
    if (s.mix == segment_mix::none) s.mix = segment_mix::tables;
}

// The outcome of a marker action: a status (its message composed) ends the parse; `stop` ends
// the scan of markers with success.
struct action_result {
    int16_t status = 0;
    bool stop = false;
};

action_result failed(parse_state& s, message m) {
    return {fail(m, s.r.name), false};
}
action_result header_invalid(parse_state& s) {
    return failed(s, message::header_invalid);
}
// A segment that could not be read whole: the read's failure, or the source ended inside it.
action_result incomplete(parse_state& s) {
    return s.r.failure ? action_result{s.r.failure, false} : header_invalid(s);
}

// JFIF APP0 (JFIF 1.02, "JFIF" identifier, version, units, densities, thumbnail).
action_result on_app0(parse_state& s, uint32_t payload_length) {
    source_reader& r = s.r;
    note_table_segment(s);
    if (s.compact) return {};
    const uint32_t header = 14;
    bool jfif = false;
    if (s.previous_marker == SOI && payload_length >= header) {
        if (!make_available(r, 2 + header)) return incomplete(s);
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
    if (jfif_record->thumbnail && r.caller_buffer && 3 * pixels <= JPEG_THUMBNAIL_BUFFER_SIZE &&
        payload_length >= header + 3 * pixels) {
        r.pos += 2 + header;
        if (!copy_out(r, jfif_record->thumbnail, 3 * pixels)) return incomplete(s);
    }
    return {};
}

// Adobe APP14: its last byte says whether the components were transformed from RGB (1: YCbCr)
// or coded as they are (0).
action_result on_app14(parse_state& s, uint32_t payload_length) {
    source_reader& r = s.r;
    s.mix = segment_mix::other;
    const uint32_t adobe_length = 12;  // "Adobe", version, two flag words, transform
    if (payload_length < adobe_length) return {};
    if (!make_available(r, 2 + adobe_length)) return incomplete(s);
    const uint8_t* p = r.at() + 2;
    if (!std::memcmp(p, "Adobe", 5)) s.header.adobe_transform = p[11];
    return {};
}

// DQT (B.2.4.1): each 8-bit table goes to its destination Tq, a later one replacing an earlier
// one; a 16-bit table (not baseline) ends the reading of its segment, unless extended decoding
// reads it (encoders write them for coarse tables, under SOF1 or SOF2 frames).
action_result on_dqt(parse_state& s, uint32_t segment_end) {
    source_reader& r = s.r;
    note_table_segment(s);
    uint32_t start = r.offset() + 2;
    if (segment_end <= start) return header_invalid(s);
    while (start < segment_end) {
        seek_to(r, start);
        if (!make_available(r, 1)) return incomplete(s);
        uint8_t precision_and_id = r.at()[0];
        int precision = precision_and_id >> 4;
        if (precision && !(s.extended_decoding && precision == 1)) break;
        uint32_t table_bytes = quant_table_bytes(precision);
        if (segment_end - start < table_bytes) return header_invalid(s);
        if (!make_available(r, table_bytes)) return incomplete(s);
        read_quant_values(r.at(), s.header.tables.quant[precision_and_id & 3]);
        ++s.header.tables.quant_read;
        start += table_bytes;
    }
    return {};
}

// SOF0 (B.2.2): baseline frames of 8-bit precision; component 1 sets the sampling code, the
// chroma components must be sampled 1x1 (the decoder treats them so).
action_result on_sof0(parse_state& s, uint32_t segment_length) {
    source_reader& r = s.r;
    file_info* info = s.info;
    frame_header& frame = s.header.frame;
    s.mix = segment_mix::other;
    s.header.frame_found = true;
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    if (payload_length < 9 || !make_available(r, 2 + 9)) return header_invalid(s);
    const uint8_t* p = r.at() + 2;
    if (p[0] != 8) return header_invalid(s);
    int components = p[5];
    if ((components == 1 || components == 3) && payload_length < uint32_t(6 + 3 * components))
        return header_invalid(s);
    if (components == 3 && !make_available(r, 2 + 15)) return header_invalid(s);
    p = r.at() + 2;
    frame.precision = p[0];
    frame.lines = be16(p + 1);
    frame.samples_per_line = be16(p + 3);
    frame.component_count = uint8_t(components);
    for (int i = 0; i < (components == 3 ? 3 : 1); ++i) {
        const uint8_t* c = p + 6 + 3 * i;
        frame.components[i] = {c[0], uint8_t(c[1] >> 4), uint8_t(c[1] & 15), uint8_t(c[2] & 3)};
    }
    // A width of 0 is invalid (B.2.2); a height of 0 leaves the height to a DNL segment, which
    // the decoder does not read: either would decode nothing and report success.
    if (frame.samples_per_line == 0) return header_invalid(s);
    if (frame.lines == 0) return failed(s, message::unsupported_format);
    info->components = uint16_t(components);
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
            return failed(s, message::subsampling);
    }
    if (components == 3 && (p[10] != 0x11 || p[13] != 0x11)) {
        info->sampling = 0;
        return failed(s, message::subsampling);
    }
    return {};
}

// Extended decoding on: any SOFn (B.2.2). The coding processes it does not decode are refused
// by name; SOF0, SOF1 and SOF2 frames of 8-bit precision and one or three components are read
// with their sampling factors, which must be 1..4 and divide the largest ones.
action_result on_extended_frame(parse_state& s, uint16_t marker, uint32_t segment_length) {
    source_reader& r = s.r;
    s.mix = segment_mix::other;
    s.header.frame_found = true;
    if (int16_t refusal = refuse_frame_process(marker, r.name)) return {refusal, false};
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    if (payload_length < 6 || !make_available(r, 2 + 6)) return header_invalid(s);
    const uint8_t* p = r.at() + 2;
    int components = p[5];
    if (int16_t refusal = refuse_frame_samples(p[0], components, r.name)) return {refusal, false};
    if (payload_length < uint32_t(6 + 3 * components) ||
        !make_available(r, uint32_t(2 + 6 + 3 * components)))
        return header_invalid(s);
    p = r.at() + 2;
    frame_header& frame = s.header.frame;
    frame.process = uint8_t(marker & 0xFF);
    frame.precision = p[0];
    frame.lines = be16(p + 1);
    frame.samples_per_line = be16(p + 3);
    frame.component_count = uint8_t(components);
    for (int i = 0; i < components && i < 3; ++i) {
        const uint8_t* c = p + 6 + 3 * i;
        frame.components[i] = {c[0], uint8_t(c[1] >> 4), uint8_t(c[1] & 15), uint8_t(c[2] & 3)};
    }
    if (frame.samples_per_line == 0) return header_invalid(s);
    if (frame.lines == 0) return failed(s, message::unsupported_format);
    s.info->components = uint16_t(components);
    s.info->sampling = 0;
    if (components != 1 && components != 3) return {};  // refused by the checks after the scan
    int16_t code = 0;
    if (int16_t status = classify_sampling(frame, r.name, &code)) return {status, false};
    s.info->sampling = uint32_t(code);
    return {};
}

// DHT (B.2.4.2): at most four tables per stream, kept in the order they come.
action_result on_dht(parse_state& s, uint32_t segment_end) {
    source_reader& r = s.r;
    header_tables& tables = s.header.tables;
    note_table_segment(s);
    uint32_t start = r.offset() + 2;
    // Extended decoding reads every table of the segment, by its class and destination.
    const bool extended = s.extended_decoding;
    while (start < segment_end && (tables.huffman_read < 4 || extended)) {
        if (segment_end - start < 17) return header_invalid(s);
        seek_to(r, start);
        if (!make_available(r, 17)) return header_invalid(s);
        uint8_t class_and_id = r.at()[0];
        int count = 0;
        for (int i = 1; i <= 16; ++i) count += r.at()[i];
        bool dc =
            extended ? (class_and_id >> 4) == 0 : class_and_id == 0x00 || class_and_id == 0x01;
        int capacity = dc ? dc_symbol_limit : ac_symbol_limit;
        if (count > capacity || uint32_t(17 + count) > segment_end - start ||
            !counts_fit_code_space(r.at() + 1))
            return header_invalid(s);
        if (extended && (class_and_id >> 4 > 1 || (class_and_id & 15) > 3))
            return header_invalid(s);
        if (!make_available(r, uint32_t(17 + count))) return header_invalid(s);
        if (tables.huffman_read < 4) {
            huffman_table_definition& table = tables.huffman[tables.huffman_read++];
            table.class_and_id = class_and_id;
            table.count = uint16_t(count);
            std::memcpy(table.bits_and_values, r.at() + 1, size_t(16 + count));
        }
        if (extended) keep_in_force(s.header.huffman_in_force, r.at(), count);
        start += uint32_t(17 + count);
    }
    return {};
}

// DRI (B.2.4.4).
action_result on_dri(parse_state& s, uint32_t segment_length) {
    source_reader& r = s.r;
    s.mix = segment_mix::other;
    if (segment_length < 4 || !make_available(r, 4)) return header_invalid(s);
    uint16_t interval = be16(r.at() + 2);
    s.header.restart_interval = interval;
    s.info->restart_interval = interval;
    if (interval) s.restart_markers = true;
    return {};
}

int32_t estimate_quality(int16_t first_entry, int base_first_entry) {
    if (first_entry == 1) return -8;
    return ((first_entry + 1) * 8) / base_first_entry - 8;
}

// The first entry of the table a frame component is dequantised with: the stream's own, else
// the one in force.
int16_t first_quant_entry(const parse_state& s, int component) {
    int id = s.header.frame.components[component].quant_table;
    const quant_table_definition& own = s.header.tables.quant[id];
    return own.defined ? own.values[0] : s.tables_in_force[id][0];
}

// SOS (B.2.3): the scan header, the data start and the quality estimate. A colour frame must be
// decoded from one scan holding all three components. The scan's table selectors are read when
// the segment is all there; the query needs no more than the component count.
action_result on_sos(parse_state& s, uint32_t marker_offset, uint32_t segment_length,
                     uint32_t segment_end) {
    source_reader& r = s.r;
    scan_header& scan = s.header.scan;
    s.mix = segment_mix::other;
    if (segment_length < 3 || !make_available(r, 3)) return header_invalid(s);
    int scan_components = r.at()[2];
    if (segment_length < uint32_t(2 + 1 + 2 * scan_components + 3)) return header_invalid(s);
    if (s.header.frame_found && s.info->components == 3 && scan_components != 3 &&
        !s.extended_decoding)
        return failed(s, message::unsupported_format);
    scan.component_count = uint8_t(scan_components);
    uint32_t whole = uint32_t(2 + 1 + 2 * scan_components + 3);
    if (scan_components <= 4 && make_available(r, whole)) {
        const uint8_t* p = r.at() + 3;
        for (int j = 0; j < scan_components; ++j, p += 2)
            scan.components[j] = {p[0], uint8_t(p[1] >> 4), uint8_t(p[1] & 15)};
        scan.spectral_start = p[0];
        scan.spectral_end = p[1];
        scan.approximation = p[2];
        scan.whole = true;
    } else if (r.failure) {
        return {r.failure, false};
    }
    s.data_start = s.compact ? 16 : marker_offset + segment_length + 2;
    s.data_position = segment_end;
    s.y_quality = estimate_quality(first_quant_entry(s, 0), base_luma_quant[0]);
    s.c_quality = estimate_quality(first_quant_entry(s, 1), base_chroma_quant[0]);
    return {0, true};
}

// COM (B.2.4.5): the first comment of the parse goes to the caller's 145-byte buffer; a shorter
// comment is followed by zeros there.
action_result on_com(parse_state& s, uint32_t segment_length) {
    source_reader& r = s.r;
    note_table_segment(s);
    if (s.compact || s.first_comment_seen) return {};
    s.first_comment_seen = true;
    auto* jfif_record = static_cast<jfif_info*>(r.ctl->info);
    if (!jfif_record || !jfif_record->comment) return {};
    constexpr uint32_t comment_size = JPEG_COMMENT_BUFFER_SIZE;
    uint32_t payload_length = segment_length >= 2 ? segment_length - 2 : 0;
    uint32_t take = payload_length < comment_size ? payload_length : comment_size;
    std::memset(jfif_record->comment, 0, comment_size);
    r.pos += 2;
    if (!copy_out(r, reinterpret_cast<uint8_t*>(jfif_record->comment), take)) return incomplete(s);
    return {};
}

// ---- Steps of the parse ----------------------------------------------------------------------

// The compact file branch: the header writer completes the templates and writes the
// tables-only file beside the compact file; the completed head is rebuilt in the buffer in front
// of the compact file's entropy-coded data.
bool rebuild_compact_head(source_reader& r, file_info* info) {
    char drive[_MAX_DRIVE], dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
    char tables_name[_MAX_PATH];
    _splitpath(r.name, drive, dir, name, ext);
    _makepath(tables_name, drive, dir, "ZIVOJPEG", ".DAT");
    // A directory that cannot take the file leaves the parse to go on with the completed head.
    write_jpeg_header(tables_name, r.name, info);
    const uint8_t* head = info->components == 1 ? grey_header_template : colour_header_template;
    uint32_t head_size = info->components == 1 ? grey_template_size : colour_template_size;
    std::memcpy(r.buf, header_prefix, header_prefix_size);
    std::memcpy(r.buf + header_prefix_size, head, head_size);
    return reread_file_behind(r, header_prefix_size + head_size, 16);
}

bool is_jpeg_dib_file(const source_reader& r) {
    return r.valid >= 54 && r.buf[0] == 'B' && r.buf[1] == 'M' && r.buf[14] == 68 &&
           !std::memcmp(r.buf + 30, "JPEG", 4);
}

// A refill of the search for markers; one that begins with more than the limit read outside a
// chain of segments is the search's last.
bool search_refill(parse_state& s) {
    uint32_t before = s.r.total;
    if (!refill_source(s.r)) return false;
    if ((!s.chain && int32_t(before) > s.limit) || s.r.exhausted) s.search_ended = true;
    return true;
}

// The marker scan (B.2): every marker in a chain that starts at an SOI is acted on, up to the
// first SOS or EOI. The read limit bounds the search outside such a chain; inside it the scan
// moves from segment to segment by their lengths, so that a stream whose metadata (Exif
// thumbnails, colour profiles, XMP) runs past the limit is still read to its frame and scan.
// Fill bytes (0xFF) before a marker (B.1.1.2) are passed over without breaking the chain.
action_result scan_markers(parse_state& s) {
    source_reader& r = s.r;
    file_info* info = s.info;
    for (;;) {
        if (r.pos >= r.valid && s.search_ended) return {};
        while ((r.pos > r.valid || r.valid - r.pos < 4) && !s.search_ended)
            if (!search_refill(s)) return {r.failure, false};
        if (r.pos >= r.valid) return {};

        uint32_t marker_offset = r.offset();
        uint8_t byte = r.buf[r.pos++];
        if (byte != 0xFF || r.pos >= r.valid) {
            s.chain = false;
            continue;
        }
        if (r.buf[r.pos] == 0xFF) continue;  // a fill byte: the marker is still to come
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
            s.search_ended = true;
            return {};
        } else if (marker == SOI) {
            s.chain = true;
            s.restart_markers = false;
            s.header.restart_interval = 0;
            info->restart_interval = 0;
            info->soi_offset = marker_offset;
        } else if (marker == APP0) {
            result = on_app0(s, payload_length);
        } else if (marker == APP14) {
            result = on_app14(s, payload_length);
        } else if (marker == DQT) {
            result = on_dqt(s, segment_end);
        } else if (s.extended_decoding && is_frame_marker(marker)) {
            result = on_extended_frame(s, marker, length);
        } else if (marker == SOF0) {
            result = on_sof0(s, length);
        } else if (marker == DHT) {
            result = on_dht(s, segment_end);
        } else if (marker == DRI) {
            result = on_dri(s, length);
        } else if (marker == SOS) {
            result = on_sos(s, marker_offset, length, segment_end);
        } else if (marker == COM) {
            result = on_com(s, length);
        } else if (marker == EOI) {
            s.stopped_at_marker = true;
            s.data_start = marker_offset + 2;
            s.search_ended = true;
            if (s.chain) s.tables_only_eoi = true;
            return {};
        } else {
            s.mix = segment_mix::other;
        }
        if (result.status || result.stop) return result;
        seek_to(r, segment_end);
    }
}

// A colour frame stored as RGB: an Adobe segment that says its components were not
// transformed, or, without one, the component identifiers 'R', 'G' and 'B'. A JFIF stream is
// YCbCr by its definition whatever else it says, as other decoders read it.
bool stored_as_rgb(const jpeg_header& header, int16_t kind) {
    if (header.frame.component_count != 3 || kind == STREAM_JFIF) return false;
    if (header.adobe_transform >= 0) return header.adobe_transform == adobe_transform_none;
    const frame_component* c = header.frame.components;
    return c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B';
}

// The decoder takes each block's DC and AC codes from one of two table pairs: a scan whose
// component names different DC and AC tables, or a table beyond the second, cannot be decoded.
bool scan_tables_decodable(const jpeg_header& header) {
    int count = header.frame.component_count == 3 ? 3 : 1;
    for (int j = 0; j < count; ++j) {
        const scan_component& c = header.scan.components[j];
        if (c.dc_table != c.ac_table || c.dc_table > 1) return false;
    }
    return true;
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

int16_t parse_jpeg_header(source_reader& reader, jpeg_control* ctl, const char* name, int32_t limit,
                          const int16_t (*tables_in_force)[64], jpeg_header* header,
                          file_info* info) {
    // 1. Reset.
    *header = jpeg_header{};
    // Until a scan header says otherwise, luminance takes the first table pair and both
    // chrominance components the second.
    header->scan.components[1] = header->scan.components[2] = {0, 1, 1};
    info->restart_interval = 0;
    info->file_type = 0;
    info->components = 0;
    info->row_order = 0;
    ctl->image_kind = 0;  // a kind left by an earlier request must not steer this parse

    // 2. The source, its working buffer and the first fill (for a file also its length and
    // whether it ends with EOI).
    if (int16_t status = open_source(reader, ctl, name)) return status;
    source_reader& r = reader;
    parse_state s{r, *header, info, tables_in_force, limit};

    // 3. JPEG DIB file test.
    bool ends_with_eoi = r.ends_with_eoi;
    const BITMAPINFOHEADER* dib_header = r.dib;
    BITMAPINFOHEADER file_header;
    if (r.kind != SourceMemDib && is_jpeg_dib_file(r)) {
        s.jpeg_dib_file = true;
        ends_with_eoi = false;
        std::memcpy(&file_header, r.buf + 14, sizeof file_header);
        dib_header = &file_header;
    }

    // 4. Density.
    if (dib_header) {
        info->density_units = 3;
        info->x_density = uint32_t(dib_header->biXPelsPerMeter);
        info->y_density = uint32_t(dib_header->biYPelsPerMeter);
    } else {
        info->density_units = 0;
        info->x_density = 1;
        info->y_density = 1;
    }

    // 5. Compact file test.
    if (ends_with_eoi && r.valid >= 16 && read_compact_header(r.buf, info)) {
        s.compact = true;
        header->frame_found = true;
        s.restart_markers = info->restart_interval != 0;
        ctl->y_quality = int16_t(info->y_quality);
        ctl->c_quality = int16_t(info->c_quality);
        info->file_type = FILE_JPEG;
        s.kind = STREAM_COMPACT;
        ctl->image_kind = STREAM_COMPACT;
        if (!rebuild_compact_head(r, info)) return r.failure;
    } else {
        header->frame_found = false;
        info->sampling = 0;
        info->file_type = 0;
        info->pixel_type = 0;
    }

    // 6. Foreign format test.
    if (!s.compact && r.valid >= 5 && !std::memcmp(r.buf, "hsi1\0", 5))
        return fail(message::foreign_format, r.name);

    // 7. The marker scan.
    s.search_ended = r.exhausted;
    action_result scanned = scan_markers(s);
    if (scanned.status) return scanned.status;

    // 8. Colour kind by component count.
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

    // 9. Tables-only stream (B.5): table segments only, ended by an EOI in an unbroken chain.
    if (s.mix == segment_mix::tables && s.tables_only_eoi) {
        s.kind = STREAM_TABLES_ONLY;
        ctl->image_kind = STREAM_TABLES_ONLY;
    }

    // 10. Checks. A frame without a scan is refused whatever the source; so are frames the
    // decoder would decode wrongly: stored as RGB, or with table selectors it cannot follow.
    if (s.kind != STREAM_COMPACT && s.kind != STREAM_TABLES_ONLY) {
        bool frame_found = header->frame_found;
        if (!frame_found && s.kind == 0) return fail(message::unsupported_format, r.name);
        if (frame_found && s.stopped_at_marker) return fail(message::invalid_jpeg, r.name);
        if (!frame_found || info->sampling == 0 || info->pixel_type == 0 || s.data_start == 0)
            return fail(message::header_invalid, r.name);
        bool decodable = scan_tables_decodable(*header);
        if (s.extended_decoding && s.kind != STREAM_COMPACT) {
            // The frame goes to the extended decoder when the baseline one cannot take it.
            header->extended = lib.extended_decoding == EXTENDED_DECODING_ALL ||
                               !baseline_decodes(*header, info->sampling) || !decodable;
            decodable = true;
        }
        if (stored_as_rgb(*header, s.kind) || !decodable)
            return fail(message::unsupported_format, r.name);
    }

    // 11. The reader stands at the entropy-coded data.
    if (s.data_position) seek_to(r, s.data_position);

    // 12. The stream kind when no segment set one.
    if (s.kind == 0) {
        s.kind = s.jpeg_dib_file ? STREAM_JPEG_DIB : STREAM_JPEG;
        ctl->image_kind = s.kind;
    }

    // 13. A stream that lacks its own tables is decoded with the tables last loaded.
    // The extended decoder takes each scan's tables as they come, between the scans.
    if ((ctl->image_kind == STREAM_JPEG || ctl->image_kind == STREAM_JFIF) && !header->extended) {
        const header_tables& t = header->tables;
        bool complete = info->components == 1 ? t.quant_read >= 1 && t.huffman_read >= 2
                                              : t.quant_read >= 2 && t.huffman_read >= 4;
        if (!complete) ctl->image_kind = STREAM_NO_TABLES;
    }

    // 14. Results.
    info->file_type = FILE_JPEG;
    info->width = header->frame.samples_per_line;
    info->height = header->frame.lines;
    info->data_offset = s.data_start;
    info->image_kind = uint32_t(s.kind);
    info->y_quality = s.y_quality;
    info->c_quality = s.c_quality;
    return 0;
}

}  // namespace zj
