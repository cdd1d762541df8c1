// The scan loop: checks the request, parses the header, sets up the destination, then decodes
// the baseline scan (ISO/IEC 10918-1 F.2) one strip of MCU rows at a time, keeping the input
// buffer topped up, resynchronising at restart intervals (F.2.2.5 / E.2.4), calling the abort
// and meter procedures and delivering each strip.
#include "expansion/scan_loop.h"

#include <cstring>

#include "decode/bit_reader.h"
#include "decode/block_decoder.h"
#include "decode/inverse_dct.h"
#include "decode/mcu_writer.h"
#include "decode/restart_check.h"
#include "expansion/strip_output.h"
#include "decode/table_memory.h"
#include "decode/upsampling.h"
#include "formats/jpeg_header_parser.h"
#include "expansion/buffer_sizes.h"
#include "interface/callbacks.h"
#include "interface/library_state.h"
#include "interface/static_input_buffer.h"
#include "platform/kernel.h"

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

// The compressed input: the caller's buffer and where its bytes come from.
struct input_state {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    uint32_t valid = 0;      // bytes at the start of the buffer that the source delivered
    bool exhausted = false;  // the source has nothing more
    uint32_t margin = 128;   // refill when fewer unread bytes than this remain
    int16_t kind = 0;
    HFILE file = 0;
    jpeg_read_proc read = nullptr;
    const uint8_t* dib_data = nullptr;  // SourceMemDib: the next byte not yet copied
    uint32_t remainder = 0;             // SourceMemDib: bytes not yet copied
    bool read_failed = false;           // SourceFile: _lread reported an error
};

struct engine {
    jpeg_control* ctl = nullptr;
    expand_files* files = nullptr;
    file_info info{};
    input_state in;
    strip_destination dest;
    strip_layout layout;
    mcu_shape mcu;
    bit_reader reader{};
    mcu_samples samples;
    output_path path = output_path::none;
    uint8_t requested_format = 0;
    // The frame's component count, noted before the destination set-up, which puts the output's
    // bytes per pixel into info.components for the file writers.
    int image_components = 0;
    char source_name[80] = {};
    uint16_t meter_rows = 0;
    uint16_t meter_total = 0;
    // The working quantisation tables in natural order, so that blocks are decoded and
    // transformed in natural order with no reordering per block.
    alignas(16) int16_t luma_quant[64] = {};
    alignas(16) int16_t chroma_quant[64] = {};
};

int16_t fail(engine& e, int16_t status, const char* message) {
    if (message) message_set(message);
    return e.ctl->status = status;
}

int16_t fail_named(engine& e, int16_t status, const char* text, const char* name) {
    message_compose(text, name);
    return e.ctl->status = status;
}

// ---- The read function of a source function, counted ---------------------------------------
// The header parser reads a source function through the caller's input buffer; counting what it
// delivered tells where the entropy-coded data lies in that buffer afterwards.
struct function_count {
    jpeg_read_proc read = nullptr;
    uint32_t total = 0;
    uint32_t last_asked = 0;
    uint32_t last_got = 0;
};
function_count counted;

uint32_t counting_read(void* dest, uint32_t count, jpeg_control* ctl) {
    uint32_t got = counted.read(dest, count, ctl);
    if (got > count) got = count;  // a function claiming more than asked delivered only that
    counted.total += got;
    counted.last_asked = count;
    counted.last_got = got;
    return got;
}

// ---- Input -------------------------------------------------------------------------------------
uint32_t read_source(engine& e, uint8_t* to, uint32_t count) {
    input_state& in = e.in;
    switch (in.kind) {
        case SourceFile: {
            UINT got = _lread(in.file, to, count);
            if (got != static_cast<UINT>(HFILE_ERROR)) return got;
            in.read_failed = true;
            return 0;
        }
        case SourceFunction: {
            uint32_t got = in.read(to, count, e.ctl);
            return got > count ? count : got;
        }
        default: {
            uint32_t got = count < in.remainder ? count : in.remainder;
            std::memcpy(to, in.dib_data, got);
            in.dib_data += got;
            in.remainder -= got;
            return got;
        }
    }
}

