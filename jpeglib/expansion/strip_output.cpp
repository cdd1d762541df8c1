// Strip output: setting up the destination and delivering each decoded strip to it.
#include "expansion/strip_output.h"

#include <cstring>

#include "decode/copy_huge.h"
#include "formats/output_file.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

// Copies at most 79 characters and the terminator into an 80-byte name buffer.
void copy_name(char* to, const char* from) {
    size_t n = 0;
    for (; n < 79 && from[n]; ++n) to[n] = from[n];
    to[n] = '\0';
}

int16_t set_up_file(jpeg_control* ctl, file_info* info, strip_destination* dest,
                    output_file* output) {
    const char* name = static_cast<const char*>(ctl->dst);
    // create_output_file takes an 80-byte buffer it may rewrite; a longer name cannot be a
    // valid destination and is refused as one, never cut to a different name.
    if (!name || std::strlen(name) > 79) return fail(message::invalid_filename, name);
    copy_name(dest->name, name);
    char buffer[80];
    copy_name(buffer, name);
    info->components = static_cast<uint16_t>(ctl->bytes_per_pixel);
    bool bottom_up = (ctl->pixel_format & PIXEL_BOTTOM_UP) != 0;
    const char* source = ctl->src_type == SourceFile ? static_cast<const char*>(ctl->src) : nullptr;
    if (int16_t status = create_output_file(buffer, info, bottom_up, source, output)) return status;
    // A described raw destination writes the data file its description names: that is the
    // file this expansion made.
    copy_name(dest->name, buffer);
    dest->file = output->handle;
    dest->data_offset = info->data_offset;
    dest->output_format = static_cast<uint8_t>(info->pixel_type & 0xFF);
    ctl->file_type = static_cast<int16_t>(info->file_type);
    dest->bottom_up = info->file_type == FILE_BMP_8 || info->file_type == FILE_BMP_24 || bottom_up;
    return 0;
}

int16_t set_up_function(jpeg_control* ctl, strip_destination* dest) {
    copy_name(dest->name, "DestFunction");
    dest->write = reinterpret_cast<jpeg_write_proc>(ctl->dst);
    if (!dest->write) return fail(message::invalid_destination, dest->name);
    dest->output_format = static_cast<uint8_t>(ctl->pixel_format & 0xFF);
    dest->bottom_up = false;
    return 0;
}

int16_t set_up_memory_dib(jpeg_control* ctl, strip_destination* dest) {
    copy_name(dest->name, "DestMemDib");
    auto* header = static_cast<BITMAPINFOHEADER*>(ctl->dst);
    uint32_t header_size = prepare_dib_header(ctl, header);
    if (header_size == 0) return fail(message::memory_dib_unusable);
    dest->dib_pixels = reinterpret_cast<uint8_t*>(header) + header_size;
    bool grey = ctl->bytes_per_pixel == 1;
    dest->output_format = grey ? MONO_8 : BGR_888;
    ctl->file_type = grey ? FILE_BMP_8 : FILE_BMP_24;
    dest->bottom_up = true;
    return 0;
}

// Seeks to a 32-bit unsigned offset; offsets beyond the signed range go in relative steps.
bool seek_to(HFILE file, uint32_t offset) {
    constexpr uint32_t step = 0x7FFFFFFF;
    if (offset <= step)
        return _llseek(file, static_cast<LONG>(offset), 0) == static_cast<LONG>(offset);
    if (_llseek(file, static_cast<LONG>(step), 0) != static_cast<LONG>(step)) return false;
    _llseek(file, static_cast<LONG>(offset - step), 1);
    return true;
}

bool write_bytes(HFILE file, const uint8_t* bytes, uint32_t count) {
    return _lwrite(file, bytes, count) == count;
}

int16_t write_failed(jpeg_control*, const strip_destination& dest) {
    return fail(message::unable_to_write, dest.name);
}

// Image row y of the strip's first row plus i, counted from the top of the image.
uint32_t image_row(const strip_layout& layout, uint32_t k, int i) {
    return k * static_cast<uint32_t>(layout.strip_height) + static_cast<uint32_t>(i);
}

