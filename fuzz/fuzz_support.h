// Helpers shared by the fuzz targets: a private scratch directory and whole-file writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A directory of this process's own, made once; the targets write their inputs there.
const std::string& scratch_dir();

// Writes `size` bytes to `path`, replacing the file.
void write_file(const std::string& path, const uint8_t* data, size_t size);

// Pixel counts above this are not expanded, so one input cannot take seconds.
constexpr uint32_t max_expanded_pixels = 1u << 20;

}  // namespace fuzz
