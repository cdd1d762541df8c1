// Picture generators, PPM/PGM I/O and comparison measures. All generators use integer arithmetic
// only, so a picture is the same on every machine and compiler.
#include "image.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace fixtures {

namespace {

// Makes test pictures, moves them to and from PNM bytes and measures how far two of them differ.
// Each generator gets its buffer from blank_image and then fills it pixel by pixel, either
// straight through Image::at or through put, which clamps and turns a colour into grey for
// one-component pictures. The functions share no state, so a result depends on the arguments
// alone, or on the file being read. Failure is reported by value: an empty optional or false from
// the I/O side, -1 from the measures.
uint8_t clamp_byte(int v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// A 32-bit integer mix: a fixed, well-spread function of its inputs (used for seeded noise).
uint32_t mix(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // Unsigned arithmetic wraps modulo 2^32, so the overflowing products are well defined. The
    // added constants let an input of 0 still contribute, and the shifts fold high bits into the
    // low ones that callers pick out with %.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= (d + 0x27D4EB2Fu) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h;
}

void put(Image& img, int x, int y, int r, int g, int b) {
    if (img.components == 1) {
        // The weights add up to 256, so equal r, g and b come out unchanged; 128 makes the shift
        // round. (200, 40, 40) gives 22560 + 128 = 22688, and >> 8 leaves 88. Only the weighted
        // sum is clamped here, not each channel.
        img.at(x, y, 0) = clamp_byte((r * 77 + g * 150 + b * 29 + 128) >> 8);
    } else {
        img.at(x, y, 0) = clamp_byte(r);
        img.at(x, y, 1) = clamp_byte(g);
        img.at(x, y, 2) = clamp_byte(b);
    }
}

}  // namespace

Image blank_image(int width, int height, int components, uint8_t value) {
    Image img;
    img.width = width;
    img.height = height;
    img.components = components;
    // The cast comes first so that the whole product is computed in size_t instead of overflowing
    // int.
    img.pixels.assign(static_cast<size_t>(width) * height * components, value);
    return img;
}

Image gradient(int width, int height, int components) {
    Image img = blank_image(width, height, components);
    // The divisors are the last column and row, so the ramps end at exactly 255; the minimum of 1
    // avoids dividing by zero when the picture is one pixel wide or high.
    const int w = std::max(width - 1, 1), h = std::max(height - 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int r = x * 255 / w;
            const int g = y * 255 / h;
            const int b = (x + y) * 255 / (w + h);
            if (components == 1) {
                // Grey takes the plain mean, so it bypasses the luminance weights in put.
                img.at(x, y, 0) = clamp_byte((r + g + b) / 3);
            } else {
                put(img, x, y, r, g, b);
            }
        }
    }
    return img;
}

Image checkerboard(int width, int height, int components, int cell) {
    Image img = blank_image(width, height, components);
    // A cell of 0 or less would break the divisions below, so it counts as 1.
    cell = std::max(cell, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The parity of column plus row of the cell picks the colour. With cell 8, (0, 0) and
            // (8, 8) are dark and (8, 0) is light.
            const bool dark = ((x / cell) + (y / cell)) % 2 == 0;
            if (components == 1) {
                img.at(x, y, 0) = dark ? 32 : 224;
            } else if (dark) {
                put(img, x, y, 200, 40, 40);
            } else {
                put(img, x, y, 40, 60, 210);
            }
        }
    }
    return img;
}

Image edges(int width, int height, int components) {
    Image img = blank_image(width, height, components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The tests below run in order and later ones paint over earlier ones, so swapping
            // them changes the picture.
            int r = 128, g = 128, b = 128;
            if (x >= width / 2) r = g = b = 230;               // vertical edge
            if (y >= height * 2 / 3) r = g = b = 20;           // horizontal edge
            // Both comparisons are strict, so the line covers two offsets: for width 64, x - y is
            // 17 or 18.
            if (x - y > width / 4 && x - y < width / 4 + 3) {  // thin diagonal line
                r = 250, g = 220, b = 20;
            }
            if (x % 16 == 5) r = 10, g = 200, b = 10;  // one-pixel vertical lines
            put(img, x, y, r, g, b);
        }
    }
    return img;
}