void note_short_read(input_state& in, uint32_t asked, uint32_t got) {
    if (got < asked) in.exhausted = true;
}

// The reader sees only the bytes the source delivered: beyond them it reads zeros, and the end
// check below stops the scan once it has gone past them.
void start_reader(engine& e, uint32_t offset, int bit_index) {
    reader_start(e.reader, e.in.buffer, e.in.valid, offset, bit_index);
}

// Moves the unread tail to the front of the buffer and fills the room behind it from the
// source. The refill comes when fewer than the margin, or than half the buffer, remain
// unread: an MCU larger than the margin must still find all its bytes in the buffer.
int16_t refill(engine& e) {
    input_state& in = e.in;
    if (in.exhausted) return 0;
    // The next byte to take into the read-ahead lies at or after the position: while it is
    // short of the margin, so is the position, and no refill is due.
    uint32_t margin = in.margin > in.size / 2 ? in.margin : in.size / 2;
    if (e.reader.next + margin < in.size) return 0;
    bit_position at = reader_position(e.reader);
    if (at.offset == 0 || at.offset + margin < in.size) return 0;
    uint32_t consumed = static_cast<uint32_t>(at.offset);
    uint32_t keep = in.valid > consumed ? in.valid - consumed : 0;
    std::memmove(in.buffer, in.buffer + consumed, keep);
    uint32_t room = in.size - keep;
    uint32_t got = read_source(e, in.buffer + keep, room);
    if (in.kind == SourceFunction && e.ctl->status) return e.ctl->status;
    if (in.read_failed)
        return fail_named(e, JPEG_FILE_ACCESS, "  abort - unable to read file: ", e.source_name);
    in.valid = keep + got;
    note_short_read(in, room, got);
    start_reader(e, 0, at.bit_index);
    return 0;
}

// True once the reader has gone past the last byte the source delivered.
bool past_delivered_data(const engine& e) {
    // Every read-ahead byte that still holds unread bits came from before `next`: while
    // `next` less those bytes is short of the delivered data, the position is too.
    size_t held = static_cast<size_t>((e.reader.count + 7) >> 3);
    if (e.reader.next < e.in.valid + held) return false;
    bit_position at = reader_position(e.reader);
    return at.offset > e.in.valid || (at.offset == e.in.valid && at.bit_index != 7);
}

int16_t check_reader(engine& e) {
    if (!past_delivered_data(e)) return 0;
    if (e.in.exhausted)
        return fail_named(e, JPEG_EARLY_END,
                          "  abort - premature end of data in file: ", e.source_name);
    // The MCU ran past a full buffer: no correct data is that large.
    return fail_named(e, JPEG_BAD_DATA, "  abort - invalid JPEG/JFIF file: ", e.source_name);
}

// ---- Set-up ------------------------------------------------------------------------------------
int16_t check_buffers(engine& e) {
    jpeg_control* ctl = e.ctl;
    const char* text = "  Memory Allocation Error  - abort\n";
    if (!ctl->in_buf || !ctl->strip_buf || !ctl->in_buf_size || !ctl->strip_buf_size)
        return fail(e, JPEG_SYSTEM_ERROR, text);
    const void* static_buffer = static_input_buffer;
    if (ctl->in_buf == static_buffer && ctl->in_buf_size != JPEG_STATIC_BUFFER_SIZE)
        return fail(e, JPEG_SYSTEM_ERROR, text);
    if (ctl->strip_buf == static_buffer) return fail(e, JPEG_SYSTEM_ERROR, text);
    if (ctl->src_type != SourceFile && ctl->src_type != SourceFunction &&
        ctl->src_type != SourceMemDib)
        return fail(e, JPEG_UNSUPPORTED, "  jpeg_control.src_type is unsupported  - abort\n");
    if (ctl->dst_type != DestFile && ctl->dst_type != DestFunction && ctl->dst_type != DestMemDib)
        return fail(e, JPEG_UNSUPPORTED, "  jpeg_control.dst_type is invalid - abort\n");
    return 0;
}

