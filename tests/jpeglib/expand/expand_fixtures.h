// Test images for the expansion tests: synthetic pictures compressed with cjpeg, and djpeg's
// expansion of them as the oracle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace expand_test {

struct picture {
    int width = 0, height = 0, channels = 0;  // 3: RGB, 1: grey
    std::vector<uint8_t> pixels;              // top-down rows, no padding
    uint8_t at(int x, int y, int c) const { return pixels[(size_t(y) * width + x) * channels + c]; }
};

// A directory of its own under the test's temporary directory, removed by nothing (ctest runs
// are disposable).
std::string temp_dir();

// A smooth picture with edges and texture, the same for the same arguments.
picture synthetic_picture(int width, int height, int channels);

// Writes `p` as PPM/PGM and compresses it with cjpeg; `options` are cjpeg's (for example
// "-quality 75 -sample 2x2 -restart 1"). Returns the JPEG file's name.
std::string make_jpeg(const picture& p, const std::string& options, const std::string& name);

// djpeg -nosmooth of a JPEG file.
picture oracle_expand(const std::string& jpeg);

std::vector<uint8_t> read_file(const std::string& name);
void write_file(const std::string& name, const std::vector<uint8_t>& bytes);

// Reads a BMP file the library wrote (8 or 24 bits) into top-down RGB or grey rows.
picture read_bmp(const std::string& name);

struct comparison {
    double psnr = 0;  // infinity when equal
    int largest = 0;  // largest per-sample difference
};
comparison compare(const picture& a, const picture& b);

}  // namespace expand_test

#include "zivojpeg.h"

namespace expand_test {

// A control block with buffers of its own, set up as a caller of jpeg_dll_expand does: query
// the source, ask for the buffer sizes, allocate them (a strip of 65,531 bytes or more as 8
// blocks reached through a pointer table).
struct request {
    jpeg_control ctl{};
    std::string source, destination;
    std::vector<uint8_t> input, strip;
    std::vector<uint8_t*> table;
    std::vector<uint8_t> dib;  // DestMemDib: header, colour table and rows
    void allocate(uint32_t input_size, uint32_t strip_size);
};

// Queries `jpeg` (a file) and prepares `r` for an expansion to `dst_type`; for DestMemDib a DIB
// with a 256-entry colour table is made to fit. pixel_format is the caller's request.
void prepare(request& r, const std::string& jpeg, int16_t dst_type, uint16_t pixel_format = 0);

// The pixels of the DIB of a DestMemDib request, top-down.
picture dib_pixels(const request& r);

}  // namespace expand_test
