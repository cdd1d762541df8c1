// Pictures for fixtures: a plain pixel buffer, deterministic generators, PPM/PGM reading and
// writing, and the comparison measures tests use (PSNR, largest difference).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// Top-down rows without padding; 1 component (grey) or 3 (R, G, B interleaved).
struct Image {
    int width = 0;
    int height = 0;
    int components = 3;
    std::vector<uint8_t> pixels;

    uint8_t& at(int x, int y, int c) {
        return pixels[(static_cast<size_t>(y) * width + x) * components + c];
    }
    uint8_t at(int x, int y, int c) const {
        return pixels[(static_cast<size_t>(y) * width + x) * components + c];
    }
};

Image blank_image(int width, int height, int components, uint8_t value = 0);

// Smooth ramps: red grows to the right, green downwards, blue along the diagonal (grey: the
// mean of the three).
Image gradient(int width, int height, int components);
// Squares of `cell` pixels alternating between two colours (grey: 32 and 224).
Image checkerboard(int width, int height, int components, int cell = 8);
// Sharp vertical, horizontal and diagonal edges and thin lines on a mid-grey field.
Image edges(int width, int height, int components);
// Photograph-like content from a seed: smooth shaded regions, a textured area, hard edges and
// mild noise. The same seed always gives the same picture.
Image photo(int width, int height, int components, uint32_t seed = 1);
// Every sample the same value (or colour).
Image solid(int width, int height, int components, uint8_t r, uint8_t g = 0, uint8_t b = 0);

// The grey picture of an RGB one (the luminance of JFIF's colour conversion, rounded).
Image to_grey(const Image& rgb);

// PPM (P6, 3 components) or PGM (P5, 1 component), maxval 255.
std::vector<uint8_t> encode_pnm(const Image& image);
bool write_pnm(const std::string& path, const Image& image);
// Reads P5/P6 with maxval 255 (also P2/P3 plain forms); nothing on malformed data.
std::optional<Image> decode_pnm(const std::vector<uint8_t>& bytes);
std::optional<Image> read_pnm(const std::string& path);

// Peak signal-to-noise ratio in dB over all samples; 99 when the pictures are equal; -1 when
// their sizes differ.
double psnr(const Image& a, const Image& b);
// Largest absolute sample difference; -1 when the sizes differ.
int max_difference(const Image& a, const Image& b);

// File helpers.
std::optional<std::vector<uint8_t>> read_file(const std::string& path);
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace fixtures
