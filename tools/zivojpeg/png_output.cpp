#include "png_output.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/kernel.h"

namespace {

// JFIF density units (the APP0 segment's `units`).
constexpr uint16_t density_aspect_only = 0;
constexpr uint16_t density_per_inch = 1;
constexpr uint16_t density_per_centimetre = 2;
constexpr double centimetres_per_inch = 2.54;

// The PNG bytes are gathered into pieces of this size before each write to the new file.
constexpr size_t sink_piece_size = 64 * 1024;

// The rows of one call of the row function (a strip of 16 rows comes in two calls).
constexpr int rows_per_call = 8;

// The new version of the destination that libpng's bytes go to, in pieces.
struct png_sink {
    HFILE file = HFILE_ERROR;
    std::vector<uint8_t> pending;
    bool failed = false;

    bool flush() {
        if (!failed && !pending.empty() &&
            _hwrite(file, pending.data(), long(pending.size())) != long(pending.size()))
            failed = true;
        pending.clear();
        return !failed;
    }
};

// What the row function needs, reached through the control block's user area.
struct png_writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_sink sink;
    uint32_t height = 0;
    uint32_t row_length = 0;
    uint32_t rows_written = 0;
    bool split_rows = false;  // the rows come as a table of 8 row pointers
    char encoder_message[200] = {};

    ~png_writer() {
        if (png) png_destroy_write_struct(&png, &info);
    }
};

void put_bytes(png_structp png, png_bytep bytes, size_t count) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    sink->pending.insert(sink->pending.end(), bytes, bytes + count);
    if (sink->pending.size() >= sink_piece_size && !sink->flush())
        png_error(png, "the file could not be written");
}

void flush_bytes(png_structp png) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    if (!sink->flush()) png_error(png, "the file could not be written");
}

// libpng reports an error by a jump back to the setjmp of the call that made it; the message
// is kept for the account.
void keep_error(png_structp png, png_const_charp text) {
    auto* writer = static_cast<png_writer*>(png_get_error_ptr(png));
    std::strncpy(writer->encoder_message, text, sizeof writer->encoder_message - 1);
    png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

// The pixels per metre of a JFIF density of `units`, 0 when it gives none.
uint32_t pixels_per_metre(uint16_t units, uint16_t density) {
    double per_metre;
    switch (units) {
        case density_per_inch:
            per_metre = density * 100.0 / centimetres_per_inch;
            break;
        case density_per_centimetre:
            per_metre = density * 100.0;
            break;
        default:
            return 0;
    }
    return static_cast<uint32_t>(std::lround(per_metre));
}

// The JFIF density as a pHYs chunk: in metres when it has a unit; an aspect ratio alone
// (units 0) goes over as PNG's unit-less aspect ratio. No chunk when a density is 0.
void set_density(png_writer& w, const jfif_info& density) {
    if (density.x_density == 0 || density.y_density == 0) return;
    if (density.units == density_aspect_only) {
        png_set_pHYs(w.png, w.info, density.x_density, density.y_density, PNG_RESOLUTION_UNKNOWN);
        return;
    }
    uint32_t x = pixels_per_metre(density.units, density.x_density);
    uint32_t y = pixels_per_metre(density.units, density.y_density);
    if (x != 0 && y != 0) png_set_pHYs(w.png, w.info, x, y, PNG_RESOLUTION_METER);
}

// Each of the three steps of libpng's writing in a function of its own, whose setjmp catches
// libpng's errors; nothing in them needs destruction when libpng jumps back.
bool begin_png(png_writer& w, uint32_t width, bool grey, const jfif_info* density) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_set_write_fn(w.png, &w.sink, put_bytes, flush_bytes);
    png_set_IHDR(w.png, w.info, width, w.height, 8, grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (density) set_density(w, *density);
    png_write_info(w.png, w.info);
    return true;
}

bool write_png_row(png_writer& w, const uint8_t* row) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_row(w.png, row);
    return true;
}

bool end_png(png_writer& w) {
    if (setjmp(png_jmpbuf(w.png))) return false;
    png_write_end(w.png, nullptr);
    return w.sink.flush();
}

// The row function: 8 rows top-down, contiguous or through a table of row pointers; rows past
// the image's height (the last group is always whole) are not the image's and are dropped.
void write_rows(void* rows, jpeg_control* ctl) {
    png_writer* w;
    std::memcpy(&w, ctl->user_area, sizeof w);
    for (int i = 0; i < rows_per_call && w->rows_written < w->height; ++i) {
        const uint8_t* row = w->split_rows
                                 ? static_cast<uint8_t**>(rows)[i]
                                 : static_cast<const uint8_t*>(rows) + size_t(i) * w->row_length;
        if (!write_png_row(*w, row)) {
            ctl->status = JPEG_FILE_ACCESS;
            return;
        }
        ++w->rows_written;
    }
}

png_result failure(int16_t status, const char* text, const char* name) {
    return {status, std::string("  abort - ") + text + name + "\n"};
}

bool same_file(const char* a, const char* b) {
    std::error_code error;
    bool same = std::filesystem::equivalent(a, b, error);
    return !error && same;
}

}  // namespace

png_result expand_to_png(jpeg_control& ctl, const jfif_info& density, const char* source,
                         const char* destination) {
    // Writing the source over itself would destroy it: refused before anything is written.
    if (same_file(source, destination))
        return failure(JPEG_BAD_DESTINATION, "invalid destination: ", destination);
    bool grey = ctl.bytes_per_pixel == 1;
    png_writer w;
    w.height = ctl.height;
    w.row_length = uint32_t(ctl.width) * (grey ? 1u : 3u);
    w.split_rows = ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, keep_error, ignore_warning);
    if (w.png) w.info = png_create_info_struct(w.png);
    if (!w.info) return failure(JPEG_SYSTEM_ERROR, "unable to encode file header: ", destination);

    w.sink.file = zivo_create_replacement(destination);
    if (w.sink.file == HFILE_ERROR)
        return failure(JPEG_FILE_ACCESS, "unable to open file: ", destination);
    // From here every way out but the commit removes the new file (_lclose of a new version).
    struct close_uncommitted {
        HFILE& file;
        ~close_uncommitted() {
            if (file != HFILE_ERROR) _lclose(file);
        }
    } closing{w.sink.file};

    // Only a JFIF segment gives a density: for other streams the record holds defaults.
    if (!begin_png(w, ctl.width, grey, ctl.image_kind == STREAM_JFIF ? &density : nullptr))
        return failure(JPEG_FILE_ACCESS, "unable to write file: ", destination);
    ctl.dst_type = DestFunction;
    ctl.dst = reinterpret_cast<void*>(&write_rows);
    ctl.pixel_format = grey ? MONO_8 : RGB_888;  // top-down rows, PNG's sample order
    png_writer* self = &w;
    std::memcpy(ctl.user_area, &self, sizeof self);
    ctl.status = JPEG_OK;
    ctl.info = nullptr;
    jpeg_dll_expand(&ctl);
    if (ctl.status == JPEG_FILE_ACCESS && (w.sink.failed || w.encoder_message[0]))
        return failure(JPEG_FILE_ACCESS, "unable to write file: ", destination);
    if (ctl.status != JPEG_OK) return {ctl.status, ""};
    if (w.rows_written != w.height || !end_png(w))
        return failure(JPEG_FILE_ACCESS, "unable to write file: ", destination);
    HFILE file = w.sink.file;
    w.sink.file = HFILE_ERROR;
    if (!zivo_commit_replacement(file))
        return failure(JPEG_FILE_ACCESS, "unable to write file: ", destination);
    return {};
}