// Builds each pixel in layers: shading, texture, disc, rectangle, noise. The order matters, since
// each layer replaces or modifies what the earlier ones left in px. The seed enters only through
// mix, which is what makes the picture repeatable.
Image photo(int width, int height, int components, uint32_t seed) {
    Image img = blank_image(width, height, components);
    // Smooth shading: a 5 x 5 grid of seeded colours, bilinearly interpolated.
    constexpr int kGrid = 5;
    int grid[kGrid][kGrid][3];
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            // Colours lie in 40..215. That leaves room for the texture (-22..23) and the noise
            // (-4..4), so shaded areas stay within 14..242 and are not clipped.
            for (int c = 0; c < 3; ++c) grid[j][i][c] = 40 + mix(seed, i, j, c) % 176;
        }
    }
    const int w = std::max(width - 1, 1), h = std::max(height - 1, 1);
    // A disc and a rectangle with hard edges, placed from the seed.
    const int cx = width / 4 + static_cast<int>(mix(seed, 1, 0, 9) % (width / 2 + 1));
    const int cy = height / 4 + static_cast<int>(mix(seed, 2, 0, 9) % (height / 2 + 1));
    const int radius = std::max(2, std::min(width, height) / 5);
    const int rx0 = width / 8, ry0 = height / 2, rx1 = width / 8 + width / 4,
              ry1 = height / 2 + height / 3;
    const int disc[3] = {int(mix(seed, 3, 0, 0) % 256), int(mix(seed, 3, 0, 1) % 256),
                         int(mix(seed, 3, 0, 2) % 256)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Grid position in fixed point with 8 fractional bits. With w = 256, x = 100 gives gx
            // = 400: cell 1 with fraction 144.
            const int gx = x * (kGrid - 1) * 256 / w, gy = y * (kGrid - 1) * 256 / h;
            // At the last column gx is 1024, which would select cell 4 and read past the grid.
            // Capped at 3, the fraction becomes 256 and all the weight falls on the last grid
            // point.
            const int i0 = std::min(gx >> 8, kGrid - 2), j0 = std::min(gy >> 8, kGrid - 2);
            const int fx = gx - (i0 << 8), fy = gy - (j0 << 8);
            int px[3];
            for (int c = 0; c < 3; ++c) {
                const int top = grid[j0][i0][c] * (256 - fx) + grid[j0][i0 + 1][c] * fx;
                const int bottom = grid[j0 + 1][i0][c] * (256 - fx) + grid[j0 + 1][i0 + 1][c] * fx;
                // Each pair of weights sums to 256, so the two passes scale by 65536, which the
                // shift removes.
                px[c] = (top * (256 - fy) + bottom * fy) >> 16;
            }
            // Texture in the right third: a fine woven pattern.
            if (x > width * 2 / 3) {
                // Masking with 15 maps negative values into 0..15 too, so the XOR is 0..15 and t
                // runs from -22 to 23, roughly centred on zero. The pattern repeats every 16
                // pixels both ways.
                const int t = (((x * 7 + y * 3) & 15) ^ ((x * 3 - y * 5) & 15)) * 3 - 22;
                for (int& v : px) v += t;
            }
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= radius * radius) {
                for (int c = 0; c < 3; ++c) px[c] = disc[c];
            }
            if (x >= rx0 && x < rx1 && y >= ry0 && y < ry1) {
                // Red and green are derived from what lies beneath, so shading and disc show
                // through inverted at a quarter of their contrast: 200 becomes 195 in red.
                px[0] = 245 - px[0] / 4, px[1] = 235 - px[1] / 4, px[2] = 30;
            }
            // Mild noise everywhere.
            for (int c = 0; c < 3; ++c) {
                // The offset of 16 keeps these draws apart from those of the grid and disc, which
                // use 0 to 2. Noise can push a disc colour outside 0..255; put takes care of that.
                px[c] += static_cast<int>(mix(seed, x, y, c + 16) % 9) - 4;
            }
            put(img, x, y, px[0], px[1], px[2]);
        }
    }
    return img;
}

Image solid(int width, int height, int components, uint8_t r, uint8_t g, uint8_t b) {
    Image img = blank_image(width, height, components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (components == 1) {
                // Grey uses r as the sample itself and ignores g and b. Through put, r = 200 with
                // the default zeros would come out as 60.
                img.at(x, y, 0) = r;
            } else {
                put(img, x, y, r, g, b);
            }
        }
    }
    return img;
}

