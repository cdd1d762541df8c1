// What the use scenarios compare the viewer's screen with: parts of screenshots, pictures made
// from them, and the outside tools (Pillow, the zivojpeg command-line tool, cjpeg) that make
// and read the files the viewer shows and writes.
#pragma once

#include <filesystem>
#include <string>

#include "png_file.h"

namespace qzk_test {

namespace fs = std::filesystem;
using zivo_test::rgb_image;

// Where the client area starts in a `screenshot ... window` picture of the main window: inside
// the 4-pixel sizing frame, under the 20-pixel caption and the menu bar (18 pixels and a line).
constexpr int kClientLeft = 4;
constexpr int kClientTop = 4 + 20 + 19;

struct colour {
    int r;
    int g;
    int b;
};

// The part of `image` at (x, y) of width x height pixels (cut to the image).
rgb_image crop(const rgb_image& image, int x, int y, int width, int height);
// The client area of a `screenshot ... window` picture.
rgb_image client_area(const rgb_image& window_shot, int width, int height);
// The picture turned upside down (vertical) and/or left to right (horizontal).
rgb_image mirrored(const rgb_image& image, bool vertical, bool horizontal);
// The picture made smaller by averaging each block x block square: what the eye sees of a
// dithered picture.
rgb_image averaged(const rgb_image& image, int block);
// The mean absolute difference of the samples of two pictures of one size; -1 when the sizes
// differ.
double mean_difference(const rgb_image& a, const rgb_image& b);
// True when the pixel at (x, y) lies within `tolerance` of `wanted` in each of R, G and B.
bool close_to(const rgb_image& image, int x, int y, colour wanted, int tolerance);

// Runs a shell command; its exit code (-1 when it did not exit by itself).
int run_shell(const std::string& command);
// Runs tests/viewer/scenarios/pillow_tool.py with the arguments (see its usage text).
int pillow(const std::string& arguments);
// Expands a JPEG file with `zivojpeg expand` (paths of any length); the output's extension
// chooses the format.
bool expand_with_tool(const fs::path& jpeg, const fs::path& output);
// The picture of an image file as Pillow reads it (through a PNG file beside it); an empty
// picture (and a failed expectation) when Pillow cannot read it.
rgb_image read_with_pillow(const fs::path& image);
// A path in single quotes for the shell.
std::string quoted(const fs::path& path);

}  // namespace qzk_test