int16_t deliver_to_file(jpeg_control* ctl, const strip_destination& dest,
                        const strip_layout& layout, uint32_t k, int rows) {
    uint32_t stride = layout.padded_length;
    if (!dest.bottom_up) {
        if (!seek_to(dest.file, dest.data_offset + image_row(layout, k, 0) * stride))
            return write_failed(ctl, dest);
        if (!layout.split)  // contiguous rows go out in one write
            return write_bytes(dest.file, layout.row[0], rows * stride) ? 0
                                                                        : write_failed(ctl, dest);
        for (int i = 0; i < rows; ++i)
            if (!write_bytes(dest.file, layout.row[i], stride)) return write_failed(ctl, dest);
        return 0;
    }
    // Bottom-up: image row y lies at data offset + (H - 1 - y) rows, so the strip's last row
    // comes first in the file and its rows go out from the last to the first.
    uint32_t last = image_row(layout, k, rows - 1);
    if (!seek_to(dest.file, dest.data_offset + (layout.height - 1 - last) * stride))
        return write_failed(ctl, dest);
    // The rows are gathered in file order into a staging area and go out in as few writes as
    // it allows (a row longer than the area goes out by itself).
    static uint8_t staging[64 * 1024];
    uint32_t held = 0;
    for (int i = rows - 1; i >= 0; --i) {
        if (held + stride > sizeof staging) {
            if (held && !write_bytes(dest.file, staging, held)) return write_failed(ctl, dest);
            held = 0;
        }
        if (stride > sizeof staging) {
            if (!write_bytes(dest.file, layout.row[i], stride)) return write_failed(ctl, dest);
            continue;
        }
        std::memcpy(staging + held, layout.row[i], stride);
        held += stride;
    }
    if (held && !write_bytes(dest.file, staging, held)) return write_failed(ctl, dest);
    return 0;
}

// Windows 3.0 (major version 3, minor below 10) has no hmemcpy: the library's own copy serves.
bool windows_3_0() {
    return (lib.version & 0xFF) == 3 && ((lib.version >> 8) & 0xFF) < 10;
}

void deliver_to_memory_dib(const strip_destination& dest, const strip_layout& layout, uint32_t k,
                           int rows) {
    if (layout.in_place) return;  // the decoder wrote the DIB's rows themselves
    uint32_t stride = layout.padded_length;
    bool own_copy = windows_3_0();
    for (int i = rows - 1; i >= 0; --i) {
        uint32_t y = image_row(layout, k, i);
        uint8_t* to = dest.dib_pixels + static_cast<size_t>(layout.height - 1 - y) * stride;
        if (own_copy)
            copy_huge(to, layout.row[i], stride);
        else
            hmemcpy(to, layout.row[i], stride);
    }
}

int16_t deliver_to_function(jpeg_control* ctl, const strip_destination& dest,
                            const strip_layout& layout, int rows) {
    dest.write(ctl->strip_buf, ctl);  // rows 0 to 7: contiguous, or the caller's table
    if (ctl->status) return ctl->status;
    if (rows > 8) {
        void* upper = layout.split ? const_cast<void**>(layout.upper_rows)
                                   : static_cast<void*>(layout.row[8]);
        dest.write(upper, ctl);
        if (ctl->status) return ctl->status;
    }
    return 0;
}

}  // namespace

int16_t set_up_destination(jpeg_control* ctl, file_info* info, strip_destination* dest,
                           output_file* output) {
    *dest = strip_destination{};
    dest->kind = ctl->dst_type;
    int16_t status = 0;
    switch (ctl->dst_type) {
        case DestFile:
            status = set_up_file(ctl, info, dest, output);
            break;
        case DestFunction:
            status = set_up_function(ctl, dest);
            break;
        case DestMemDib:
            status = set_up_memory_dib(ctl, dest);
            break;
        default:
            status = fail(message::dst_type_invalid);
    }
    if (status) return status;
    ctl->pixel_format =
        static_cast<uint16_t>(dest->output_format | (dest->bottom_up ? PIXEL_BOTTOM_UP : 0));
    return 0;
}