void name_source(engine& e) {
    const char* name = e.ctl->src_type == SourceFile       ? static_cast<const char*>(e.ctl->src)
                       : e.ctl->src_type == SourceFunction ? "SourceFunction"
                                                           : "SourceMemDib";
    std::strncpy(e.source_name, name ? name : "", 79);
}

int16_t parse_header(engine& e) {
    jpeg_control* ctl = e.ctl;
    ctl->image_kind = 0;
    HFILE handle;
    if (ctl->src_type == SourceFunction) {
        counted = function_count{};
        counted.read = reinterpret_cast<jpeg_read_proc>(ctl->src);
        if (!counted.read)
            return fail(e, JPEG_BAD_SOURCE, "  jpeg_control.src_type is unsupported  - abort\n");
        ctl->src = reinterpret_cast<void*>(&counting_read);
        handle = parse_jpeg_header(e.source_name, &e.info, ctl, 0);
        ctl->src = reinterpret_cast<void*>(counted.read);
    } else {
        // The parse of a compact file marks the record's destination as a file (for writing the
        // tables-only file beside it); the expansion keeps the destination it was given.
        int16_t dst_type = ctl->dst_type;
        // A JPEG DIB in memory is named "SourceMemDib" in the parser's messages.
        const char* path =
            ctl->src_type == SourceFile ? static_cast<const char*>(ctl->src) : e.source_name;
        handle = parse_jpeg_header(path, &e.info, ctl, 0);
        ctl->dst_type = dst_type;
    }
    if (handle == HFILE_ERROR) return ctl->status = lib.status ? lib.status : JPEG_BAD_DATA;
    if (ctl->src_type == SourceFile) e.files->source = e.in.file = handle;
    return 0;
}

// Where the entropy-coded data lies once the header is parsed, and how long the source is.
int16_t locate_data(engine& e, uint32_t* source_length) {
    jpeg_control* ctl = e.ctl;
    input_state& in = e.in;
    in.buffer = static_cast<uint8_t*>(ctl->in_buf);
    in.size = ctl->in_buf_size;
    in.kind = ctl->src_type;
    *source_length = 0;
    if (ctl->src_type == SourceFile) {
        LONG here = _llseek(in.file, 0, 1);
        LONG length = _llseek(in.file, 0, 2);
        _llseek(in.file, here, 0);
        *source_length = length > 0 ? static_cast<uint32_t>(length) : 0;
        return 0;
    }
    if (ctl->src_type == SourceFunction) {
        in.read = counted.read;
        // The parser's last fill asked for the room behind the bytes it kept; what the buffer
        // holds is therefore the last (size - asked + got) bytes delivered.
        uint32_t parser_size = in.size > 65535 ? 65535 : in.size;  // the parser's 16-bit counts
        uint32_t held = counted.total <= parser_size
                            ? counted.total
                            : parser_size - counted.last_asked + counted.last_got;
        uint32_t first = counted.total - held;  // stream offset of the buffer's first byte
        if (e.info.data_offset < first || e.info.data_offset > counted.total)
            return fail(e, JPEG_BUFFER_OVERFLOW, "  Application Buffer(s) Inadequate  - abort\n");
        in.valid = held;
        in.exhausted = counted.last_got < counted.last_asked;
        return 0;
    }
    // SourceMemDib: the JPEG stream follows the 68-byte header and its colour table.
    auto* header = static_cast<const BITMAPINFOHEADER*>(ctl->src);
    uint32_t entries = header->biClrUsed;
    if (entries == 0 && header->biBitCount == 8) entries = 256;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(header) + 68 + 4 * entries;
    uint32_t copied = header->biSizeImage < in.size ? header->biSizeImage : in.size;
    std::memcpy(in.buffer, data, copied);
    in.dib_data = data + copied;
    in.remainder = header->biSizeImage - copied;
    in.valid = copied;
    in.exhausted = in.remainder == 0;
    return 0;
}

