// Files written with the library's headers open in Pillow, libtiff's tiffinfo and ImageMagick
// with the expected size, mode and pixels; files written by Pillow identify as expected.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "format_fixtures.h"
#include "formats/identify.h"
#include "formats/output_file.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

// Five pixels make BMP rows that need padding, 3 bytes for grey and 1 for 24-bit colour, and
// unequal sides reveal an exchange of width and height. Several tests below spell out 5 and 3, so
// they must change together with these constants.
constexpr uint32_t width = 5;
constexpr uint32_t height = 3;

// The test pattern, RGB and grey.
uint8_t red(uint32_t x, uint32_t y) {
    return uint8_t(x * 50 + y * 3);
}
uint8_t green(uint32_t x, uint32_t y) {
    return uint8_t(y * 100 + x);
}
uint8_t blue(uint32_t x, uint32_t y) {
    return uint8_t(255 - x * 20 - y * 40);
}
uint8_t grey(uint32_t x, uint32_t y) {
    // Exceeds 255 in the last row: x = 4, y = 2 gives 305, which is stored as 49. This does no
    // harm, because the written pixels and the expected text both come from this function.
    return uint8_t(x * 40 + y * 70 + 5);
}

// The pattern as top-down RGB (or grey) bytes, as the tools print it.
std::string pattern_hex(bool rgb) {
    // Two lower-case digits per byte without separators, which matches both Python's hex() and the
    // od output once its blanks are removed.
    std::string out;
    char two[3];
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            if (rgb) {
                for (uint8_t v : {red(x, y), green(x, y), blue(x, y)}) {
                    std::snprintf(two, sizeof two, "%02x", v);
                    out += two;
                }
            } else {
                std::snprintf(two, sizeof two, "%02x", grey(x, y));
                out += two;
            }
        }
    }
    return out;
}

// A 16-bit Targa pixel (x1r5g5b5) of the pattern.
uint16_t rgb555(uint32_t x, uint32_t y) {
    // Keeps the top five bits of each channel. For x = 1, y = 0 the colours 50, 1 and 235 become
    // 6, 0 and 29, and the pixel is 6 << 10 | 29 = 0x181D.
    return uint16_t((red(x, y) >> 3) << 10 | (green(x, y) >> 3) << 5 | (blue(x, y) >> 3));
}

// Returns what the command prints, without trailing newlines and blanks. The exit status is not
// looked at: a tool that is absent or fails shows up as empty or incomplete output, which the
// callers' comparisons then reject. In a pipeline the redirection of error output applies to the
// last command only.
std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

// Returns format, mode, width, height and the pixels in hex, separated by blanks. The call of
// load() matters because Image.open reads only the header at first. The path is pasted between
// single quotes, so it must not contain one.
std::string pillow(const std::string& path, const std::string& convert_to) {
    return run("/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
               "'); im.load(); print(im.format, im.mode, im.size[0], im.size[1], im.convert('" +
               convert_to + "').tobytes().hex())\"");
}

// The option -auto-orient turns an image stored from the bottom upright, so the result compares
// with the top-down pattern. The -v of od keeps repeated lines, which it would otherwise shorten
// to an asterisk.
std::string magick_pixels(const std::string& path, const char* map) {
    return run(std::string("convert '") + path + "' -auto-orient -depth 8 " + map +
               ":- | od -An -v -tx1 | tr -d ' \\n'");
}

