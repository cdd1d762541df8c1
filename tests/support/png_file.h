// Reading 8-bit RGB PNG files (the screenshots the platform layer writes) for the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zivo_test {

struct rgb_image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top first, three bytes a pixel

    // The pixel at (x, y) as 0xRRGGBB, or -1 outside the image.
    long pixel(int x, int y) const;
    // True when the pixel at (x, y) has exactly this colour.
    bool is(int x, int y, int r, int g, int b) const;
};

// Reads an 8-bit RGB PNG file; false when it cannot be read or is of another kind.
bool read_png(const std::string& path, rgb_image* out);

}  // namespace zivo_test