int16_t check_buffer_sizes(engine& e, uint32_t source_length) {
    jpeg_control* ctl = e.ctl;
    uint32_t need = source_length == 0 || source_length > least_input ? least_input : source_length;
    if (ctl->in_buf_size < need)
        return fail(e, JPEG_BUFFER_OVERFLOW, "  Application Buffer(s) Inadequate  - abort\n");
    // The strip size of the request as it stands; a memory DIB follows the image, whatever
    // pixel format the record asks for.
    jpeg_control probe = *ctl;
    probe.status = 0;
    if (ctl->dst_type == DestMemDib) probe.pixel_format = 0;
    uint32_t strip = strip_size(&probe);
    if (probe.status != 0)  // the format cannot be made from these pixels
        return fail(e, JPEG_UNSUPPORTED, "  Unsupported Conversion - abort\n");
    if (ctl->strip_buf_size < strip)
        return fail(e, JPEG_BUFFER_OVERFLOW, "  Application Buffer(s) Inadequate  - abort\n");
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
        e.in.margin = 128;
        return;
    }
    switch (e.ctl->sampling) {
        case SAMPLING_HR:
            e.in.margin = 384;
            message_set("  expanding hi-res image ");
            break;
        case SAMPLING_MR:
            e.in.margin = 512;
            message_set("  expanding medium-res image ");
            break;
        default:
            e.in.margin = 768;
            message_set("  expanding lo-res image ");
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
    if (e.path == output_path::none)
        return fail_named(e, JPEG_BAD_DATA,
                          "  abort - unexpected contents in file: ", e.source_name);
    bool grey_image = e.image_components == 1;
    if (grey_image != (e.path == output_path::grey))
        return fail(e, JPEG_UNSUPPORTED, "  Unsupported Conversion - abort\n");
    if (e.path != output_path::raw) {
        uint32_t pixel = e.path == output_path::grey          ? 1
                         : e.path == output_path::sixteen_bit ? 2
                                                              : 3;
        // The rows laid out for the destination must be exactly the pixels this path writes.
        if (e.layout.row_length != pixel * e.ctl->width)
            return fail(e, JPEG_UNSUPPORTED, "  Unsupported Conversion - abort\n");
    }
    return 0;
}

int16_t first_input(engine& e) {
    if (e.in.kind == SourceFile) {
        uint32_t got = read_source(e, e.in.buffer, e.in.size);
        if (e.in.read_failed)
            return fail_named(e, JPEG_FILE_ACCESS,
                              "  abort - unable to read file: ", e.source_name);
        e.in.valid = got;
        note_short_read(e.in, e.in.size, got);
        start_reader(e, 0, 7);
        return 0;
    }
    uint32_t first = e.in.kind == SourceFunction ? counted.total - e.in.valid : 0;
    start_reader(e, e.info.data_offset - first, 7);
    return 0;
}

