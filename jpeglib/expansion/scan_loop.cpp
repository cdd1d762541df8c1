// The scan loop: checks the request, reads the header, sets up the destination, then decodes
// the baseline scan (ISO/IEC 10918-1 F.2) one strip of MCU rows at a time, keeping the input
// buffer topped up, resynchronising at restart intervals (F.2.2.5 / E.2.4), calling the abort
// and meter procedures and delivering each strip.
#include "expansion/scan_loop.h"

#include <cstring>

#include "decode/bit_reader.h"
#include "decode/block_decoder.h"
#include "decode/inverse_dct.h"
#include "decode/mcu_writer.h"
#include "decode/quant_tables.h"
#include "decode/restart_check.h"
#include "decode/table_memory.h"
#include "decode/upsampling.h"
#include "expansion/buffer_sizes.h"
#include "expansion/entropy_input.h"
#include "expansion/extended_expansion.h"
#include "expansion/header_tables.h"
#include "expansion/strip_output.h"
#include "formats/jpeg_header_parser.h"
#include "formats/output_file.h"
#include "formats/source_reader.h"
#include "platform/kernel.h"
#include "state/callbacks.h"
#include "state/library_state.h"
#include "state/messages.h"
#include "state/static_input_buffer.h"

namespace zj {

namespace {

constexpr uint32_t least_input = 2048;

enum class output_path { grey, sixteen_bit, twenty_four_bit, raw, none };

// The shape of one MCU: its width in pixels, its blocks and how many of them are luminance.
struct mcu_shape {
    uint32_t width = 8;
    uint32_t blocks = 1;
    int y_blocks = 1;
};

// A grey image is one Y block per 8-pixel MCU; a colour MCU is the sampling's Y blocks, then
// one Cb and one Cr block (A.2.3: Cb and Cr are taken as sampled 1x1).
mcu_shape shape_for(int sampling, int components) {
    const mcu_layout* layout = components == 1 ? nullptr : layout_for(sampling);
    if (!layout) return {};
    return {uint32_t(layout->width), uint32_t(layout->blocks + 2), layout->blocks};
}

// The state of the scan being decoded (F.2.1.3.1, F.2.2.4): the DC predictors of the three
// components and the count of MCUs in the current restart interval.
struct scan_state {
    int16_t dc_predictor[3] = {0, 0, 0};
    uint16_t restart_count = 0;
    uint16_t restart_interval = 0;  // Ri, 0 when the stream defines none
};

struct engine {
    jpeg_control* ctl = nullptr;
    jpeg_header header;
    file_info info{};
    output_file output;  // DestFile: the file this expansion makes
    strip_destination dest;
    strip_layout layout;
    mcu_shape mcu;
    bit_reader reader{};
    mcu_samples samples;
    output_path path = output_path::none;
    uint8_t requested_format = 0;
    bool tables_only = false;
    // The frame's component count, noted before the destination set-up, which puts the output's
    // bytes per pixel into info.components for the file writers.
    int image_components = 0;
    uint32_t margin = 128;  // refill when fewer unread bytes than this remain
    uint16_t meter_rows = 0;
    uint16_t meter_total = 0;
    scan_state scan;
    // Per component, in decoding order: the Huffman table pair its scan header names, and the
    // quantisation table its frame header names in natural order, so that blocks are decoded
    // and transformed in natural order with no reordering per block.
    int table_class[3] = {0, 1, 1};
    alignas(16) int16_t quant[3][64] = {};
    // The compressed input, positioned by the header parser; last, so that its own buffer does
    // not stand between the fields the MCU loop uses.
    source_reader source;
};

// ---- Input -------------------------------------------------------------------------------------
// The reader sees only the bytes the source delivered: beyond them it reads zeros, and the end
// check stops the scan once it has gone past them (expansion/entropy_input).
int16_t refill(engine& e) {
    return refill_entropy(e.source, e.reader, e.margin);
}

int16_t check_reader(engine& e) {
    return check_entropy_reader(e.source, e.reader);
}

int16_t first_input(engine& e) {
    return first_entropy_input(e.source, e.reader);
}

// ---- Set-up ------------------------------------------------------------------------------------
int16_t check_buffers(const jpeg_control* ctl) {
    if (!ctl->in_buf || !ctl->strip_buf || !ctl->in_buf_size || !ctl->strip_buf_size)
        return fail(message::memory_allocation_query);
    const void* static_buffer = static_input_buffer;
    if (ctl->in_buf == static_buffer && ctl->in_buf_size != JPEG_STATIC_BUFFER_SIZE)
        return fail(message::memory_allocation_query);
    if (ctl->strip_buf == static_buffer) return fail(message::memory_allocation_query);
    if (ctl->src_type != SourceFile && ctl->src_type != SourceFunction &&
        ctl->src_type != SourceMemDib)
        return fail(message::src_type_unsupported);
    if (ctl->dst_type != DestFile && ctl->dst_type != DestFunction && ctl->dst_type != DestMemDib)
        return fail(message::dst_type_invalid);
    return 0;
}

int16_t check_buffer_sizes(engine& e, uint32_t source_length) {
    jpeg_control* ctl = e.ctl;
    uint32_t need = source_length == 0 || source_length > least_input ? least_input : source_length;
    if (ctl->in_buf_size < need) return fail(message::buffers_inadequate);
    // The strip size of the request as it stands; a memory DIB follows the image, whatever
    // pixel format the record asks for.
    jpeg_control probe = *ctl;
    probe.status = 0;
    if (ctl->dst_type == DestMemDib) probe.pixel_format = 0;
    uint32_t strip = strip_size(&probe);
    if (probe.status != 0)  // the format cannot be made from these pixels
        return fail(message::unsupported_conversion);
    if (ctl->strip_buf_size < strip) return fail(message::buffers_inadequate);
    return 0;
}

void describe_image(engine& e) {
    jpeg_control* ctl = e.ctl;
    e.image_components = e.info.components;
    ctl->file_type = FILE_JPEG;
    ctl->bytes_per_pixel = static_cast<int16_t>(e.info.components);
    ctl->width = static_cast<uint16_t>(e.info.width);
    ctl->height = static_cast<uint16_t>(e.info.height);
    ctl->y_quality = static_cast<int16_t>(e.info.y_quality);
    ctl->c_quality = static_cast<int16_t>(e.info.c_quality);
}

void choose_margin(engine& e) {
    if ((e.ctl->colour_kind & 0xFF) != COLOUR_KIND_COLOUR) {
        e.margin = 128;
        return;
    }
    switch (e.ctl->sampling) {
        case SAMPLING_HR:
            e.margin = 384;
            message_set(text_of(message::expanding_hi_res));
            break;
        case SAMPLING_MR:
            e.margin = 512;
            message_set(text_of(message::expanding_medium_res));
            break;
        default:
            e.margin = 768;
            message_set(text_of(message::expanding_lo_res));
    }
}

output_path path_for(uint8_t format) {
    switch (format) {
        case MONO_8:
        case JPG_8:
        case MONO_8_NEG:
            return output_path::grey;
        case RGB_565:
        case RGB_555:
            return output_path::sixteen_bit;
        case RGB_888:
        case JPG_24:
        case BGR_888:
            return output_path::twenty_four_bit;
        case RAW_BLOCKS:
            return output_path::raw;
    }
    return output_path::none;
}

// Chooses the decoding path for the output format; a grey output of a colour image and a
// colour or raw output of a grey image are refused rather than decoded from the wrong blocks.
int16_t choose_path(engine& e) {
    e.path = path_for(e.dest.output_format);
    if (e.path == output_path::none) return fail(message::unexpected_contents, e.source.name);
    bool grey_image = e.image_components == 1;
    if (grey_image != (e.path == output_path::grey)) return fail(message::unsupported_conversion);
    if (e.path != output_path::raw) {
        uint32_t pixel = e.path == output_path::grey          ? 1
                         : e.path == output_path::sixteen_bit ? 2
                                                              : 3;
        // The rows laid out for the destination must be exactly the pixels this path writes.
        if (e.layout.row_length != pixel * e.ctl->width)
            return fail(message::unsupported_conversion);
    }
    return 0;
}

// The tables each component is decoded with: the quantisation table its frame component names
// (in natural order) and the Huffman table pair its scan component names.
void choose_component_tables(engine& e) {
    int components = e.image_components == 1 ? 1 : 3;
    for (int c = 0; c < components; ++c) {
        natural_quant(quant_tables[e.header.frame.components[c].quant_table], e.quant[c]);
        e.table_class[c] = e.header.scan.components[c].dc_table;
    }
}

int16_t set_up(engine& e) {
    jpeg_control* ctl = e.ctl;
    e.requested_format = static_cast<uint8_t>(ctl->pixel_format & 0xFF);
    if (e.requested_format == RAW_BLOCKS && ctl->strip_buf_size > JPEG_LARGEST_SINGLE_STRIP)
        return fail(message::unsupported_conversion);
    if (int16_t s = parse_jpeg_header(e.source, ctl, source_display_name(ctl, false), 0,
                                      quant_tables, &e.header, &e.info))
        return s;
    install_header_tables(e.header.tables);
    if (ctl->image_kind == STREAM_TABLES_ONLY) {  // nothing to decode
        e.tables_only = true;
        return 0;
    }
    uint32_t source_length = e.source.kind == SourceFile ? e.source.file_length : 0;
    if (int16_t s = check_buffer_sizes(e, source_length)) return s;
    describe_image(e);
    choose_margin(e);
    if (e.requested_format == RGB_565 || e.requested_format == RGB_555) ctl->bytes_per_pixel = 2;
    if (int16_t s = set_up_destination(ctl, &e.info, &e.dest, &e.output)) return s;
    // Blocks are decoded as asked whatever the destination; only a write function takes them
    // (delivery refuses the others).
    if (e.requested_format == RAW_BLOCKS) e.dest.output_format = RAW_BLOCKS;
    e.mcu = shape_for(ctl->sampling, e.image_components);
    uint32_t mcus = (uint32_t{ctl->width} + e.mcu.width - 1) / e.mcu.width;
    if (!lay_out_strips(ctl, e.dest, ctl->sampling, mcus * e.mcu.blocks * 128, &e.layout))
        return fail(message::buffers_inadequate);
    if (int16_t s = choose_path(e)) return s;
    message_set(text_of(message::expanding));
    call_advisory();
    e.scan = scan_state{};
    e.scan.restart_interval = e.header.restart_interval;
    e.meter_rows = 0;
    e.meter_total = static_cast<uint16_t>(e.layout.height > 0xFFFF ? 0xFFFF : e.layout.height);
    choose_component_tables(e);
    return first_input(e);
}

// ---- One MCU (F.2.2: each block decoded, A.3.3: dequantised and transformed) -----------------
void decode_samples(engine& e, int component, int16_t out[64]) {
    alignas(16) int16_t coefficients[64];
    int16_t& predictor = e.scan.dc_predictor[component];
    predictor = decode_block_natural(e.reader, predictor, e.table_class[component], coefficients);
    inverse_dct_natural(out, e.quant[component], coefficients);
}

int16_t decode_mcu(engine& e, uint32_t index) {
    uint32_t x = index * e.mcu.width;
    strip_rows rows{e.layout.row, e.ctl->width};
    switch (e.path) {
        case output_path::grey:
            decode_samples(e, 0, e.samples.y[0]);
            write_grey_block(e.samples.y[0], rows, x);
            break;
        case output_path::sixteen_bit:
        case output_path::twenty_four_bit:
            for (int b = 0; b < e.mcu.y_blocks; ++b) decode_samples(e, 0, e.samples.y[b]);
            decode_samples(e, 1, e.samples.cb);
            decode_samples(e, 2, e.samples.cr);
            write_colour_mcu(e.samples, e.ctl->sampling, e.dest.output_format, rows, x);
            break;
        case output_path::raw: {
            // The blocks go straight into the strip buffer, 128 bytes each, in decoding order.
            auto* block = reinterpret_cast<int16_t*>(e.layout.row[0]) +
                          static_cast<size_t>(index) * e.mcu.blocks * 64;
            for (int b = 0; b < e.mcu.y_blocks; ++b, block += 64) decode_samples(e, 0, block);
            decode_samples(e, 1, block);
            decode_samples(e, 2, block + 64);
            break;
        }
        case output_path::none:
            break;
    }
    return check_reader(e);
}

int16_t decode_strip(engine& e) {
    uint32_t mcus = (uint32_t{e.ctl->width} + e.mcu.width - 1) / e.mcu.width;
    for (uint32_t m = 0; m < mcus; ++m) {
        // Restart intervals count MCUs 1 .. interval; with none defined the count stays 1 and
        // the restart check runs before every MCU.
        bool due = advance_restart_count(e.scan.restart_count, e.scan.restart_interval);
        if (int16_t s = refill(e)) return s;
        if (due) restart_check(e.reader, e.scan.dc_predictor);
        if (int16_t s = decode_mcu(e, m)) return s;
    }
    return 0;
}

int16_t run_strips(engine& e) {
    const strip_layout& layout = e.layout;
    for (uint32_t k = 0; k < layout.strips; ++k) {
        if (abort_requested()) return e.ctl->status = JPEG_ABORTED;
        aim_strip_rows(e.dest, &e.layout, k);  // a memory DIB's rows are written in place
        if (e.path != output_path::raw) clear_row_padding(layout);
        if (int16_t s = decode_strip(e)) return s;
        bool last = k + 1 == layout.strips;
        if (!last) {
            call_meter(e.meter_rows, e.meter_total);
            uint32_t next = uint32_t{e.meter_rows} + static_cast<uint32_t>(layout.strip_height);
            e.meter_rows = static_cast<uint16_t>(next > e.meter_total ? e.meter_total : next);
        }
        int rows = layout.strip_height - (last ? layout.missing_rows : 0);
        if (int16_t s = deliver_strip(e.ctl, e.dest, layout, k, rows)) return s;
    }
    return 0;
}

int16_t expand(engine& e) {
    if (int16_t s = set_up(e)) return s;
    if (e.tables_only) {
        e.ctl->content = CONTENT_TABLES_ONLY;
        return 0;
    }
    if (e.header.extended) {  // extended decoding: the scans go to the coefficient buffer
        extended_request request{e.ctl, e.header, e.source, e.dest, e.layout};
        return expand_extended(request);
    }
    return run_strips(e);
}

// The library-wide marks of a running expansion: set for its time and cleared however it ends
// (an exception from a callback too), so that the next call is no nested one and finds the
// tables unlocked.
struct running_expansion {
    running_expansion() {
        lib.busy = true;
        lib.keep_locked = false;
        lock_tables();
        // Every callback of the expansion may call other entries, whose guard must not unlock
        // the tables under the running decoder.
        lib.keep_locked = true;
    }
    ~running_expansion() {
        lib.busy = false;
        lib.keep_locked = false;
        unlock_tables();
    }
    running_expansion(const running_expansion&) = delete;
    running_expansion& operator=(const running_expansion&) = delete;
};

}  // namespace

int16_t run_scan_engine(jpeg_control* ctl) {
    if (int16_t s = check_buffers(ctl)) return ctl->status = s;
    running_expansion running;
    ctl->status = 0;
    int16_t status;
    {
        engine e;
        e.ctl = ctl;
        status = expand(e);
        // The output becomes the destination only now, whole; a file that cannot be put in
        // place fails the expansion.
        if (!finish_output(e.output, status == 0) && status == 0)
            status = fail(message::unable_to_write, e.dest.name);
    }  // the source file closes here
    return ctl->status = status;
}

}  // namespace zj
