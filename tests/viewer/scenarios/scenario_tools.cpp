/*
 * Turns screenshots and picture files into `rgb_image` values and compares them, so a scenario can
 * check the screen against what other tools make of the same file. The picture functions leave
 * their input as it is and return new images of packed rows, three bytes a pixel. The file
 * functions all go through `run_shell`, with paths passed through `quoted`. A typical check
 * expands a JPEG with `expand_with_tool`, loads the result with `read_with_pillow`, and measures
 * it against a `client_area` cut with `mean_difference`.
 */
#include "scenario_tools.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>

namespace qzk_test {

rgb_image crop(const rgb_image& image, int x, int y, int width, int height) {
    rgb_image part;
    // A part reaching past the right or bottom edge comes out smaller, so a later comparison by
    // size notices it: 100 wide at x = 350 of a 400-pixel image gives 50.
    part.width = std::max(0, std::min(width, image.width - x));
    part.height = std::max(0, std::min(height, image.height - y));
    part.rgb.reserve(static_cast<size_t>(part.width) * part.height * 3);
    for (int row = 0; row < part.height; ++row) {
        const auto start = image.rgb.begin() + (static_cast<size_t>(y + row) * image.width + x) * 3;
        part.rgb.insert(part.rgb.end(), start, start + part.width * 3);
    }
    return part;
}

rgb_image client_area(const rgb_image& window_shot, int width, int height) {
    return crop(window_shot, kClientLeft, kClientTop, width, height);
}

rgb_image mirrored(const rgb_image& image, bool vertical, bool horizontal) {
    rgb_image out = image;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const int from_x = horizontal ? image.width - 1 - x : x;
            const int from_y = vertical ? image.height - 1 - y : y;
            for (int c = 0; c < 3; ++c) {
                out.rgb[(static_cast<size_t>(y) * image.width + x) * 3 + c] =
                    image.rgb[(static_cast<size_t>(from_y) * image.width + from_x) * 3 + c];
            }
        }
    }
    return out;
}

// Columns and rows left over after the last whole block are dropped: 1007 x 712 with block 8 gives
// 125 x 89, and the last 7 columns count for nothing.
rgb_image averaged(const rgb_image& image, int block) {
    rgb_image out;
    out.width = image.width / block;
    out.height = image.height / block;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int j = 0; j < block; ++j) {
                    for (int i = 0; i < block; ++i) {
                        sum += image.rgb[(static_cast<size_t>(y * block + j) * image.width +
                                          x * block + i) *
                                             3 +
                                         c];
                    }
                }
                out.rgb[(static_cast<size_t>(y) * out.width + x) * 3 + c] =
                    static_cast<uint8_t>(sum / (block * block));
            }
        }
    }
    return out;
}

double mean_difference(const rgb_image& a, const rgb_image& b) {
    // Two empty pictures also give -1, so pictures that could not be read don't pass as equal.
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return -1;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / static_cast<double>(a.rgb.size());
}

bool close_to(const rgb_image& image, int x, int y, colour wanted, int tolerance) {
    const long pixel = image.pixel(x, y);
    if (pixel < 0) return false;
    // The pixel is packed as 0xRRGGBB: 0xDC2828 splits into 220, 40, 40.
    const int found[3] = {int(pixel >> 16) & 0xFF, int(pixel >> 8) & 0xFF, int(pixel) & 0xFF};
    const int want[3] = {wanted.r, wanted.g, wanted.b};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(found[c] - want[c]) > tolerance) return false;
    }
    return true;
}

int run_shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The arguments reach the shell as they stand, so callers quote each path themselves.
int pillow(const std::string& arguments) {
    return run_shell("/usr/bin/python3 " +
                     quoted(fs::path(ZIVO_SOURCE_DIR) / "tests/viewer/scenarios/pillow_tool.py") +
                     " " + arguments);
}

bool expand_with_tool(const fs::path& jpeg, const fs::path& output) {
    // The library takes names of at most 79 characters, and the tool passes them on as they are:
    // it runs in the source's folder with short names, and the file is moved into place after.
    const fs::path written = "tool-output" + output.extension().string();
    const bool expanded = run_shell("cd " + quoted(jpeg.parent_path()) + " && " +
                                    quoted(fs::path(ZIVO_BIN_DIR) / "zivojpeg") + " expand -q " +
                                    quoted(jpeg.filename()) + " " + quoted(written)) == 0;
    if (!expanded) return false;
    std::error_code error;
    // The `cd` moved only the child shell, so the source's folder is named again here. The error
    // code makes a failed move return false instead of throwing.
    fs::rename(jpeg.parent_path() / written, output, error);
    return !error;
}

rgb_image read_with_pillow(const fs::path& image) {
    fs::path png = image;
    // Appends to the whole name, so tool.bmp becomes tool.bmp.png and tool.tif beside it keeps a
    // separate PNG.
    png += ".png";
    rgb_image picture;
    EXPECT_EQ(pillow("png " + quoted(image) + " " + quoted(png)), 0) << image;
    EXPECT_TRUE(zivo_test::read_png(png.string(), &picture)) << png;
    return picture;
}

}  // namespace qzk_test
