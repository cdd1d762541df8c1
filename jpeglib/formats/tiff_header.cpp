// read_tiff_header: the first image file directory of a TIFF file, in either byte order. Only
// uncompressed, single-plane images of 8-bit grey or RGB samples are accepted: a file without
// BitsPerSample has 1-bit samples (the TIFF default), and one with an extra (alpha) sample has
// two or four samples per pixel.
#include <cstring>

#include "formats/byte_order.h"
#include "formats/identification.h"
#include "formats/identify.h"
#include "platform/kernel.h"

namespace zj {

namespace {

constexpr UINT ifd_read_size = 1024;  // the entry count and 85 whole entries
constexpr size_t entry_size = 12;

enum tiff_tag : uint16_t {
    image_width = 256,
    image_length = 257,
    bits_per_sample = 258,
    compression = 259,
    photometric = 262,
    strip_offsets = 273,
    samples_per_pixel = 277,
    x_resolution = 282,
    y_resolution = 283,
    planar_configuration = 284,
    resolution_unit = 296,
};

enum field_type : uint16_t { type_short = 3, type_long = 4 };

struct ifd_entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    const uint8_t* value;  // the 4-byte value field
};

// Sample sizes of one BitsPerSample entry; the TIFF default is one 1-bit sample.
constexpr uint32_t most_samples = 4;
struct sample_bits {
    uint32_t count = 1;
    uint16_t bits[most_samples] = {1, 1, 1, 1};
};

// The working values of one directory.
struct tiff_reading {
    HFILE file = HFILE_ERROR;
    bool little_endian = true;
    sample_bits bits;
    uint32_t samples = 1;  // SamplesPerPixel
    bool negative = false;
    uint32_t x_num = 0, x_den = 0, y_num = 0, y_den = 0;
};

uint16_t get16(const tiff_reading& r, const uint8_t* p) {
    return r.little_endian ? get_le16(p) : get_be16(p);
}
uint32_t get32(const tiff_reading& r, const uint8_t* p) {
    return r.little_endian ? get_le32(p) : get_be32(p);
}

// How many values of a field type the 4-byte value field holds (the type taken modulo 8).
uint32_t inline_capacity(uint16_t type) {
    switch (type % 8) {
        case 1:
        case 2:
            return 4;
        case 3:
            return 2;
        case 4:
            return 1;
        default:
            return 0;
    }
}

// Reads `count` bytes at file offset `offset`; false when they are not all there.
bool read_at(const tiff_reading& r, uint32_t offset, uint8_t* out, UINT count) {
    if (offset > 0x7FFFFFFFu || _llseek(r.file, LONG(offset), 0) < 0) return false;
    return _lread(r.file, out, count) == count;
}

// The offset of the first strip. A single offset is the value itself; several are a list of
// SHORT or LONG values, held in the value field when they fit, else at the offset it gives.
uint32_t first_strip_offset(const tiff_reading& r, const ifd_entry& e) {
    bool is_short = e.type == type_short;
    if (e.count == 1) return is_short ? get16(r, e.value) : get32(r, e.value);
    if (e.count <= inline_capacity(e.type)) return is_short ? get16(r, e.value) : get32(r, e.value);
    uint8_t first[4];
    if (!read_at(r, get32(r, e.value), first, is_short ? 2 : 4)) return 0;
    return is_short ? get16(r, first) : get32(r, first);
}

// BitsPerSample: one SHORT per sample, in the value field when they fit, else at the offset it
// gives. Values that cannot be read count as none of 8 bits.
void read_sample_bits(tiff_reading& r, const ifd_entry& e) {
    r.bits = sample_bits{};
    r.bits.count = e.count;
    uint32_t n = e.count < most_samples ? e.count : most_samples;
    if (e.type != type_short || n == 0) {
        r.bits.bits[0] = 0;
        return;
    }
    uint8_t values[2 * most_samples] = {};
    if (n * 2 <= 4) {
        std::memcpy(values, e.value, 4);
    } else if (!read_at(r, get32(r, e.value), values, UINT(2 * n))) {
        r.bits.bits[0] = 0;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) r.bits.bits[i] = get16(r, values + 2 * i);
}

// True when every sample of the pixel has 8 bits: one value for all, or one per sample.
bool eight_bit_samples(const tiff_reading& r) {
    const sample_bits& b = r.bits;
    if (b.count != 1 && b.count != r.samples) return false;
    uint32_t n = b.count < most_samples ? b.count : most_samples;
    for (uint32_t i = 0; i < n; ++i)
        if (b.bits[i] != 8) return false;
    return true;
}

void set_photometric(tiff_reading& r, uint32_t value, file_info* info) {
    if (value == 0) {
        r.negative = true;  // white is zero
    } else if (value == 1 || value == 2) {
        r.negative = false;
    } else {
        info->pixel_type = pixel_unsupported;
    }
}

void read_resolution(const tiff_reading& r, const ifd_entry& e, uint32_t& num, uint32_t& den) {
    uint8_t rational[8];
    if (read_at(r, get32(r, e.value), rational, 8)) {
        num = get_le32(rational);
        den = get_le32(rational + 4);
    }
}

void read_le_entry(tiff_reading& r, const ifd_entry& e, file_info* info) {
    uint32_t value32 = get_le32(e.value);
    uint16_t value16 = get_le16(e.value);
    switch (e.tag) {
        case image_width:
            info->width = value32;
            break;
        case image_length:
            info->height = value16;
            break;
        case bits_per_sample:
            read_sample_bits(r, e);
            break;
        case compression:
            if (value16 != 1) info->pixel_type = pixel_unsupported;
            break;
        case photometric:
            set_photometric(r, value16, info);
            break;
        case strip_offsets:
            info->data_offset = first_strip_offset(r, e);
            break;
        case samples_per_pixel:
            r.samples = value16;
            break;
        case x_resolution:
            read_resolution(r, e, r.x_num, r.x_den);
            break;
        case y_resolution:
            read_resolution(r, e, r.y_num, r.y_den);
            break;
        case planar_configuration:
            if (value16 == 2) info->pixel_type = pixel_unsupported;
            break;
        case resolution_unit:
            // TIFF's 1 none, 2 inch, 3 centimetre; other values leave the units as they are.
            if (value16 >= 1 && value16 <= 3) info->density_units = uint16_t(value16 - 1);
            break;
        default:
            break;
    }
}

// A SHORT or LONG value of a big-endian entry; false for any other field type.
bool be_short_or_long(const ifd_entry& e, uint32_t& value) {
    if (e.type == type_short) {
        value = get_be16(e.value);
    } else if (e.type == type_long) {
        value = get_be32(e.value);
    } else {
        return false;
    }
    return true;
}

// Big-endian files: only the tags from ImageWidth to SamplesPerPixel are read.
void read_be_entry(tiff_reading& r, const ifd_entry& e, file_info* info) {
    if (e.tag < image_width || e.tag > samples_per_pixel) return;
    uint32_t value = 0;
    switch (e.tag) {
        case image_width:
        case image_length:
            if (!be_short_or_long(e, value)) {
                info->pixel_type = pixel_unsupported;
            } else if (e.tag == image_width) {
                info->width = value;
            } else {
                info->height = value;
            }
            break;
        case bits_per_sample:
            read_sample_bits(r, e);
            break;
        case compression:
            if (get_be16(e.value) != 1) info->pixel_type = pixel_unsupported;
            break;
        case photometric:
            if (!be_short_or_long(e, value)) {
                info->pixel_type = pixel_unsupported;
            } else {
                set_photometric(r, value & 0xFFFF, info);
            }
            break;
        case strip_offsets:
            info->data_offset = first_strip_offset(r, e);
            break;
        case samples_per_pixel:
            if (!be_short_or_long(e, value)) {
                info->pixel_type = pixel_unsupported;
            } else {
                r.samples = value & 0xFFFF;
            }
            break;
        default:
            break;
    }
}

// Reads the directory's entries; false when the directory is not all there.
bool read_directory(tiff_reading& r, uint8_t* buffer, file_info* info) {
    uint8_t offset_bytes[4];
    std::memcpy(offset_bytes, buffer + 4, 4);
    uint32_t ifd_offset = get32(r, offset_bytes);
    if (ifd_offset > 0x7FFFFFFFu || _llseek(r.file, LONG(ifd_offset), 0) < 0) return false;
    std::memset(buffer, 0, ifd_read_size);
    UINT got = _lread(r.file, buffer, ifd_read_size);
    if (got == UINT(HFILE_ERROR) || got < 2) return false;
    info->width = 0;
    info->height = 0;
    info->components = 1;
    uint32_t entries = get16(r, buffer);
    if (entries > (got - 2) / entry_size) return false;  // beyond the bytes read
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* p = buffer + 2 + i * entry_size;
        ifd_entry e{get16(r, p), get16(r, p + 2), get32(r, p + 4), p + 8};
        if (r.little_endian) {
            read_le_entry(r, e, info);
        } else {
            read_be_entry(r, e, info);
        }
    }
    return true;
}

}  // namespace

