// The JPEG header writer: completes the grey or colour header template for one compact JPEG file
// (quantisation tables, frame size, sampling, restart interval) and writes the tables-only file,
// an abbreviated stream of table definitions (ISO/IEC 10918-1 B.5): SOI, COM, DQT, DHT, EOI.
#include "formats/jpeg_header_writer.h"

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <vector>

#include "formats/header_templates.h"
#include "formats/output_file.h"
#include "platform/kernel.h"
#include "state/messages.h"

namespace zj {

namespace {

void put16(uint8_t* at, unsigned v) {
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v & 0xFF);
}

// A tables file name that may be written: no symbolic link, and not the compact file itself.
bool may_write_tables_file(const char* path, const char* source) {
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return false;
    return !is_same_file(path, source);
}

// True when the file `path` holds exactly `bytes` (it need not be written again).
bool holds(const char* path, const std::vector<uint8_t>& bytes) {
    HFILE file = _lopen(path, OF_READ);
    if (file == HFILE_ERROR) return false;
    std::vector<uint8_t> present(bytes.size() + 1);
    long got = _hread(file, present.data(), long(present.size()));
    _lclose(file);
    return got == long(bytes.size()) &&
           std::memcmp(present.data(), bytes.data(), bytes.size()) == 0;
}

// Writes the file whole (a new file renamed over the old one); false when that fails.
bool write_whole(const char* path, const std::vector<uint8_t>& bytes) {
    output_file out;
    if (!begin_output_file(path, &out)) return false;
    bool written = _hwrite(out.handle, bytes.data(), long(bytes.size())) == long(bytes.size());
    return finish_output(out, written) && written;
}

// Both comment areas hold the notice and what their tables are for.
void fill_comment_areas() {
    uint8_t* grey = grey_header_template + grey_template_segments[seg_com].offset + 4;
    uint8_t* colour = colour_header_template + colour_template_segments[seg_com].offset + 4;
    std::memset(grey, 0, comment_area_size);
    std::memset(colour, 0, comment_area_size);
    std::memcpy(grey, grey_comment_text, std::strlen(grey_comment_text));
    std::memcpy(colour, colour_comment_text, std::strlen(colour_comment_text));
}

// DQT values of table `n` (B.2.4.1): after the marker, the length and each table's Pq/Tq byte.
uint8_t* quant_values(uint8_t* tmpl, const template_segment* segments, int n) {
    return tmpl + segments[seg_dqt].offset + 4 + 1 + n * 65;
}

void copy_quant_table(uint8_t* values, const int16_t* table) {
    for (int k = 0; k < 64; ++k) values[k] = uint8_t(table[k] & 0xFF);
}

// SOF0 (B.2.2): Y at +5, X at +7, the first component's sampling byte at +11.
void set_frame_size(uint8_t* tmpl, const template_segment* segments, const file_info* info) {
    uint8_t* sof = tmpl + segments[seg_sof0].offset;
    put16(sof + 5, uint16_t(info->height));
    put16(sof + 7, uint16_t(info->width));
}

// DRI (B.2.4.4): one restart interval per MCU row.
void set_restart_interval(uint8_t* tmpl, const template_segment* segments, const file_info* info,
                          unsigned mcu_width) {
    unsigned width = uint16_t(info->width);
    unsigned interval = info->restart_interval ? (width + mcu_width - 1) / mcu_width : 0;
    put16(tmpl + segments[seg_dri].offset + 4, uint16_t(interval));
}

// The quantisation tables of a compact file: K.1 and K.2 scaled by its two quality factors.
struct scaled_tables {
    int16_t luma[64];
    int16_t chroma[64];
};

void complete_grey_template(const file_info* info, const scaled_tables& q) {
    copy_quant_table(quant_values(grey_header_template, grey_template_segments, 0), q.luma);
    set_frame_size(grey_header_template, grey_template_segments, info);
    set_restart_interval(grey_header_template, grey_template_segments, info, 8);
}

void complete_colour_template(const file_info* info, const scaled_tables& q) {
    copy_quant_table(quant_values(colour_header_template, colour_template_segments, 0), q.luma);
    copy_quant_table(quant_values(colour_header_template, colour_template_segments, 1), q.chroma);
    set_frame_size(colour_header_template, colour_template_segments, info);
    uint8_t sampling_byte;
    unsigned mcu_width;
    switch (info->sampling) {
        case SAMPLING_HR:
            sampling_byte = 0x11, mcu_width = 8;
            break;
        case SAMPLING_LR1:
            sampling_byte = 0x41, mcu_width = 32;
            break;
        case SAMPLING_LR2:
            sampling_byte = 0x22, mcu_width = 16;
            break;
        default:
            sampling_byte = 0x21, mcu_width = 16;
            break;
    }
    colour_header_template[colour_template_segments[seg_sof0].offset + 11] = sampling_byte;
    set_restart_interval(colour_header_template, colour_template_segments, info, mcu_width);
}

// The tables-only stream: SOI, the template's COM, DQT and DHT segments, EOI.
std::vector<uint8_t> tables_only(const uint8_t* tmpl, const template_segment* segments) {
    static const uint8_t soi[2] = {0xFF, 0xD8};
    static const uint8_t eoi[2] = {0xFF, 0xD9};
    std::vector<uint8_t> bytes(soi, soi + 2);
    for (int seg : {seg_com, seg_dqt, seg_dht})
        bytes.insert(bytes.end(), tmpl + segments[seg].offset,
                     tmpl + segments[seg].offset + segments[seg].length);
    bytes.insert(bytes.end(), eoi, eoi + 2);
    return bytes;
}

}  // namespace

int16_t write_jpeg_header(const char* path, const char* source, file_info* info) {
    fill_comment_areas();
    scaled_tables q;
    scale_quant_table(base_luma_quant, info->y_quality, q.luma);
    scale_quant_table(base_chroma_quant, info->c_quality, q.chroma);
    bool grey = info->components == 1;
    if (grey)
        complete_grey_template(info, q);
    else
        complete_colour_template(info, q);
    std::memcpy(header_prefix, built_in_header_prefix, header_prefix_size);
    std::vector<uint8_t> bytes =
        grey ? tables_only(grey_header_template, grey_template_segments)
             : tables_only(colour_header_template, colour_template_segments);
    if (!may_write_tables_file(path, source) || (!holds(path, bytes) && !write_whole(path, bytes)))
        return fail(message::unable_to_open_tables, path);
    info->data_offset = uint32_t(bytes.size());
    return 0;
}

}  // namespace zj
