// identify_file: the kind of image file a name refers to, by its extension and then by its first
// bytes, and its header read into a file_info record.
#include "formats/identify.h"

#include <cstring>

#include "formats/file_name_rules.h"
#include "formats/identification.h"
#include "platform/kernel.h"
#include "state/messages.h"

namespace zj {

namespace {

// Owned by identification; the TIFF and raw description readers reuse it.
uint8_t identify_buffer[identify_buffer_size];

void start_info(file_info* info) {
    std::memset(info, 0, sizeof *info);
    info->row_order = 2;
    info->x_density = 1;
    info->y_density = 1;
}

}  // namespace

file_kind kind_by_extension(const char* extension) {
    if (extension_is(extension, "BMP")) return file_kind::bmp;
    if (extension_is(extension, "HDR")) return file_kind::raw_description;
    if (extension_is(extension, "JPG")) return file_kind::jpeg;
    if ((extension[0] == 'S' || extension[0] == 's') &&
        (extension[1] == 'V' || extension[1] == 'v'))
        return file_kind::s_kind;
    if (extension_is(extension, "TGA")) return file_kind::targa;
    if (extension_is(extension, "TIF")) return file_kind::tiff;
    return file_kind::unknown;
}

file_kind kind_by_content(const uint8_t* bytes, size_t count) {
    if (count < 2) return file_kind::unknown;
    switch (bytes[0]) {
        case 'B':
            return bytes[1] == 'M' ? file_kind::bmp : file_kind::unknown;
        case 'I':
        case 'M':
            return bytes[1] == bytes[0] ? file_kind::tiff : file_kind::unknown;
        case 'S':
            return file_kind::s_kind;
        case 'Y':
            return file_kind::y_kind;
        case 0xFF:
            return bytes[1] == 0xD8 ? file_kind::jpeg : file_kind::unknown;
        default:
            // A Targa file has no signature: its colour map type and image type must look right.
            if (count >= 3 && (bytes[2] == 2 || bytes[2] == 3) && bytes[1] <= 1)
                return file_kind::targa;
            return file_kind::unknown;
    }
}

file_kind validate_kind(file_kind kind, const uint8_t* bytes, size_t count) {
    switch (kind) {
        case file_kind::tiff:
            if (count >= 2 &&
                ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')))
                return kind;
            return file_kind::unknown;
        case file_kind::targa: {
            if (count < 18) return file_kind::unknown;
            uint8_t depth = bytes[16];
            bool ok = bytes[1] <= 1 && bytes[2] <= 127 &&
                      (depth == 8 || depth == 16 || depth == 24 || depth == 32);
            return ok ? kind : file_kind::unknown;
        }
        case file_kind::bmp: {
            if (count < 34 || bytes[0] != 'B' || bytes[1] != 'M') return file_kind::unknown;
            // The core header, a JPEG DIB's, the information header and its shorter forms, and
            // the later versions that extend it (52 and 56 bytes with colour masks, 108 with a
            // colour space, 124 with a profile: what image editors write by default).
            uint8_t header_size = bytes[14];
            bool size_ok = header_size == 12 ||
                           (header_size == 68 && std::memcmp(bytes + 30, "JPEG", 4) == 0) ||
                           (header_size >= 16 && header_size <= 40) || header_size == 52 ||
                           header_size == 56 || header_size == 108 || header_size == 124;
            if (!size_ok || bytes[15] || bytes[16] || bytes[17]) return file_kind::unknown;
            uint8_t bit_count = header_size == 12 ? bytes[24] : bytes[28];
            bool bits_ok = bit_count == 1 || bit_count == 4 || bit_count == 8 || bit_count == 24;
            return bits_ok ? kind : file_kind::unknown;
        }
        default:
            return kind;
    }
}

int16_t identify_file(char* name, file_info* info, HFILE* opened) {
    *opened = HFILE_ERROR;
    // The reader of a raw description replaces the name; messages about a description that names
    // no data file still name the description.
    char given[name_capacity] = {};
    if (name) std::strncpy(given, name, name_capacity - 1);

    HFILE file = name ? _lopen(name, OF_READ) : HFILE_ERROR;
    if (file == HFILE_ERROR) return fail(message::unable_to_open_file, name);
    uint8_t* buffer = identify_buffer;
    std::memset(buffer, 0, identify_buffer_size);
    UINT got = _lread(file, buffer, UINT(identify_read_size));
    size_t count = got == UINT(HFILE_ERROR) ? 0 : size_t(got);
    _lclose(file);

    start_info(info);
    const char* extension = checked_extension(name);
    if (!extension) return fail(message::invalid_name, name);
    file_kind kind = kind_by_extension(extension);
    if (kind == file_kind::unknown) kind = kind_by_content(buffer, count);
    kind = validate_kind(kind, buffer, count);

    switch (kind) {
        case file_kind::tiff:
            read_tiff_header(name, info, buffer);
            break;
        case file_kind::targa:
            read_targa_header(buffer, count, info);
            break;
        case file_kind::bmp:
            read_bmp_header(buffer, count, info);
            break;
        case file_kind::raw_description:
            if (int16_t status = read_raw_description(name, info, buffer)) return status;
            break;
        case file_kind::jpeg:
            info->pixel_type = pixel_undecodable;
            info->file_type = FILE_JPEG;
            break;
        case file_kind::s_kind:
        case file_kind::y_kind:
            info->pixel_type = pixel_undecodable;
            break;
        case file_kind::unknown:
            info->pixel_type = pixel_unsupported;
            break;
    }

    // A description that lacks essentials is named by itself, not by the data file it names.
    const char* shown = kind == file_kind::raw_description ? given : name;
    if (info->pixel_type == pixel_undecodable) return fail(message::undecodable_header, shown);
    if (info->pixel_type == pixel_unsupported) return fail(message::unsupported_format, shown);
    file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) return fail(message::unable_to_open, name);
    if (info->data_offset > 0x7FFFFFFFu || _llseek(file, LONG(info->data_offset), 0) < 0) {
        _lclose(file);
        return fail(message::unable_to_open, name);
    }
    *opened = file;
    return JPEG_OK;
}

}  // namespace zj
