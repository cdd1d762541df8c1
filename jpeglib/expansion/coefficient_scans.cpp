// The scan pass: each scan header checked, its tables derived, its MCUs decoded block by block
// into the coefficient buffer, then the markers up to the next scan read.
#include "expansion/coefficient_scans.h"

#include "decode/block_decoder.h"
#include "decode/huffman.h"
#include "decode/inverse_dct.h"
#include "decode/progressive_blocks.h"
#include "decode/quant_tables.h"
#include "decode/restart_check.h"
#include "expansion/entropy_input.h"
#include "formats/scan_sequence.h"
#include "state/callbacks.h"
#include "state/messages.h"

namespace zj {

namespace {

constexpr int scan_limit = 500;

// The five kinds of scan (the sequential one, and G.1.1.1's four progressive ones).
enum class scan_kind { sequential, dc_first, dc_refine, ac_first, ac_refine };

// A scan made ready for decoding: its components (geometry indices) with their tables, its band
// and bit positions, its restart interval.
struct scan_plan {
    scan_kind kind = scan_kind::sequential;
    int count = 0;
    int component[max_frame_components] = {};
    const dc_huffman_table* dc[max_frame_components] = {};
    const ac_huffman_table* ac[max_frame_components] = {};
    int ss = 0, se = 63, al = 0;
    uint16_t restart_interval = 0;
    bool lenient_restarts = false;  // the sequential decoder's: a restart marker before any MCU
};

// The tables of the scan being decoded, by destination (the library is serialised: one scan
// at a time).
dc_huffman_table scan_dc_tables[4];
ac_huffman_table scan_ac_tables[4];

// The table of destination `id` for the scan: the stream's last definition, else the one the
// decoder holds for its class (tables loaded before, as an abbreviated stream relies on).
const dc_huffman_table* dc_table_for(const destination_tables& in_force, int id) {
    if (!in_force.dc_defined[id]) return &dc_tables[id & 1];
    const huffman_table_definition& d = in_force.dc[id];
    derive_dc_table_into(scan_dc_tables[id], d.bits_and_values, d.count);
    return &scan_dc_tables[id];
}
const ac_huffman_table* ac_table_for(const destination_tables& in_force, int id) {
    if (!in_force.ac_defined[id]) return &ac_tables[id & 1];
    const huffman_table_definition& d = in_force.ac[id];
    derive_ac_table_into(scan_ac_tables[id], d.bits_and_values, d.count);
    return &scan_ac_tables[id];
}

// The quantisation table in force for Tq: the stream's, else the one loaded before.
const int16_t* quant_in_force(const jpeg_header& h, int tq) {
    return h.tables.quant[tq].defined ? h.tables.quant[tq].values : quant_tables[tq];
}

// Checks the scan header against the frame (B.2.3, G.1.1.1.1) and plans it; the status of a
// header that breaks the syntax.
int16_t plan_scan(const extended_request& request, extended_frame& frame, scan_plan& plan) {
    const jpeg_header& h = request.header;
    const scan_header& scan = h.scan;
    const frame_geometry& g = frame.geometry;
    const char* name = request.source.name;
    auto invalid = [&] { return fail(message::header_invalid, name); };
    if (scan.component_count < 1 || scan.component_count > g.components) return invalid();
    plan = scan_plan{};
    plan.count = scan.component_count;
    int blocks = 0;
    bool used[max_frame_components] = {};
    for (int j = 0; j < plan.count; ++j) {
        const scan_component& sc = scan.components[j];
        int c = 0;
        while (c < g.components && frame.ids[c] != sc.selector) ++c;
        if (c == g.components || used[c] || sc.dc_table > 3 || sc.ac_table > 3) return invalid();
        used[c] = true;
        plan.component[j] = c;
        blocks += g.c[c].h * g.c[c].v;
    }
    if (plan.count > 1 && blocks > 10) return invalid();
    plan.ss = scan.spectral_start;
    plan.se = scan.spectral_end;
    int ah = scan.approximation >> 4;
    plan.al = scan.approximation & 15;
    plan.restart_interval = h.restart_interval;
    if (h.frame.process != 0xC2) {
        if (plan.ss != 0 || plan.se != 63 || ah != 0 || plan.al != 0) return invalid();
        plan.kind = scan_kind::sequential;
        plan.lenient_restarts = true;
    } else {
        bool dc = plan.ss == 0;
        if (plan.se > 63 || plan.ss > plan.se || (dc && plan.se != 0) || (!dc && plan.count != 1) ||
            ah > 13 || plan.al > 13)
            return invalid();
        plan.kind = dc ? (ah ? scan_kind::dc_refine : scan_kind::dc_first)
                       : (ah ? scan_kind::ac_refine : scan_kind::ac_first);
    }
    for (int j = 0; j < plan.count; ++j) {
        const scan_component& sc = scan.components[j];
        bool needs_dc = plan.kind == scan_kind::sequential || plan.kind == scan_kind::dc_first;
        bool needs_ac = plan.kind == scan_kind::sequential || plan.kind == scan_kind::ac_first ||
                        plan.kind == scan_kind::ac_refine;
        if (needs_dc) plan.dc[j] = dc_table_for(h.huffman_in_force, sc.dc_table);
        if (needs_ac) plan.ac[j] = ac_table_for(h.huffman_in_force, sc.ac_table);
        // The component's quantisation table is the one in force at its first scan.
        int c = plan.component[j];
        if (!frame.quant_taken[c]) {
            natural_quant(quant_in_force(h, h.frame.components[c].quant_table), frame.quant[c]);
            frame.quant_taken[c] = true;
        }
    }
    return 0;
}

// The state a scan keeps from block to block (F.2.1.3.1, G.1.2.2): the DC predictors of its
// components and the blocks left in the current end-of-band run.
struct scan_state {
    int16_t predictor[3] = {0, 0, 0};
    uint32_t eob_run = 0;
    uint16_t restart_count = 0;
};

template <scan_kind K>
inline void decode_unit(bit_reader& r, const scan_plan& p, int j, scan_state& s, int16_t* block) {
    if constexpr (K == scan_kind::sequential)
        s.predictor[j] = decode_block_with(r, s.predictor[j], *p.dc[j], *p.ac[j], block);
    else if constexpr (K == scan_kind::dc_first)
        s.predictor[j] = decode_dc_first(r, *p.dc[j], s.predictor[j], p.al, block);
    else if constexpr (K == scan_kind::dc_refine)
        decode_dc_refine(r, p.al, block);
    else if constexpr (K == scan_kind::ac_first)
        decode_ac_first(r, *p.ac[j], p.ss, p.se, p.al, s.eob_run, block);
    else
        decode_ac_refine(r, *p.ac[j], p.ss, p.se, p.al, s.eob_run, block);
}

// The position in the first pass: the bytes of the source decoded so far, of its length when it
// has one; else the rows of the current scan.
struct pass_progress {
    uint64_t length = 0;  // 0: unknown
};

void report_progress(const extended_request& request, const pass_progress& progress,
                     const bit_reader& reader, uint32_t row, uint32_t rows) {
    const source_reader& in = request.source;
    if (progress.length)
        call_meter_pass(1, 2, in.base() + reader_position(reader).offset, progress.length);
    else
        call_meter_pass(1, 2, row, rows);
}

// One scan's MCUs (A.2.2 non-interleaved: each block of the component's own extent is an MCU;
// A.2.3 interleaved: Hj x Vj blocks of each component per MCU of the frame).
template <scan_kind K>
int16_t decode_scan_units(extended_request& request, const extended_frame& frame,
                          const coefficient_buffer& buffer, const scan_plan& p,
                          const pass_progress& progress, bit_reader& reader) {
    const frame_geometry& g = frame.geometry;
    source_reader& in = request.source;
    scan_state s;
    const bool single = p.count == 1;
    const component_geometry& first = g.c[p.component[0]];
    const uint32_t wide = single ? first.scan_blocks_wide : g.mcus_wide;
    const uint32_t high = single ? first.scan_blocks_high : g.mcus_high;
    const uint32_t margin = 1024;
    for (uint32_t y = 0; y < high; ++y) {
        if (abort_requested()) return request.ctl->status = JPEG_ABORTED;
        report_progress(request, progress, reader, y, high);
        for (uint32_t x = 0; x < wide; ++x) {
            bool due = advance_restart_count(s.restart_count, p.restart_interval);
            if (int16_t status = refill_entropy(in, reader, margin)) return status;
            // No interval ends before the scan's first MCU: its first byte is data, even when
            // a marker follows it (a DC scan's interval of one block can be one byte).
            bool first_unit = x == 0 && y == 0;
            if (due && !first_unit && (p.restart_interval || p.lenient_restarts) &&
                restart_check(reader, s.predictor))
                s.eob_run = 0;
            if (single) {
                decode_unit<K>(reader, p, 0, s, buffer.block(g, p.component[0], x, y));
            } else {
                for (int j = 0; j < p.count; ++j) {
                    int c = p.component[j];
                    const component_geometry& k = g.c[c];
                    for (int v = 0; v < k.v; ++v)
                        for (int h = 0; h < k.h; ++h)
                            decode_unit<K>(reader, p, j, s,
                                           buffer.block(g, c, x * uint32_t(k.h) + uint32_t(h),
                                                        y * uint32_t(k.v) + uint32_t(v)));
                }
            }
            if (int16_t status = check_entropy_reader(in, reader)) return status;
        }
    }
    return 0;
}

int16_t decode_scan(extended_request& request, const extended_frame& frame,
                    const coefficient_buffer& buffer, const scan_plan& p,
                    const pass_progress& progress, bit_reader& reader) {
    switch (p.kind) {
        case scan_kind::sequential:
            return decode_scan_units<scan_kind::sequential>(request, frame, buffer, p, progress,
                                                            reader);
        case scan_kind::dc_first:
            return decode_scan_units<scan_kind::dc_first>(request, frame, buffer, p, progress,
                                                          reader);
        case scan_kind::dc_refine:
            return decode_scan_units<scan_kind::dc_refine>(request, frame, buffer, p, progress,
                                                           reader);
        case scan_kind::ac_first:
            return decode_scan_units<scan_kind::ac_first>(request, frame, buffer, p, progress,
                                                          reader);
        case scan_kind::ac_refine:
            return decode_scan_units<scan_kind::ac_refine>(request, frame, buffer, p, progress,
                                                           reader);
    }
    return 0;
}

uint64_t source_length(const source_reader& in) {
    switch (in.kind) {
        case SourceFile:
            return in.file_length;
        case SourceMemDib:
            return uint64_t(in.total) + in.dib_left;
        default:
            return 0;
    }
}

}  // namespace

int16_t decode_scans(extended_request& request, extended_frame& frame,
                     const coefficient_buffer& buffer) {
    source_reader& in = request.source;
    pass_progress progress{source_length(in)};
    bit_reader reader{};
    for (int scans = 1;; ++scans) {
        // A damaged stream of endless scan headers would decode the whole frame for each one:
        // no real image has as many scans (three components refined bit by bit in every band
        // take far fewer).
        if (scans > scan_limit) return fail(message::header_invalid, in.name);
        scan_plan plan;
        if (int16_t status = plan_scan(request, frame, plan)) return status;
        if (int16_t status = first_entropy_input(in, reader)) return status;
        if (int16_t status = decode_scan(request, frame, buffer, plan, progress, reader))
            return status;
        // The markers that follow begin where the scan's data ended: the rest of the current
        // byte is padding (F.1.2.3), and bytes before the next marker are passed over.
        bit_position at = reader_position(reader);
        in.pos = at.offset < in.valid ? uint32_t(at.offset) : in.valid;
        bool more = false;
        if (int16_t status = read_next_scan(in, request.header, &more)) return status;
        if (!more) break;
    }
    call_meter_pass(1, 2, 1, 1);
    return 0;
}

}  // namespace zj
