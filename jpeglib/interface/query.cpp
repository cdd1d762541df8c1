// The query entries: what a source holds (kind, size, sampling, quality factors) and the buffer
// sizes an expansion of it needs.
#include <cstring>

#include "decode/quant_tables.h"
#include "expansion/buffer_sizes.h"
#include "expansion/header_tables.h"
#include "formats/identify.h"
#include "formats/jpeg_header_parser.h"
#include "formats/source_reader.h"
#include "interface/entry_guard.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

int16_t refuse(jpeg_control* ctl, int16_t status) {
    return ctl->status = status;
}

// Parses the JPEG header of the source; on success its tables become the decoder's, unless the
// query is made from a callback of a running expansion, whose tables must stay as they are.
int16_t read_header(source_reader& reader, jpeg_control* ctl, file_info* info) {
    jpeg_header header;
    int16_t status = parse_jpeg_header(reader, ctl, source_display_name(ctl, true),
                                       query_read_limit, quant_tables, &header, info);
    if (status == 0 && !lib.busy) install_header_tables(header.tables);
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
        refuse(ctl, fail(message::invalid_name, name));
        return false;
    }
    std::strcpy(local_name, name);
    HFILE handle;
    int16_t status = identify_file(local_name, info, &handle);
    *jpeg = info->file_type == FILE_JPEG || handle == HFILE_ERROR;
    if (!*jpeg) {
        LONG length = _llseek(handle, 0, 2);
        *file_length = length > 0 ? uint32_t(length) : 0;
        _lclose(handle);
        ctl->status = status;
        return true;
    }
    if (handle != HFILE_ERROR) _lclose(handle);
    message_clear();
    source_reader reader;
    status = read_header(reader, ctl, info);
    ctl->status = status;
    if (status != 0) return false;
    ctl->y_quality = int16_t(info->y_quality);
    ctl->c_quality = int16_t(info->c_quality);
    store_density(ctl, *info);
    *file_length = reader.file_length;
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
    source_reader reader;
    if (int16_t status = read_header(reader, ctl, &stream)) {
        ctl->status = status;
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
    if (!init_guard()) return refuse(ctl, fail(message::memory_allocation_query));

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
            return refuse(ctl, fail(message::src_type_error));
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
            fail(message::tables_only, source_display_name(ctl, true));
            break;
        default:
            ctl->image_kind = 0;
            ctl->content = CONTENT_NONE;
            break;
    }

    // The control block holds 16-bit sizes: a larger image is refused, never wrapped.
    if (info.width > 0xFFFF || info.height > 0xFFFF)
        return refuse(ctl, fail(message::unsupported_format, source_display_name(ctl, true)));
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

}  // namespace

}  // namespace zj

extern "C" int16_t jpeg_dll_query(jpeg_control* ctl) {
    return zj::guarded_request(ctl, zj::query_source);
}

extern "C" int16_t JPEG_DLL_QUERYJFIF(jpeg_control* ctl) {
    return zj::guarded_request(ctl, zj::query_source);
}
