// The parts of file identification: the kinds it tells apart and the header readers it runs.
// Each reader is bounded by the bytes actually read into the identification buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zivojpeg.h"

namespace zj {

constexpr size_t identify_buffer_size = 2048;
constexpr size_t identify_read_size = 1200;  // the first bytes of a file that are looked at

// pixel_type values that identification leaves for identify_file to turn into messages.
constexpr uint16_t pixel_undecodable = 7;
constexpr uint16_t pixel_unsupported = 8;

// Widths and heights above this are refused: the control block carries them in 16 bits.
constexpr uint32_t max_image_side = 65535;

enum class file_kind { unknown, bmp, raw_description, jpeg, s_kind, y_kind, targa, tiff };

file_kind kind_by_extension(const char* extension);
file_kind kind_by_content(const uint8_t* bytes, size_t count);
// The kind if the file's first bytes agree with it, else unknown.
file_kind validate_kind(file_kind kind, const uint8_t* bytes, size_t count);

// BMP file (file header, then an OS/2 core or a bitmap information header).
void read_bmp_header(const uint8_t* bytes, size_t count, file_info* info);

// The bitmap information header interpreter with the number of bytes available at `header`
// (header and colour table); read_dib_header is this with no bound.
bool read_dib_header_bounded(const uint8_t* header, size_t available, file_info* info);

// True when `table` (blue, green, red, reserved entries) holds `count` entries that are the
// 256-entry grey ramp.
bool is_grey_ramp(const uint8_t* table, uint32_t count);

// Targa file: the 18-byte header.
void read_targa_header(const uint8_t* bytes, size_t count, file_info* info);

// The raw image description reader. Reads the description named in `name` into `buffer`,
// replaces `name` with the data file's name and fills `info`. Returns 0 when the description was
// read (a description lacking essentials leaves pixel_type 7), else the status with the message
// composed.
int16_t read_raw_description(char* name, file_info* info, uint8_t* buffer);

}  // namespace zj
