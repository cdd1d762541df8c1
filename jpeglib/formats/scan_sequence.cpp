/*
 * Walks the marker stream between two scans, updating the caller's header in place so that tables
 * and the restart interval carry over to later scans until redefined. read_next_scan works out
 * each segment's bounds as stream offsets, hands them to the matching reader and then seeks to the
 * segment's end, wherever that reader stopped. Offsets are used because a refill shifts the
 * buffer's contents, which also makes pointers from r.at() stale after make_available.
 */
#include "formats/scan_sequence.h"

#include "formats/extended_frame.h"
#include "state/messages.h"

namespace zj {

namespace {

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// make_available returns false both for a failed read and for a source that ends early; a recorded
// read failure keeps its own status, and anything else becomes an invalid header.
int16_t damaged(const source_reader& r) {
    return r.failure ? r.failure : fail(message::header_invalid, r.name);
}

// DHT (B.2.4.2): every table of the segment becomes the one in force for its class and Th.
int16_t read_huffman_tables(source_reader& r, uint32_t start, uint32_t end, jpeg_header& h) {
    while (start < end) {
        // A table is one class and number byte, 16 code-length counts and then the symbols. With
        // 12 symbols it takes 17 + 12 = 29 bytes, so a segment of length 31 ends exactly after it.
        if (end - start < 17) return damaged(r);
        seek_to(r, start);
        if (!make_available(r, 17)) return damaged(r);
        const uint8_t* p = r.at();
        int count = 0;
        for (int i = 1; i <= 16; ++i) count += p[i];
        bool dc = (p[0] >> 4) == 0;
        int capacity = dc ? dc_symbol_limit : ac_symbol_limit;
        if ((p[0] >> 4) > 1 || (p[0] & 15) > 3 || count > capacity ||
            uint32_t(17 + count) > end - start || !counts_fit_code_space(p + 1))
            return damaged(r);
        if (!make_available(r, uint32_t(17 + count))) return damaged(r);
        keep_in_force(h.huffman_in_force, r.at(), count);
        start += uint32_t(17 + count);
    }
    return 0;
}

// DQT (B.2.4.1): tables of 8 or 16 bits by Tq.
int16_t read_quant_tables(source_reader& r, uint32_t start, uint32_t end, jpeg_header& h) {
    while (start < end) {
        seek_to(r, start);
        if (!make_available(r, 1)) return damaged(r);
        int precision = r.at()[0] >> 4;
        uint32_t bytes = quant_table_bytes(precision);
        if (precision > 1 || end - start < bytes || !make_available(r, bytes)) return damaged(r);
        read_quant_values(r.at(), h.tables.quant[r.at()[0] & 3]);
        start += bytes;
    }
    return 0;
}

// SOS (B.2.3).
int16_t read_scan_header(source_reader& r, uint32_t length, jpeg_header& h) {
    if (length < 3 || !make_available(r, 5)) return damaged(r);
    int count = r.at()[4];
    // The length covers itself (2), the count (1), two bytes per component and three closing
    // bytes: 12 for three components.
    if (count < 1 || count > 4 || length != uint32_t(6 + 2 * count)) return damaged(r);
    if (!make_available(r, 2 + length)) return damaged(r);
    const uint8_t* p = r.at() + 5;
    scan_header& scan = h.scan;
    scan.component_count = uint8_t(count);
    for (int j = 0; j < count; ++j, p += 2)
        scan.components[j] = {p[0], uint8_t(p[1] >> 4), uint8_t(p[1] & 15)};
    scan.spectral_start = p[0];
    scan.spectral_end = p[1];
    scan.approximation = p[2];
    scan.whole = true;
    return 0;
}

}  // namespace

int16_t read_next_scan(source_reader& r, jpeg_header& h, bool* scan_found) {
    *scan_found = false;
    for (;;) {
        // Here failure is 0 at a plain end of source, so the caller gets success with no scan
        // found.
        if (!make_available(r, 2)) return r.failure;  // the source ended: no more scans
        const uint8_t* p = r.at();
        if (p[0] != 0xFF || p[1] == 0xFF) {  // data left over, or a fill byte
            // Advancing by one byte lets the second 0xFF of a pair still begin a marker.
            ++r.pos;
            continue;
        }
        uint8_t marker = p[1];
        if (marker == 0xD9) return 0;  // EOI
        // These codes carry no length field, so they must be passed before one is read.
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            r.pos += 2;  // a stuffed zero, TEM or a restart marker left after the data
            continue;
        }
        if (!make_available(r, 4)) return r.failure;
        uint32_t length = be16(r.at() + 2);
        if (length < 2) return damaged(r);
        uint32_t start = r.offset() + 4, end = r.offset() + 2 + length;
        int16_t status = 0;
        if (marker == 0xC4) {
            status = read_huffman_tables(r, start, end, h);
        } else if (marker == 0xDB) {
            status = read_quant_tables(r, start, end, h);
        } else if (marker == 0xDD) {
            if (length < 4 || !make_available(r, 6)) return damaged(r);
            h.restart_interval = be16(r.at() + 4);
        } else if (marker == 0xDA) {
            if ((status = read_scan_header(r, length, h))) return status;
            seek_to(r, end);
            *scan_found = true;
            return 0;
        } else if (is_frame_marker(uint16_t(0xFF00 | marker))) {
            return damaged(r);  // one frame per image
        }
        if (status) return status;
        // The target may lie beyond the buffered bytes; the next make_available drops what was
        // skipped.
        seek_to(r, end);
    }
}

}  // namespace zj