int16_t set_up(engine& e) {
    jpeg_control* ctl = e.ctl;
    e.requested_format = static_cast<uint8_t>(ctl->pixel_format & 0xFF);
    if (e.requested_format == RAW_BLOCKS && ctl->strip_buf_size > 65530)
        return fail(e, JPEG_UNSUPPORTED, "  Unsupported Conversion - abort\n");
    if (int16_t s = parse_header(e)) return s;
    if (ctl->image_kind == STREAM_TABLES_ONLY) return -1;  // nothing to decode
    uint32_t source_length = 0;
    if (int16_t s = locate_data(e, &source_length)) return s;
    if (int16_t s = check_buffer_sizes(e, source_length)) return s;
    describe_image(e);
    choose_margin(e);
    if (e.requested_format == RGB_565 || e.requested_format == RGB_555) ctl->bytes_per_pixel = 2;
    if (int16_t s = set_up_destination(ctl, &e.info, &e.dest)) return s;
    // Blocks are decoded as asked whatever the destination; only a write function takes them
    // (delivery refuses the others).
    if (e.requested_format == RAW_BLOCKS) e.dest.output_format = RAW_BLOCKS;
    if (ctl->dst_type == DestFile) {
        e.files->destination = e.dest.file;
        e.files->output_created = true;
        std::memcpy(e.files->output_name, e.dest.name, sizeof e.files->output_name);
    }
    e.mcu = shape_for(ctl->sampling, e.image_components);
    uint32_t mcus = (uint32_t{ctl->width} + e.mcu.width - 1) / e.mcu.width;
    if (!lay_out_strips(ctl, e.dest, ctl->sampling, mcus * e.mcu.blocks * 128, &e.layout))
        return fail(e, JPEG_BUFFER_OVERFLOW, "  Application Buffer(s) Inadequate  - abort\n");
    if (int16_t s = choose_path(e)) return s;
    message_set("Expanding");
    call_advisory();
    lib.restart_count = 0;
    e.meter_rows = 0;
    e.meter_total = static_cast<uint16_t>(e.layout.height > 0xFFFF ? 0xFFFF : e.layout.height);
    lib.dc_predictor[0] = lib.dc_predictor[1] = lib.dc_predictor[2] = 0;
    natural_quant(lib.luma_quant, e.luma_quant);
    natural_quant(lib.chroma_quant, e.chroma_quant);
    return first_input(e);
}

// ---- The strip loop --------------------------------------------------------------------------
// ---- One MCU (F.2.2: each block decoded, A.3.3: dequantised and transformed) -----------------
void decode_samples(engine& e, int component, int16_t out[64]) {
    alignas(16) int16_t coefficients[64];
    int table_class = component == 0 ? 0 : 1;
    lib.dc_predictor[component] =
        decode_block_natural(e.reader, lib.dc_predictor[component], table_class, coefficients);
    inverse_dct_natural(out, component == 0 ? e.luma_quant : e.chroma_quant, coefficients);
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
        bool due = advance_restart_count(lib.restart_count, lib.restart_interval);
        if (int16_t s = refill(e)) return s;
        if (due) restart_check(e.reader, lib.dc_predictor);
        if (int16_t s = decode_mcu(e, m)) return s;
    }
    return 0;
}

int16_t run_strips(engine& e) {
    const strip_layout& layout = e.layout;
    for (uint32_t k = 0; k < layout.strips; ++k) {
        if (abort_requested()) return e.ctl->status = JPEG_ABORTED;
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

void close_files(engine& e) {
    if (e.files->source > 0) _lclose(e.files->source);
    if (e.files->destination > 0) _lclose(e.files->destination);
    e.files->source = 0;
    e.files->destination = 0;
}

}  // namespace

int16_t run_scan_engine(jpeg_control* ctl, expand_files* files) {
    engine e;
    e.ctl = ctl;
    e.files = files;
    if (!init_guard()) return fail(e, JPEG_SYSTEM_ERROR, "\t  Memory Allocation Error  - abort\n");
    if (int16_t s = check_buffers(e)) return s;
    if (lib.busy) return 0;  // nested: the running expansion is left as it is

    lib.busy = true;
    lib.keep_locked = false;
    lock_tables();
    // Every callback of the expansion may call other entries, whose guard must not unlock the
    // tables under the running decoder.
    lib.keep_locked = true;
    ctl->status = 0;
    name_source(e);

    int16_t status = set_up(e);
    if (status == -1) {  // a tables-only stream
        close_files(e);
        lib.busy = false;
        ctl->content = CONTENT_TABLES_ONLY;
        return ctl->status = 0;
    }
    if (status == 0) status = run_strips(e);
    close_files(e);
    lib.busy = false;
    return ctl->status = status;
}

}  // namespace zj
