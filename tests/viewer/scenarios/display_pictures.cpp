// The display scenarios' pictures, their files and the screenshot comparisons.
#include "display_pictures.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace display_test {
namespace {

using pipeline_test::bmp_layout;

// The picture's rows bottom first, blue-green-red, each padded to 4 bytes: a DIB's pixels.
Bytes bottom_up_bgr(const Image& picture) {
    // Rounds the row up to a multiple of 4 bytes: 37 pixels take 111 bytes, (111 + 3) / 4 * 4 =
    // 112, so one zero byte is added to each row below.
    const size_t row = (static_cast<size_t>(picture.width) * 3 + 3) / 4 * 4;
    Bytes pixels;
    pixels.reserve(row * picture.height);
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            for (int c = 2; c >= 0; --c) pixels.push_back(picture.at(x, y, c));
        }
        pixels.resize(pixels.size() + row - picture.width * 3, 0);
    }
    return pixels;
}

// Reads low byte first and checks no bounds: the caller must know that at + 1 lies inside the
// data.
uint32_t get16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

uint32_t get32(const Bytes& b, size_t at) {
    return get16(b, at) | (get16(b, at + 2) << 16);
}

}  // namespace

// Positions stay distinct up to 4096 x 4096, since blue holds four high bits of each coordinate.
// Pixel (300, 5) becomes red 44, green 5, blue 16.
Image coordinates(int width, int height) {
    Image picture = fixtures::blank_image(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.at(x, y, 0) = static_cast<uint8_t>(x);
            picture.at(x, y, 1) = static_cast<uint8_t>(y);
            picture.at(x, y, 2) = static_cast<uint8_t>(((x >> 8) << 4) | (y >> 8));
        }
    }
    return picture;
}

// The factors 37 and 53 are odd, so red repeats only after 256 columns of cells and green after
// 256 rows. Cell (2, 1) gets red 94, green 63 and blue 273 - 256 = 17. `cell` must not be 0.
Image cells(int width, int height, int cell) {
    Image picture = fixtures::blank_image(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cx = x / cell;
            const int cy = y / cell;
            picture.at(x, y, 0) = static_cast<uint8_t>(cx * 37 + 20);
            picture.at(x, y, 1) = static_cast<uint8_t>(cy * 53 + 10);
            picture.at(x, y, 2) = static_cast<uint8_t>((cx + cy) * 91);
        }
    }
    return picture;
}

Image saturated_cells(int width, int height, int cell) {
    Image picture = fixtures::blank_image(width, height, 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One step right adds 1 and one step down adds 3, modulo 8, so touching cells never
            // share a colour, not even diagonally. Bits 0, 1 and 2 switch red, green and blue:
            // colour 5 is red with blue.
            const int colour = (x / cell + 3 * (y / cell)) % 8;
            for (int c = 0; c < 3; ++c) picture.at(x, y, c) = (colour >> c) & 1 ? 255 : 0;
        }
    }
    return picture;
}

Image mirrored(const Image& picture, bool horizontal, bool vertical) {
    // The copy supplies the size; pixels are read from `picture`, because reading from `out` would
    // pick up ones already overwritten.
    Image out = picture;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const int sx = horizontal ? picture.width - 1 - x : x;
            const int sy = vertical ? picture.height - 1 - y : y;
            for (int c = 0; c < 3; ++c) out.at(x, y, c) = picture.at(sx, sy, c);
        }
    }
    return out;
}

// All divisions round down. At 25 percent, 640 columns become 160 and column 1 comes from source
// column 4; at 300 percent, columns 0 to 2 all come from column 0. The source index stays inside
// the picture for a positive percent.
Image zoomed(const Image& picture, int percent) {
    Image out =
        fixtures::blank_image(picture.width * percent / 100, picture.height * percent / 100, 3);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                out.at(x, y, c) = picture.at(x * 100 / percent, y * 100 / percent, c);
            }
        }
    }
    return out;
}

Image five_bit(const Image& picture) {
    Image out = picture;
    // The low three bits become 0 and are not filled from the high ones, so 255 becomes 248.
    for (uint8_t& v : out.pixels) v &= 0xF8;
    return out;
}

Bytes bmp24(const Image& picture, bool core) {
    bmp_layout layout;
    layout.width = picture.width;
    layout.height = picture.height;
    layout.bits = 24;
    layout.core = core;
    return pipeline_test::bmp_file(layout, {}, bottom_up_bgr(picture));
}

Bytes bmp8(int width, int height, const std::vector<uint32_t>& table,
           const std::vector<uint8_t>& indices) {
    bmp_layout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = 8;
    Bytes colours;
    for (uint32_t rgb : table) {
        // Taking 0xRRGGBB from its low byte up gives blue, green, red; the fourth byte completes
        // the 4-byte table entry.
        colours.push_back(static_cast<uint8_t>(rgb));
        colours.push_back(static_cast<uint8_t>(rgb >> 8));
        colours.push_back(static_cast<uint8_t>(rgb >> 16));
        colours.push_back(0);
    }
    const int row = (width + 3) / 4 * 4;
    Bytes pixels;
    for (int y = height - 1; y >= 0; --y) {
        // Walks the top-first indices from the last row up, since the file stores the bottom row
        // first. `indices` must hold width * height entries; the ranges are not checked. A width
        // of 37 gets 3 padding bytes.
        pixels.insert(pixels.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);
        pixels.resize(pixels.size() + row - width, 0);
    }
    return pipeline_test::bmp_file(layout, colours, pixels);
}