bool lay_out_strips(const jpeg_control* ctl, const strip_destination& dest, int sampling,
                    uint32_t raw_row_size, strip_layout* layout) {
    *layout = strip_layout{};
    uint32_t width = ctl->width;
    bool padded = false;
    if (dest.output_format == RAW_BLOCKS) {
        layout->row_length = raw_row_size;
    } else if (ctl->file_type == FILE_BMP_8) {
        layout->row_length = width;
        padded = true;
    } else if (ctl->file_type == FILE_BMP_24) {
        layout->row_length = 3 * width;
        padded = true;
    } else {
        layout->row_length = width * static_cast<uint32_t>(ctl->bytes_per_pixel);
    }
    layout->padded_length = padded ? (layout->row_length + 3) / 4 * 4 : layout->row_length;
    layout->padding = layout->padded_length - layout->row_length;
    layout->strip_height = sampling == SAMPLING_LR2 ? 16 : 8;

    uint32_t height = ctl->height;
    if (dest.kind == DestFunction) height = (height + 7) / 8 * 8;  // whole 8-row groups
    layout->height = height;
    uint32_t s = static_cast<uint32_t>(layout->strip_height);
    layout->strips = (height + s - 1) / s;
    uint32_t rest = height % s;
    layout->missing_rows =
        dest.output_format == RAW_BLOCKS || rest == 0 ? 0 : static_cast<int>(s - rest);

    // The rows of one strip must fit the strip buffer as it is addressed.
    layout->split = ctl->strip_buf_size >= JPEG_SPLIT_STRIP_SIZE;
    // A colour memory DIB is decoded in place. Grey rows are not: their 8-byte pieces land in
    // eight DIB rows per block, and measured slower than decoding into the strip buffer and
    // copying whole rows (docs/performance.md).
    layout->in_place = dest.kind == DestMemDib && dest.output_format == BGR_888 &&
                       dest.dib_pixels != nullptr && dest.bottom_up;
    uint64_t stride = layout->padded_length;
    if (dest.output_format == RAW_BLOCKS) {
        if (layout->split || raw_row_size > ctl->strip_buf_size) return false;
        layout->row[0] = static_cast<uint8_t*>(ctl->strip_buf);
        return true;
    }
    if (!layout->split) {
        if (stride * s > ctl->strip_buf_size) return false;
        auto* base = static_cast<uint8_t*>(ctl->strip_buf);
        for (uint32_t i = 0; i < s; ++i) layout->row[i] = layout->buffer_row[i] = base + i * stride;
        return true;
    }
    // Split: each of the caller's 8 blocks holds ceil(size / 8) bytes: row i in block i, and
    // for 16-row strips row 8 + i right after it.
    uint64_t block = (uint64_t{ctl->strip_buf_size} + 7) / 8;
    if (stride * (s / 8) > block) return false;
    auto** table = static_cast<uint8_t**>(ctl->strip_buf);
    for (int i = 0; i < 8; ++i) {
        if (!table[i]) return false;
        layout->row[i] = layout->buffer_row[i] = table[i];
        if (s == 16) {
            layout->row[8 + i] = layout->buffer_row[8 + i] = table[i] + stride;
            layout->upper_rows[i] = layout->row[8 + i];
        }
    }
    return true;
}

void aim_strip_rows(const strip_destination& dest, strip_layout* layout, uint32_t k) {
    if (!layout->in_place) return;
    for (int i = 0; i < layout->strip_height; ++i) {
        uint32_t y = image_row(*layout, k, i);
        layout->row[i] = y < layout->height
                             ? dest.dib_pixels + static_cast<size_t>(layout->height - 1 - y) *
                                                     layout->padded_length
                             : layout->buffer_row[i];
    }
}

void clear_row_padding(const strip_layout& layout) {
    if (layout.padding == 0) return;
    for (int i = 0; i < layout.strip_height; ++i)
        std::memset(layout.row[i] + layout.row_length, 0, layout.padding);
}

int16_t deliver_strip(jpeg_control* ctl, const strip_destination& dest, const strip_layout& layout,
                      uint32_t k, int rows) {
    if (dest.output_format == RAW_BLOCKS) {
        // Blocks go only to a write function: one call per MCU row.
        if (dest.kind != DestFunction) return ctl->status = JPEG_UNSUPPORTED;
        dest.write(ctl->strip_buf, ctl);
        return ctl->status;
    }
    switch (dest.kind) {
        case DestFile:
            return deliver_to_file(ctl, dest, layout, k, rows);
        case DestMemDib:
            deliver_to_memory_dib(dest, layout, k, rows);
            return 0;
        case DestFunction:
            return deliver_to_function(ctl, dest, layout, rows);
    }
    return ctl->status = JPEG_UNSUPPORTED;
}

}  // namespace zj