// Writes the header with create_output_file, then the pattern's rows in the order and pixel
// format the header asks for.
bool write_image(const std::string& path, uint16_t components, uint16_t pixel_format = 0) {
    file_info info = {};
    info.width = width;
    info.height = height;
    info.components = components;
    char name[80] = {};
    std::strncpy(name, path.c_str(), 79);
    zj::output_file out;
    // Besides opening the file, this call sets file_type and pixel_type in info, and the loop
    // below goes by them. They were zeroed above, so the rows cannot be built before it.
    if (zj::create_output_file(name, &info, pixel_format & PIXEL_BOTTOM_UP, nullptr, &out) != 0)
        return false;
    HFILE file = out.handle;
    bytes rows;
    for (uint32_t i = 0; i < height; ++i) {
        // BMP rows go bottom-up, TIFF rows top-down, Targa rows as the descriptor says.
        bool bmp = info.file_type == FILE_BMP_8 || info.file_type == FILE_BMP_24;
        bool targa = info.file_type == FILE_TARGA_GREY || info.file_type == FILE_TARGA_RGB;
        bool bottom_up = bmp || (targa && (pixel_format & PIXEL_BOTTOM_UP));
        // For a file stored from the bottom, i = 0 takes row 2 of the pattern and i = 2 takes row
        // 0.
        uint32_t y = bottom_up ? height - 1 - i : i;
        size_t start = rows.size();
        for (uint32_t x = 0; x < width; ++x) {
            switch (info.pixel_type) {
                case MONO_8:
                    rows.push_back(grey(x, y));
                    break;
                case BGR_888:
                    rows.insert(rows.end(), {blue(x, y), green(x, y), red(x, y)});
                    break;
                case RGB_888:
                    rows.insert(rows.end(), {red(x, y), green(x, y), blue(x, y)});
                    break;
                case RGB_555:
                    // Low byte first: the pixel 0x181D is stored as 1D 18.
                    rows.insert(rows.end(), {uint8_t(rgb555(x, y)), uint8_t(rgb555(x, y) >> 8)});
                    break;
            }
        }
        // Padding is counted from the start of this row: 15 bytes of colour get one zero, 5 bytes
        // of grey get three.
        if (bmp) {
            while ((rows.size() - start) % 4) rows.push_back(0);
        }
    }
    bool ok = _lwrite(file, rows.data(), UINT(rows.size())) == rows.size();
    // finish_output stands first so that it also runs after a failed write, and it is told of the
    // failure through ok. With the operands exchanged, a short write would skip it.
    return zj::finish_output(out, ok) && ok;
}

class Interop : public ::testing::Test {
  protected:
    TempDir dir;
};

TEST_F(Interop, WrittenFilesOpenInPillowAndImageMagick) {
    struct row {
        const char* name;
        uint16_t components, pixel_format;
        const char* format;
        const char* mode;
    } rows[] = {
        {"GREY.BMP", 1, 0, "BMP", "L"},
        {"COLOUR.BMP", 3, 0, "BMP", "RGB"},
        {"GREY.TIF", 1, 0, "TIFF", "L"},
        {"COLOUR.TIF", 3, 0, "TIFF", "RGB"},
        {"GREY.TGA", 1, 0, "TGA", "L"},
        {"COLOUR.TGA", 3, 0, "TGA", "RGB"},
        {"UP.TGA", 3, PIXEL_BOTTOM_UP, "TGA", "RGB"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = dir.file(r.name);
        ASSERT_TRUE(write_image(path, r.components, r.pixel_format)) << zj::message_text();
        bool rgb = r.components == 3;
        // One expected text serves all containers: the readers have to undo BGR order, row padding
        // and bottom-up storage. UP.TGA and COLOUR.TGA store their rows in opposite order and must
        // still show the same picture.
        std::string expected = pattern_hex(rgb);
        EXPECT_EQ(pillow(path, rgb ? "RGB" : "L"), std::string(r.format) + " " + r.mode + " " +
                                                       std::to_string(width) + " " +
                                                       std::to_string(height) + " " + expected);
        EXPECT_EQ(run("identify -format '%w %h' '" + path + "'"), "5 3");
        EXPECT_EQ(magick_pixels(path, rgb ? "rgb" : "gray"), expected);
    }
}

TEST_F(Interop, SixteenBitTarga) {
    // Pillow widens each 5-bit channel to five * 255 / 31.
    std::string path = dir.file("HIGH.TGA");
    ASSERT_TRUE(write_image(path, 2));
    std::string expected;
    char two[3];
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t p = rgb555(x, y);
            for (int shift : {10, 5, 0}) {
                // The original colours cannot be expected back, since three bits of each were
                // dropped. Red 50 becomes five = 6, and 6 * 255 / 31 in whole numbers is 49.
                uint8_t five = (p >> shift) & 31;
                std::snprintf(two, sizeof two, "%02x", uint8_t(five * 255 / 31));
                expected += two;
            }
        }
    }
    std::string got = pillow(path, "RGB");
    // The pixels are the last field, so the text is split at its last blank.
    EXPECT_EQ(got.substr(0, got.rfind(' ')), "TGA RGB 5 3");
    EXPECT_EQ(got.substr(got.rfind(' ') + 1), expected);
}