Image to_grey(const Image& rgb) {
    if (rgb.components == 1) return rgb;
    Image g = blank_image(rgb.width, rgb.height, 1);
    for (int y = 0; y < rgb.height; ++y) {
        for (int x = 0; x < rgb.width; ++x) {
            const double v =
                0.299 * rgb.at(x, y, 0) + 0.587 * rgb.at(x, y, 1) + 0.114 * rgb.at(x, y, 2);
            // These weights are finer than those in put, so the two can differ by a step: pure red
            // gives 76 here and 77 there.
            g.at(x, y, 0) = clamp_byte(static_cast<int>(std::lround(v)));
        }
    }
    return g;
}

std::vector<uint8_t> encode_pnm(const Image& image) {
    const std::string head = std::string(image.components == 1 ? "P5" : "P6") + "\n" +
                             std::to_string(image.width) + " " + std::to_string(image.height) +
                             "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    // Image rows have the same order and packing as binary PNM, so the buffer is copied as it is.
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

bool write_pnm(const std::string& path, const Image& image) {
    return write_file(path, encode_pnm(image));
}

std::optional<Image> decode_pnm(const std::vector<uint8_t>& bytes) {
    size_t pos = 0;
    auto skip_space = [&] {
        while (pos < bytes.size()) {
            // Stops on the newline, which the next pass skips as white space.
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(bytes[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    };
    // Reads the next decimal number at the shared cursor, or returns -1 when no digit is there or
    // the value passes 1000000, a cap that also prevents overflow.
    auto number = [&]() -> long {
        skip_space();
        long v = -1;
        while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
            v = (v < 0 ? 0 : v * 10) + (bytes[pos] - '0');
            if (v > 1000000) return -1;
            ++pos;
        }
        return v;
    };
    if (bytes.size() < 2 || bytes[0] != 'P') return std::nullopt;
    const char kind = static_cast<char>(bytes[1]);
    if (kind != '2' && kind != '3' && kind != '5' && kind != '6') return std::nullopt;
    pos = 2;
    // The three initialisers run left to right, matching the header order. A missing field is -1
    // and fails the test below.
    const long w = number(), h = number(), maxval = number();
    if (w <= 0 || h <= 0 || maxval != 255) return std::nullopt;
    Image img =
        blank_image(static_cast<int>(w), static_cast<int>(h), (kind == '3' || kind == '6') ? 3 : 1);
    if (kind == '5' || kind == '6') {
        // Exactly one byte is skipped, because the first samples may themselves look like white
        // space or '#'.
        ++pos;  // the single whitespace byte after maxval
        if (bytes.size() < pos + img.pixels.size()) return std::nullopt;
        std::copy_n(bytes.begin() + static_cast<long>(pos), img.pixels.size(), img.pixels.begin());
    } else {
        for (auto& p : img.pixels) {
            // In the plain forms each sample is a decimal number; running out of them gives -1 and
            // rejects the data.
            const long v = number();
            if (v < 0 || v > 255) return std::nullopt;
            p = static_cast<uint8_t>(v);
        }
    }
    return img;
}

std::optional<Image> read_pnm(const std::string& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    return decode_pnm(*bytes);
}

double psnr(const Image& a, const Image& b) {
    // The buffer sizes are compared as well, because the loop indexes b by the size of a.
    if (a.width != b.width || a.height != b.height || a.components != b.components ||
        a.pixels.size() != b.pixels.size()) {
        return -1;
    }
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
    }
    // Equal pictures would divide by zero below, and so would empty ones. For scale, an error of 1
    // in every sample gives about 48.1 dB.
    if (sum == 0) return 99;
    const double mse = sum / static_cast<double>(a.pixels.size());
    return 10 * std::log10(255.0 * 255.0 / mse);
}

int max_difference(const Image& a, const Image& b) {
    if (a.width != b.width || a.height != b.height || a.components != b.components ||
        a.pixels.size() != b.pixels.size()) {
        return -1;
    }
    int m = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        m = std::max(m, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    }
    return m;
}

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Only a failure to open gives nothing; an empty file gives an empty vector.
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace fixtures