Bytes tiff_rgb(const Image& picture) {
    // The pixels go in unchanged, so the picture must already be three-channel RGB. Width and
    // height are cut to 16 bits and would wrap above 65535.
    return pipeline_test::tiff_file(static_cast<uint16_t>(picture.width),
                                    static_cast<uint16_t>(picture.height), 3, picture.pixels);
}

Bytes targa16(const Image& picture, bool top_left) {
    pipeline_test::targa_layout layout;
    layout.image_type = 2;
    layout.width = static_cast<uint16_t>(picture.width);
    layout.height = static_cast<uint16_t>(picture.height);
    layout.depth = 16;
    // The descriptor declares which row comes first, and the loop below must store the rows in
    // that same order, or the picture would appear upside down.
    layout.descriptor = top_left ? 0x20 : 0x00;
    Bytes pixels;
    for (int row = 0; row < picture.height; ++row) {
        const int y = top_left ? row : picture.height - 1 - row;
        for (int x = 0; x < picture.width; ++x) {
            // Packs five bits per channel with red highest: (255, 128, 8) gives 31, 16 and 1, so
            // 0x7E01, stored as 01 then 7E.
            const uint16_t v = static_cast<uint16_t>(((picture.at(x, y, 0) >> 3) << 10) |
                                                     ((picture.at(x, y, 1) >> 3) << 5) |
                                                     (picture.at(x, y, 2) >> 3));
            pixels.push_back(static_cast<uint8_t>(v));
            pixels.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return pipeline_test::targa_file(layout, {}, {}, pixels);
}

Image read_bmp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The length test comes first, so the header reads here and below stay in range. A missing
    // file yields no bytes and fails here too.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M' || get32(b, 14) != 40) return {};
    const int width = static_cast<int>(get32(b, 18));
    const int height = static_cast<int>(get32(b, 22));
    const int bits = static_cast<int>(get16(b, 28));
    const size_t offset = get32(b, 10);
    // A top-down file has a negative height and is refused here, as the row arithmetic below
    // assumes bottom-up storage.
    if (width <= 0 || height <= 0 || (bits != 8 && bits != 24)) return {};
    const size_t row = (static_cast<size_t>(width) * bits / 8 + 3) / 4 * 4;
    // Checks the whole pixel area at once, so the loops can index without further tests.
    if (offset + row * height > b.size()) return {};
    Image picture = fixtures::blank_image(width, height, 3);
    for (int y = 0; y < height; ++y) {
        // The last stored row is the top one, so y = 0 reads row height - 1.
        const size_t start = offset + row * (height - 1 - y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                // An 8-bit picture is a grey one: its index is its level.
                picture.at(x, y, c) = bits == 8 ? b[start + x] : b[start + x * 3 + 2 - c];
            }
        }
    }
    return picture;
}

// The area must lie inside both images. With a width or height of 0 nothing is compared and the
// result is empty, as for a match, so callers need to check that a screenshot has a size.
std::string compare(const zivo_test::rgb_image& shot, int sx, int sy, const Image& picture, int px,
                    int py, int w, int h) {
    long differing = 0;
    std::ostringstream first;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Packs the picture's pixel as 0xRRGGBB, the form in which the screenshot returns its
            // own.
            const long want = (long{picture.at(px + x, py + y, 0)} << 16) |
                              (picture.at(px + x, py + y, 1) << 8) | picture.at(px + x, py + y, 2);
            const long got = shot.pixel(sx + x, sy + y);
            if (got == want) continue;
            // Only the first difference, in rows from the top, is described; the count carries on.
            // Stream number bases persist, hence the switches between hex for colours and decimal
            // for positions.
            if (differing++ == 0) {
                first << std::hex << "screen (" << std::dec << sx + x << ", " << sy + y
                      << ") shows " << std::hex << got << " where picture (" << std::dec << px + x
                      << ", " << py + y << ") is " << std::hex << want;
            }
        }
    }
    if (differing == 0) return "";
    return first.str() + "; " + std::to_string(differing) + " pixels differ";
}

std::string compare(const zivo_test::rgb_image& shot, const Image& picture) {
    return compare(shot, 0, 0, picture, 0, 0, picture.width, picture.height);
}

Image crop(const zivo_test::rgb_image& shot, int x, int y, int w, int h) {
    Image out = fixtures::blank_image(w, h, 3);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const long rgb = shot.pixel(x + i, y + j);
            // Shifts by 16, 8 and 0 as c rises: 0x123456 splits into 0x12, 0x34 and 0x56.
            for (int c = 0; c < 3; ++c) out.at(i, j, c) = static_cast<uint8_t>(rgb >> (16 - 8 * c));
        }
    }
    return out;
}

// Stops at the first wrong pixel, so unlike compare it gives no count. An area without pixels
// passes.
std::string all_of_colour(const zivo_test::rgb_image& shot, int x, int y, int w, int h,
                          uint32_t rgb) {
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const long got = shot.pixel(x + i, y + j);
            if (got != static_cast<long>(rgb)) {
                std::ostringstream out;
                out << "(" << x + i << ", " << y + j << ") is " << std::hex << got << " instead of "
                    << rgb;
                return out.str();
            }
        }
    }
    return "";
}

}  // namespace display_test
