// The query entries: what a source holds (kind, size, sampling, quality factors) and the buffer
// sizes an expansion of it needs.
#include <cstring>

#include "formats/identify.h"
#include "formats/jpeg_header_parser.h"
#include "expansion/buffer_sizes.h"
#include "interface/library_state.h"
#include "interface/parse_tables_keeper.h"
#include "platform/kernel.h"

namespace zj {

namespace {

constexpr int32_t query_read_limit = 1024 + 65536;

int16_t refuse(jpeg_control* ctl, const char* text, const char* name, int16_t status) {
    if (name)
        message_compose(text, name);
    else
        message_set(text);
    ctl->status = status;
    return status;
}

// Stores the density of the source in the caller's jfif_info, unless the stream's own JFIF
// density is the better answer (a JFIF stream that is not inside a DIB).
void store_density(jpeg_control* ctl, const file_info& info) {
    auto* jfif_record = static_cast<jfif_info*>(ctl->info);
    if (!jfif_record) return;
    if (info.image_kind == STREAM_JFIF && info.density_units != 3) return;
    jfif_record->units = uint16_t(info.density_units);
    jfif_record->x_density = uint16_t(info.x_density);
    jfif_record->y_density = uint16_t(info.y_density);
}

// SourceFile: identification, then the header parser for a JPEG file (or a file identification
// could not handle). Returns false when the file could not be handled (ctl->status says why).
bool query_file(jpeg_control* ctl, file_info* info, bool* jpeg, uint32_t* file_length) {
    const char* name = static_cast<const char*>(ctl->src);
    if (!name) name = "";
    char local_name[name_capacity];
    if (std::strlen(name) >= sizeof local_name) {
        refuse(ctl, "  abort - invalid filename / 3 char extension required: ", name,
               JPEG_BAD_SOURCE);
        return false;
    }
    std::strcpy(local_name, name);
    HFILE handle = identify_file(local_name, info);
    *jpeg = info->file_type == FILE_JPEG || handle == HFILE_ERROR;
    if (*jpeg) {
        if (handle != HFILE_ERROR) _lclose(handle);
        message_clear();
        handle = parse_jpeg_header(name, info, ctl, query_read_limit);
        if (handle != HFILE_ERROR) {
            ctl->y_quality = int16_t(info->y_quality);
            ctl->c_quality = int16_t(info->c_quality);
            store_density(ctl, *info);
        }
    }
    ctl->status = lib.status;
    if (handle == HFILE_ERROR) return false;
    LONG length = _llseek(handle, 0, 2);
    *file_length = length > 0 ? uint32_t(length) : 0;
    _lclose(handle);
    return true;
}

// SourceMemDib: the bitmap information header; a JPEG DIB's stream is parsed as well, so that
// the sampling and quality factors that size the expansion's buffers are this image's.
bool query_memory_dib(jpeg_control* ctl, file_info* info, bool* jpeg) {
    if (!read_dib_header(static_cast<const BITMAPINFOHEADER*>(ctl->src), info)) {
        ctl->status = JPEG_UNSUPPORTED;
        return false;
    }
    *jpeg = info->file_type == FILE_JPEG;
    if (!*jpeg) return true;
    file_info stream = *info;
    if (parse_jpeg_header(source_display_name(ctl, true), &stream, ctl, query_read_limit) ==
        HFILE_ERROR) {
        ctl->status = lib.status;
        return false;
    }
    ctl->y_quality = int16_t(stream.y_quality);
    ctl->c_quality = int16_t(stream.c_quality);
    info->components = stream.components;
    info->width = stream.width;
    info->height = stream.height;
    info->y_quality = stream.y_quality;
    info->c_quality = stream.c_quality;
    ctl->image_kind = STREAM_JPEG_DIB;
    store_density(ctl, *info);
    return true;
}

int16_t query_source(jpeg_control* ctl) {
    ctl->content = 0;
    ctl->image_kind = 0;
    if (ctl->status != 0) return ctl->status;
    message_clear();
    if (!init_guard())
        return refuse(ctl, "  Memory Allocation Error  - abort\n", nullptr, JPEG_SYSTEM_ERROR);

    file_info info{};
    bool jpeg = false;
    uint32_t file_length = 0;
    switch (ctl->src_type) {
        case SourceFile:
            if (!query_file(ctl, &info, &jpeg, &file_length)) return ctl->status;
            break;
        case SourceMemDib:
            if (!query_memory_dib(ctl, &info, &jpeg)) return ctl->status;
            break;
        default:
            return refuse(ctl, "  jpeg_control.src_type Error - abort\n", nullptr,
                          JPEG_UNSUPPORTED);
    }

    switch (ctl->image_kind) {
        case STREAM_JPEG:
        case STREAM_COMPACT:
        case STREAM_JFIF:
        case STREAM_NO_TABLES:
        case STREAM_JPEG_DIB:
            ctl->content = CONTENT_IMAGE;
            break;
        case STREAM_TABLES_ONLY:
            ctl->content = CONTENT_TABLES_ONLY;
            message_compose("  No Image - Abbreviated format table data in file: ",
                            source_display_name(ctl, true));
            break;
        default:
            ctl->image_kind = 0;
            ctl->content = CONTENT_NONE;
            break;
    }

    // The control block holds 16-bit sizes: a larger image is refused, never wrapped.
    if (info.width > 0xFFFF || info.height > 0xFFFF)
        return refuse(ctl,
                      "  abort - unsupported file format in file: ", source_display_name(ctl, true),
                      JPEG_UNSUPPORTED);
    ctl->bytes_per_pixel = int16_t(info.components);
    ctl->width = uint16_t(info.width);
    ctl->height = uint16_t(info.height);

    if (jpeg) {
        // Sized from the pixel format and file type the caller left in the record (the output it
        // intends), and only then set to the source's own. Tables alone need no buffers.
        if (ctl->content == CONTENT_IMAGE) {
            compute_buffer_sizes(ctl, file_length);
        } else {
            ctl->strip_buf_size = 0;
            ctl->in_buf_size = 0;
        }
        ctl->pixel_format = info.components == 1 ? JPG_8 : JPG_24;
        ctl->file_type = FILE_JPEG;
    } else {
        ctl->file_type = int16_t(info.file_type);
        ctl->pixel_format = info.pixel_type;
        if (info.row_order == 0 || info.row_order == 1) ctl->pixel_format |= PIXEL_BOTTOM_UP;
        // Sized as a DIB source; the two sizes are stored crosswise, as callers of this query
        // for uncompressed images read them.
        int16_t src_type = ctl->src_type;
        ctl->src_type = SourceMemDib;
        uint32_t strip = strip_size(ctl);
        ctl->in_buf_size = strip;
        ctl->strip_buf_size = input_buffer_size(strip);
        ctl->src_type = src_type;
    }
    return ctl->status;
}

// Called from a callback of a running expansion, the parse must not change its tables.
int16_t query(jpeg_control* ctl) {
    keep_expansion_tables();
    int16_t result = query_source(ctl);
    restore_expansion_tables();
    return result;
}

}  // namespace

}  // namespace zj

extern "C" int16_t jpeg_dll_query(jpeg_control* ctl) {
    return zj::query(ctl);
}

extern "C" int16_t JPEG_DLL_QUERYJFIF(jpeg_control* ctl) {
    return zj::query(ctl);
}
