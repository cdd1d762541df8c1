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