TEST_F(Interop, TiffinfoReadsTheDirectory) {
    for (uint16_t components : {1, 3}) {
        SCOPED_TRACE(components);
        std::string path = dir.file("INFO.TIF");
        ASSERT_TRUE(write_image(path, components));
        std::string info = run("tiffinfo '" + path + "'");
        EXPECT_NE(info.find("Image Width: 5 Image Length: 3"), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: " + std::to_string(components)), std::string::npos)
            << info;
        EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
        EXPECT_NE(info.find(components == 3 ? "RGB color" : "min-is-black"), std::string::npos)
            << info;
    }
}

// Files that Pillow writes identify with their size and kind, and the handle rests on the
// pixels Pillow stored.
TEST_F(Interop, PillowFilesIdentify) {
    struct row {
        const char* name;
        const char* mode;
        uint16_t pixel_type, file_type;
        bool bottom_up;
    } rows[] = {
        {"P.BMP", "RGB", BGR_888, FILE_BMP_24, true},
        {"Q.BMP", "L", MAPPED_8G, FILE_BMP_8, true},
        {"P.TIF", "RGB", RGB_888, FILE_TIFF_RGB, false},
        {"Q.TIF", "L", MONO_8, FILE_TIFF_GREY, false},
        {"P.TGA", "RGB", BGR_888, FILE_TARGA_RGB, true},
        {"Q.TGA", "L", MONO_8, FILE_TARGA_GREY, true},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = dir.file(r.name);
        // Pillow draws a pattern of its own here: grey is x * 50 + y * 3, and in colour only green
        // depends on the row, so the first pixel of a row tells which row it is.
        std::string made = run(
            "/usr/bin/python3 -c \"from PIL import Image; im = Image.new('" + std::string(r.mode) +
            "', (5, 3)); im.putdata([((x * 50 + y * 3) if '" + r.mode +
            "' == 'L' else (x * 50, y * 100, 255 - x * 20)) for y in range(3) for x in range(5)]);"
            " im.save('" +
            path + "'); print('ok')\"");
        // The word is printed after the save, so it confirms that the file was written; run itself
        // reports no failure.
        ASSERT_EQ(made, "ok");
        char name[80] = {};
        std::strncpy(name, path.c_str(), 79);
        file_info info;
        HFILE file;
        ASSERT_EQ(zj::identify_file(name, &info, &file), 0) << zj::message_text();
        EXPECT_EQ(info.width, 5u);
        EXPECT_EQ(info.height, 3u);
        EXPECT_EQ(info.pixel_type, r.pixel_type);
        EXPECT_EQ(info.file_type, r.file_type);
        // The first stored pixel: the bottom row's first pixel for bottom-up files.
        uint8_t first[3] = {};
        ASSERT_EQ(_lread(file, first, 3), 3u);
        _lclose(file);
        // A file stored from the bottom begins with row 2. If row_order is not 0, its rows start
        // at the top and the first pixel belongs to row 0.
        uint32_t y = (r.bottom_up && info.row_order == 0) ? 2 : 0;
        // At x = 0 the grey value is y * 3, so 6 for row 2. The colour pixel is red 0, green y *
        // 100 and blue 255, which reads 255, 200, 0 in a BGR file stored from the bottom and 0, 0,
        // 255 in a top-down RGB file.
        if (std::string(r.mode) == "L") {
            EXPECT_EQ(first[0], y * 3);
        } else if (r.pixel_type == BGR_888) {
            EXPECT_EQ(first[0], 255);
            EXPECT_EQ(first[1], y * 100);
            EXPECT_EQ(first[2], 0);
        } else {
            EXPECT_EQ(first[0], 0);
            EXPECT_EQ(first[1], y * 100);
            EXPECT_EQ(first[2], 255);
        }
    }
}

}  // namespace
