// The output file's owner and create_output_file: decides the output format from the
// destination's extension, begins the new file and writes its complete header; the expand driver
// then writes the pixel rows, and the finished file replaces the destination whole.
#include "formats/output_file.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/file_name_rules.h"
#include "formats/identification.h"
#include "formats/identify.h"
#include "formats/image_header_writers.h"
#include "formats/output_header_area.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace zj {

namespace {

// The header to write: `size` bytes, of which the first `given` come from `bytes` and the rest
// are 0 (a description may name a header longer than the bytes it lists).
struct output_header {
    uint8_t storage[bmp_header_size > tiff_max_header_size ? bmp_header_size
                                                           : tiff_max_header_size] = {};
    const uint8_t* bytes = storage;
    uint32_t size = 0;
    uint32_t given = 0;
    bool grey_table = false;
};

bool side_fits(uint32_t side, uint32_t limit) {
    return side != 0 && side <= limit;
}

// BMP: 8-bit grey with the grey colour table, or 24-bit for a colour image.
bool prepare_bmp(file_info* info, output_header& h) {
    uint16_t bits = info->components == 3 ? 24 : 8;
    uint64_t image = bmp_image_size(info->width, info->height, bits);
    if (!side_fits(info->width, max_image_side) || !side_fits(info->height, max_image_side) ||
        image > 0xFFFFFFFFull - bmp_header_size - grey_table_size)
        return false;
    fill_bmp_header(h.storage, info->width, info->height, bits);
    h.size = h.given = uint32_t(bmp_header_size);
    h.grey_table = bits == 8;
    info->pixel_type = bits == 24 ? BGR_888 : MONO_8;
    info->file_type = bits == 24 ? FILE_BMP_24 : FILE_BMP_8;
    info->row_order = 0;  // BMP rows are written bottom-up
    return true;
}

bool prepare_targa(file_info* info, bool bottom_up, output_header& h) {
    uint16_t c = info->components;
    if (c < 1 || c > 3 || !side_fits(info->width, 0xFFFF) || !side_fits(info->height, 0xFFFF))
        return false;
    fill_targa_header(h.storage, uint16_t(info->width), uint16_t(info->height), c, bottom_up);
    h.size = h.given = uint32_t(targa_header_size);
    static const uint16_t pixel_types[] = {0, MONO_8, RGB_555, BGR_888};
    info->pixel_type = pixel_types[c];
    info->file_type = c == 1 ? FILE_TARGA_GREY : FILE_TARGA_RGB;
    return true;
}

bool prepare_tiff(file_info* info, output_header& h) {
    uint16_t c = info->components;
    if ((c != 1 && c != 3) || !side_fits(info->width, 0xFFFF) || !side_fits(info->height, 0xFFFF))
        return false;
    h.size = h.given =
        uint32_t(fill_tiff_header(h.storage, uint16_t(info->width), uint16_t(info->height), c));
    info->pixel_type = c == 1 ? MONO_8 : RGB_888;
    info->file_type = c == 1 ? FILE_TIFF_GREY : FILE_TIFF_RGB;
    return true;
}

// A described raw destination: the description gives the data file, the image and the header
// bytes. Returns 0 when ready, else the failure status (message composed).
int16_t prepare_described(char* name, file_info* info, output_header& h) {
    char description[name_capacity] = {};
    std::strncpy(description, name, name_capacity - 1);
    HFILE file;
    int16_t status = identify_file(name, info, &file);
    if (file != HFILE_ERROR) _lclose(file);
    if (name[0] == '\0') return fail(message::cannot_encode_no_file, description);
    // The name is replaced only when the description was read; a description naming itself
    // would have its own text overwritten by pixels.
    if (std::strcmp(name, description) == 0) {
        if (status == JPEG_OK) return fail(message::cannot_encode_no_file, description);
        return status;  // the description could not be read
    }
    // The image file itself need not exist yet, so failing to open it (status 7) is expected;
    // a description that is invalid or lacks essentials is refused with identification's message.
    if (status != JPEG_OK && status != JPEG_FILE_ACCESS) return status;
    message_clear();
    info->file_type = 0;
    h.bytes = output_headers.described;
    h.size = info->data_offset;
    h.given = output_headers.described_count < h.size ? output_headers.described_count : h.size;
    return JPEG_OK;
}

// Writes the header; false when it was not written completely.
bool write_header(HFILE file, const output_header& h) {
    if (h.given && _lwrite(file, h.bytes, h.given) != h.given) return false;
    static const uint8_t zeros[512] = {};
    for (uint32_t left = h.size - h.given; left > 0;) {
        UINT piece = left < sizeof zeros ? UINT(left) : UINT(sizeof zeros);
        if (_lwrite(file, zeros, piece) != piece) return false;
        left -= piece;
    }
    if (h.grey_table) {
        uint8_t table[grey_table_size];
        fill_grey_colour_table(table, grey_table_entries);
        if (_lwrite(file, table, UINT(grey_table_size)) != grey_table_size) return false;
    }
    return true;
}

}  // namespace

