// Helpers shared by the fuzz targets: a private scratch directory, whole-file writes and the
// memory form of a JPEG DIB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

// A directory of this process's own, made once and removed at exit; the targets write their
// inputs there.
const std::string& scratch_dir();

// Writes `size` bytes to `path`, replacing the file.
void write_file(const std::string& path, const uint8_t* data, size_t size);

// A memory JPEG DIB holding `stream`: the 68-byte information header of a 24-bit JPEG DIB
// (compression "JPEG", biSizeImage the stream's length), then the stream.
std::vector<uint8_t> memory_jpeg_dib(const uint8_t* stream, size_t size);

// The data file that the raw description seeds name; made once per process when missing.
constexpr const char raw_data_path[] = "/tmp/zivo-fuzz-data.raw";
void make_raw_data_file();

// Pixel counts above this are not expanded, so one input cannot take seconds.
constexpr uint32_t max_expanded_pixels = 1u << 16;

}  // namespace fuzz