bool read_tiff_header(const char* name, file_info* info, uint8_t* buffer) {
    info->pixel_type = pixel_undecodable;
    tiff_reading r;
    r.little_endian = buffer[0] == 'I';
    if (!(buffer[0] == 'I' && buffer[1] == 'I') && !(buffer[0] == 'M' && buffer[1] == 'M')) {
        return true;
    }
    r.file = _lopen(name, OF_READ);
    if (r.file == HFILE_ERROR) return true;  // undecodable
    bool complete = read_directory(r, buffer, info);
    _lclose(r.file);
    if (!complete) {
        info->pixel_type = pixel_undecodable;
        return true;
    }
    // Grey and RGB only: a pixel of two samples or of four (an alpha sample beside grey or
    // RGB) is not one the library describes.
    if (r.samples != 1 && r.samples != 3) info->pixel_type = pixel_unsupported;
    if (info->pixel_type == pixel_unsupported) return false;
    info->components = uint16_t(r.samples);

    if (r.little_endian && r.x_num && r.x_den && r.y_num && r.y_den) {
        info->x_density = r.x_num / r.x_den;
        info->y_density = r.y_num / r.y_den;
    }
    if (info->components == 1) {
        info->pixel_type = r.negative ? MONO_8_NEG : MONO_8;
        info->file_type = FILE_TIFF_GREY;
    } else {
        info->pixel_type = RGB_888;
        info->file_type = FILE_TIFF_RGB;
    }
    if (!eight_bit_samples(r)) info->pixel_type = pixel_undecodable;
    if (info->data_offset == 0 || info->width == 0 || info->height == 0 ||
        info->width > max_image_side || info->height > max_image_side) {
        info->pixel_type = pixel_undecodable;
    }
    return true;
}

}  // namespace zj