output_file::~output_file() {
    finish_output(*this, false);
}

bool begin_output_file(const char* name, output_file* out) {
    finish_output(*out, false);
    if (!name || !name[0]) return false;
    out->handle = zivo_create_replacement(name);
    if (out->handle == HFILE_ERROR) return false;
    out->name = name;
    return true;
}

bool finish_output(output_file& out, bool keep) {
    if (out.handle == HFILE_ERROR) return true;  // no file was begun
    HFILE file = out.handle;
    out.handle = HFILE_ERROR;
    if (keep) return zivo_commit_replacement(file) != FALSE;
    _lclose(file);  // a new file that is not kept is removed
    return true;
}

bool is_same_file(const char* a, const char* b) {
    if (!a || !b || !a[0] || !b[0]) return false;
    std::error_code error;
    bool same = std::filesystem::equivalent(a, b, error);
    return !error && same;
}

int16_t create_output_file(char* name, file_info* info, bool bottom_up, const char* source,
                           output_file* out) {
    const char* extension = checked_extension(name);
    if (!extension) return fail(message::invalid_filename, name);
    // Writing the source over itself would destroy it: refused before anything is written.
    if (is_same_file(name, source)) return fail(message::invalid_destination, name);
    info->pixel_type = pixel_undecodable;

    output_header h;
    switch (std::toupper(static_cast<unsigned char>(extension[0]))) {
        case 'B':
            if (!extension_is(extension, "BMP") || !prepare_bmp(info, h))
                return fail(message::cannot_encode, name);
            break;
        case 'H': {
            if (!extension_is(extension, "HDR")) return fail(message::cannot_encode, name);
            if (int16_t status = prepare_described(name, info, h)) return status;
            // The description names its data file: the source image is not one.
            if (is_same_file(name, source)) return fail(message::invalid_destination, name);
            break;
        }
        case 'T':
            if (extension_is(extension, "TGA")) {
                if (!prepare_targa(info, bottom_up, h)) return fail(message::cannot_encode, name);
            } else if (extension_is(extension, "TIF")) {
                if (!prepare_tiff(info, h)) return fail(message::cannot_encode, name);
            } else {
                return fail(message::cannot_encode, name);
            }
            break;
        default:
            return fail(message::conversion_unsupported, name);
    }
    info->data_offset = h.size;

    if (!begin_output_file(name, out)) return fail(message::unable_to_open_file, name);
    // A file whose header could not be written is abandoned by its owner, and the failure is
    // reported.
    if (!write_header(out->handle, h)) return fail(message::unable_to_write, name);
    if (h.grey_table) info->data_offset += uint32_t(grey_table_size);
    return JPEG_OK;
}

}  // namespace zj
