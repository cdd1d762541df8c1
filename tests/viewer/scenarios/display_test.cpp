// What the viewer shows, as a person sees it: each kind of image file in the 4-, 8- and 24-bit
// display modes, JPEG pictures against the library's own expansion, zoom, the mirrors, the
// scroll steps and bars, the Zoom dialog, a maximised window, the palette messages of another
// program, the drawing path without BitBlt, and Clear Window. Screenshots of the client area
// are compared pixel by pixel with the pictures the files hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "display_pictures.h"
#include "fixtures.h"
#include "qzk_run.h"
#include "zivojpeg.h"

namespace {

using namespace qzk_test;
using namespace display_test;
using zivo_test::rgb_image;

constexpr uint32_t kGrey = 0xC0C0C0;  // the class background (LTGRAY_BRUSH)
constexpr char kScreen24[] = "1024x768x24";
constexpr char kScreen8[] = "1024x768x8";
constexpr char kScreen4[] = "1024x768x4";

// The first lines of a script: wait for the start, and answer the 16-colour warning.
std::string start_of_script(const std::string& screen) {
    if (screen.find("x4") == std::string::npos) return "wait\n";
    return "wait\nclick 1\nwait\n";
}

// A scenario's folder, its files and its run.
struct scene {
    std::string name;
    fs::path dir;

    explicit scene(const std::string& scenario) : name(scenario), dir(scenario_dir(scenario)) {}
    void put(const std::string& file, const Bytes& bytes) const { write_file(dir / file, bytes); }
    qzk_result run(const std::string& screen, const std::vector<std::string>& arguments,
                   const std::string& script) const {
        qzk_options options;
        options.screen = screen;
        options.arguments = arguments;
        options.script = script;
        return run_qzk(name, options);
    }
};

// The colours of the library's default palette.
std::set<long> default_palette_colours() {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    jdll_GetZivoDefPal(palette);
    std::set<long> colours;
    for (int i = 0; i < palette->palNumEntries; ++i) {
        const PALETTEENTRY& e = palette->palPalEntry[i];
        colours.insert((long{e.peRed} << 16) | (e.peGreen << 8) | e.peBlue);
    }
    return colours;
}

// The mean difference per channel between the screenshot's top left and the picture.
double mean_difference(const rgb_image& shot, const Image& picture) {
    double sum = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const long got = shot.pixel(x, y);
            for (int c = 0; c < 3; ++c) {
                sum += std::abs(static_cast<int>((got >> (16 - 8 * c)) & 0xFF) -
                                static_cast<int>(picture.at(x, y, c)));
            }
        }
    }
    return sum / (3.0 * picture.width * picture.height);
}

// Empty when the client area beyond the picture (the column right of it and the row below it,
// where the client has them) is the background: nothing is drawn past the picture.
std::string nothing_beyond(const rgb_image& shot, int width, int height) {
    std::string right;
    std::string below;
    if (shot.width > width)
        right = all_of_colour(shot, width, 0, 1, std::min(height, shot.height), kGrey);
    if (shot.height > height)
        below = all_of_colour(shot, 0, height, std::min(width, shot.width), 1, kGrey);
    return right + below;
}

// ---------------------------------------------------------------------------------------------
// Each kind of file in each display mode.

enum class shown {
    exactly,          // the picture's own pixels
    default_palette,  // the picture mapped to the default palette's colours
    sixteen_colours,  // the picture's pure colours on the 16-colour screen
    startup_image,    // a message, then the start-up image (the display failed)
    nothing,          // a message, and a grey window (a tables-only JPEG loads as done)
};

struct format_case {
    const char* name;
    const char* screen;
    const char* file;
    std::function<Bytes()> make;     // the file's bytes
    std::function<Image()> picture;  // what it shows (for exactly and the palettes)
    const char* message;             // the message loading shows, or nullptr
    shown expect;
};

void PrintTo(const format_case& c, std::ostream* out) {
    *out << c.name;
}

Image small_coordinates() {
    return coordinates(37, 23);
}

// An 8-bit picture: 200 colours of a 256-entry table, the table's last 56 entries unused.
std::vector<uint32_t> table_of_256() {
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; ++i) {
        table[i] = (static_cast<uint32_t>(i * 7 % 256) << 16) | ((255 - i) << 8) | (i * 13 % 256);
    }
    return table;
}
std::vector<uint8_t> indices_37x23() {
    std::vector<uint8_t> indices(37 * 23);
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i * 11 % 200);
    return indices;
}
Image picture_of_table() {
    const std::vector<uint32_t> table = table_of_256();
    const std::vector<uint8_t> indices = indices_37x23();
    Image picture = fixtures::blank_image(37, 23, 3);
    for (int i = 0; i < 37 * 23; ++i) {
        const uint32_t rgb = table[indices[i]];
        for (int c = 0; c < 3; ++c)
            picture.pixels[i * 3 + c] = static_cast<uint8_t>(rgb >> (16 - 8 * c));
    }
    return picture;
}

// A BMP with another bit count (its rows are whatever the bytes are) and a colour table.
Bytes bmp_of_bits(uint16_t bits, bool core) {
    pipeline_test::bmp_layout layout;
    layout.width = 16;
    layout.height = 8;
    layout.bits = bits;
    layout.core = core;
    const size_t colours = size_t{1} << bits;
    return pipeline_test::bmp_file(layout, pipeline_test::pattern(colours * (core ? 3 : 4), 3),
                                   pipeline_test::pattern((16 * bits + 31) / 32 * 4 * 8, 4));
}

Bytes truncated_bmp() {
    Bytes whole = bmp24(small_coordinates());
    whole.resize(whole.size() - 200);
    return whole;
}

Bytes tables_only_jpeg() {
    return fixtures::tables_only_stream(fixtures::baseline_settings(3, {2, 2}));
}

std::vector<format_case> format_cases() {
    const auto coords = [] { return small_coordinates(); };
    const auto bmp = [] { return bmp24(small_coordinates()); };
    const auto pure = [] { return saturated_cells(64, 40, 8); };
    return {
        {"bmp24_hi_colour", kScreen24, "rgb.bmp", bmp, coords, nullptr, shown::exactly},
        {"bmp24_palette_display", kScreen8, "rgb.bmp", bmp, coords, nullptr,
         shown::default_palette},
        {"bmp24_sixteen_colours", kScreen4, "pure.bmp",
         [] { return bmp24(saturated_cells(64, 40, 8)); }, pure, nullptr, shown::sixteen_colours},
        {"bmp8_no_colour_count_hi_colour", kScreen24, "table.bmp",
         [] { return bmp8(37, 23, table_of_256(), indices_37x23()); }, picture_of_table, nullptr,
         shown::exactly},
        {"bmp8_no_colour_count_palette_display", kScreen8, "table.bmp",
         [] { return bmp8(37, 23, table_of_256(), indices_37x23()); }, picture_of_table, nullptr,
         shown::exactly},
        {"bmp1_refused", kScreen24, "one.bmp", [] { return bmp_of_bits(1, false); }, nullptr,
         "Error opening 'one.bmp'", shown::startup_image},
        {"bmp4_refused", kScreen8, "four.bmp", [] { return bmp_of_bits(4, false); }, nullptr,
         "Error opening 'four.bmp'", shown::startup_image},
        {"bmp8_core_header_refused", kScreen24, "core8.bmp", [] { return bmp_of_bits(8, true); },
         nullptr, "Error opening 'core8.bmp'", shown::startup_image},
        {"bmp24_core_header", kScreen24, "core24.bmp",
         [] { return bmp24(small_coordinates(), true); }, coords, nullptr, shown::exactly},
        {"tiff_rgb_three_wide", kScreen24, "narrow.tif",
         [] { return tiff_rgb(coordinates(3, 20)); }, [] { return coordinates(3, 20); }, nullptr,
         shown::exactly},
        {"targa16_bottom_left", kScreen24, "bottom.tga",
         [] { return targa16(small_coordinates(), false); },
         [] { return five_bit(small_coordinates()); }, nullptr, shown::exactly},
        {"targa16_top_left", kScreen24, "top.tga",
         [] { return targa16(small_coordinates(), true); },
         [] { return five_bit(small_coordinates()); }, nullptr, shown::exactly},
        {"truncated_bmp", kScreen24, "short.bmp", truncated_bmp, nullptr,
         "Could not load input file!", shown::startup_image},
        {"tables_only_jpeg", kScreen24, "tables.jpg", tables_only_jpeg, nullptr,
         "Abbreviated Format - Table Data", shown::nothing},
        {"photo_cd", kScreen8, "photo.pcd", [] { return pipeline_test::pattern(4096, 9); }, nullptr,
         "Error opening 'photo.pcd'", shown::startup_image},
    };
}

class FileShown : public testing::TestWithParam<format_case> {};

// The file named on the command line is shown as the table of display modes says, or refused
// with its message.
TEST_P(FileShown, AsTheDisplayModeAndTheFileSay) {
    const format_case& c = GetParam();
    const scene s(std::string("format_") + c.name);
    s.put(c.file, c.make());
    std::string script = start_of_script(c.screen);
    if (c.message) script += "expect-message " + std::string(c.message) + "\nclick 1\nwait\n";
    const std::string title =
        c.message ? "Zivo JPEG" : "Zivo JPEG - \"" + std::string(c.file) + "\"";
    script += "expect-title " + title + "\nscreenshot shown.png client\nquit\n";
    const qzk_result r = s.run(c.screen, {c.file}, script);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const rgb_image shot = screenshot(r, "shown.png");
    ASSERT_GT(shot.width, 0);

    switch (c.expect) {
        case shown::exactly: {
            const Image picture = c.picture();
            EXPECT_EQ(compare(shot, picture), "");
            EXPECT_EQ(nothing_beyond(shot, picture.width, picture.height), "");
            break;
        }
        case shown::default_palette: {
            // Every pixel takes a colour of the default palette, near the picture's own.
            const Image picture = c.picture();
            const std::set<long> palette = default_palette_colours();
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x) {
                    ASSERT_TRUE(palette.count(shot.pixel(x, y)))
                        << "(" << x << ", " << y << ") is " << std::hex << shot.pixel(x, y);
                }
            }
            EXPECT_LT(mean_difference(shot, picture), 24.0);
            EXPECT_EQ(nothing_beyond(shot, picture.width, picture.height), "");
            break;
        }
        case shown::sixteen_colours: {
            // At most the 16 colours; the dithering of the default palette mapping mixes some
            // neighbours into a cell, but each cell mostly shows its own pure colour.
            const Image picture = c.picture();
            std::set<long> colours;
            for (int y = 0; y < shot.height; ++y) {
                for (int x = 0; x < shot.width; ++x) colours.insert(shot.pixel(x, y));
            }
            EXPECT_LE(colours.size(), 16u);
            for (int cy = 0; cy < picture.height; cy += 8) {
                for (int cx = 0; cx < picture.width; cx += 8) {
                    const Image cell = crop(shot, cx, cy, 8, 8);
                    int own = 0;
                    for (int i = 0; i < 64; ++i) {
                        own += cell.pixels[i * 3] == picture.at(cx, cy, 0) &&
                               cell.pixels[i * 3 + 1] == picture.at(cx, cy, 1) &&
                               cell.pixels[i * 3 + 2] == picture.at(cx, cy, 2);
                    }
                    EXPECT_GT(own, 32) << "the cell at " << cx << ", " << cy;
                }
            }
            break;
        }
        case shown::startup_image: {
            // The display failed: the start-up image follows, centred on black.
            EXPECT_EQ(all_of_colour(shot, 0, 0, 8, 8, 0x000000), "");
            EXPECT_NE(shot.pixel(shot.width / 2, shot.height / 2), 0);
            break;
        }
        case shown::nothing:
            EXPECT_EQ(all_of_colour(shot, 0, 0, shot.width, shot.height, kGrey), "");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, FileShown, testing::ValuesIn(format_cases()),
                         [](const testing::TestParamInfo<format_case>& info) {
                             return std::string(info.param.name);
                         });

// A file that cannot be shown leaves the picture on show as it was, with its title.
TEST(Display, FileThatCannotBeShownKeepsThePreviousPicture) {
    const scene s("previous_picture_kept");
    s.put("good.bmp", bmp24(small_coordinates()));
    s.put("short.bmp", truncated_bmp());
    const qzk_result r =
        s.run(kScreen24, {"good.bmp"},
              "wait\ndrop short.bmp\nwait\nexpect-message Could not load input file!\nclick 1\n"
              "wait\nexpect-title Zivo JPEG - \"good.bmp\"\nscreenshot kept.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "kept.png"), small_coordinates()), "");
}

// ---------------------------------------------------------------------------------------------
// JPEG pictures: what the window shows is what the library expands, directly or row by row.

struct jpeg_case {
    const char* name;
    std::function<Bytes()> make;
};

void PrintTo(const jpeg_case& c, std::ostream* out) {
    *out << c.name;
}

class JpegShown : public testing::TestWithParam<jpeg_case> {};

// The window (24-bit screen, 100 %) shows the pixels `zivojpeg expand` writes for the file, and
// the F switch (rows handed over one by one, then flipped) shows the same picture.
TEST_P(JpegShown, EqualsTheLibrarysExpansionWithAndWithoutTheFSwitch) {
    const jpeg_case& c = GetParam();
    const scene s(std::string("jpeg_") + c.name);
    s.put("photo.jpg", c.make());
    // Names relative to the folder: the library takes names of at most 79 characters.
    const std::string expand = "cd '" + s.dir.string() + "' && " + ZIVO_BIN_DIR +
                               "/zivojpeg expand -q photo.jpg expanded.bmp";
    ASSERT_EQ(std::system(expand.c_str()), 0) << expand;
    const Image expanded = read_bmp((s.dir / "expanded.bmp").string());
    ASSERT_GT(expanded.width, 0);

    const std::string script = "wait\nscreenshot shown.png client\nquit\n";
    const qzk_result direct = s.run(kScreen24, {"photo.jpg"}, script);
    ASSERT_EQ(direct.exit_code, 0) << direct.errors;
    const rgb_image shot = screenshot(direct, "shown.png");
    // A picture wider than the screen is compared where it is visible.
    const int w = std::min(shot.width, expanded.width);
    const int h = std::min(shot.height, expanded.height);
    EXPECT_EQ(compare(shot, 0, 0, expanded, 0, 0, w, h), "");

    fs::rename(s.dir / "shown.png", s.dir / "direct.png");
    const qzk_result rows = s.run(kScreen24, {"/F", "photo.jpg"}, script);
    ASSERT_EQ(rows.exit_code, 0) << rows.errors;
    EXPECT_EQ(compare(screenshot(rows, "shown.png"), 0, 0, expanded, 0, 0, w, h), "");
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, JpegShown,
    testing::Values(
        // Rows of 903 bytes: not a multiple of 4.
        jpeg_case{"colour_420_odd_width",
                  [] {
                      return fixtures::make_jpeg(fixtures::photo(301, 203, 3, 7),
                                                 fixtures::baseline_settings(3, {2, 2}));
                  }},
        jpeg_case{"grey",
                  [] {
                      return fixtures::make_jpeg(fixtures::photo(150, 97, 1, 8),
                                                 fixtures::baseline_settings(1));
                  }},
        // 1400 x 3 bytes x 16 rows: a strip above 65530 bytes, handed over as 8 row blocks.
        jpeg_case{"colour_wide_strip_table",
                  [] {
                      return fixtures::make_jpeg(fixtures::photo(1400, 90, 3, 9),
                                                 fixtures::baseline_settings(3, {2, 2}));
                  }}),
    [](const testing::TestParamInfo<jpeg_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Zoom and the mirrors.

// The Zoom dialog's scroll bar gets the focus (after "100 %") and goes to 25 or 300 with Home
// or End.
constexpr char kZoomTo25[] = "menu View Zoom\nwait\nkey Tab Home\nwait\nclick OK\nwait\n";
constexpr char kZoomTo300[] = "menu View Zoom\nwait\nkey Tab End\nwait\nclick OK\nwait\n";

// 25 % of 640 x 480 draws 160 x 120 pixels, every fourth; 300 % draws 3 x 3 blocks, clipped by
// the window, and the scroll bars reach its far corner.
TEST(Zoom, QuarterAndTripleSizeOf640x480) {
    const scene s("zoom_25_300");
    const Image picture = cells(640, 480, 40);
    s.put("cells.bmp", bmp24(picture));
    // At 300 % the window is as large as the screen allows: 1032 x 776 with its frame, so the
    // client area is 1024 x 729 less the two bars.
    const qzk_result r =
        s.run(kScreen24, {"cells.bmp"},
              std::string("wait\n") + kZoomTo25 +
                  "expect-client 160 120\nscreenshot quarter.png client\n" + kZoomTo300 +
                  "expect-client 1007 712\nexpect-scroll horz 0 913 0\n"
                  "expect-scroll vert 0 728 0\nscreenshot triple.png client\n"
                  "scroll horz thumb 913\nwait\nscroll vert thumb 728\nwait\n"
                  "screenshot corner.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "quarter.png"), zoomed(picture, 25)), "");
    const Image triple = zoomed(picture, 300);
    EXPECT_EQ(compare(screenshot(r, "triple.png"), 0, 0, triple, 0, 0, 1007, 712), "");
    EXPECT_EQ(compare(screenshot(r, "corner.png"), 0, 0, triple, 913, 728, 1007, 712), "");
}

// Horizontal mirror: the left column at the right edge; vertical: the top row at the bottom;
// both: half a turn. Toggled twice, the picture is as it was.
TEST(Mirror, EachMirrorAndBothTurnThePicture) {
    const scene s("mirrors");
    const Image picture = coordinates(200, 150);
    s.put("picture.bmp", bmp24(picture));
    const qzk_result r =
        s.run(kScreen24, {"picture.bmp"},
              "wait\nmenu View \"Horizontal Mirror\"\nwait\nscreenshot h.png client\n"
              "menu View \"Vertical Mirror\"\nwait\nscreenshot hv.png client\n"
              "menu View \"Horizontal Mirror\"\nwait\nscreenshot v.png client\n"
              "menu View \"Vertical Mirror\"\nwait\nscreenshot none.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "h.png"), mirrored(picture, true, false)), "");
    EXPECT_EQ(compare(screenshot(r, "hv.png"), mirrored(picture, true, true)), "");
    EXPECT_EQ(compare(screenshot(r, "v.png"), mirrored(picture, false, true)), "");
    EXPECT_EQ(compare(screenshot(r, "none.png"), picture), "");
}

// ---------------------------------------------------------------------------------------------
// Scrolling.

struct scroll_step {
    const char* action;  // script line
    int vertical;        // the positions afterwards
    int horizontal;
    bool vertical_mirror;
};

// With a client height of 400 a line moves 26 pixels and a page 201, by the bars and by the
// keys, in either direction; nothing moves past either end; every position shows the picture
// offset by exactly the positions, mirrored too.
TEST(Scroll, StepsOverAClientHeightOf400) {
    // The screen's height makes the window's client area 583 x 400 for a 600 x 1500 picture
    // (both bars shown), so the ranges are 0..1100 and 0..17.
    const scene s("scroll_steps");
    const Image picture = coordinates(600, 1500);
    s.put("tall.bmp", bmp24(picture));
    const scroll_step steps[] = {
        {"scroll vert linedown", 26, 0, false},
        {"key Down", 52, 0, false},
        {"scroll vert pagedown", 253, 0, false},
        {"key PageDown", 454, 0, false},
        {"scroll vert lineup", 428, 0, false},
        {"key PageUp", 227, 0, false},
        {"scroll vert pageup", 26, 0, false},
        {"key Up", 0, 0, false},
        {"key Up", 0, 0, false},  // at the top: nothing moves
        {"scroll vert thumb 1100", 1100, 0, false},
        {"scroll vert linedown", 1100, 0, false},  // at the bottom: nothing moves
        {"key Right", 1100, 17, false},  // 583 / 16 + 1 = 37, held at the end of the range
        {"key Home", 1100, 0, false},    // Home pages left
        {"scroll vert pageup", 899, 0, false},
        {"menu View \"Vertical Mirror\"", 899, 0, true},
    };
    std::string script =
        "wait\nexpect-client 583 400\nexpect-scroll vert 0 1100 0\n"
        "expect-scroll horz 0 17 0\n";
    int n = 0;
    for (const scroll_step& step : steps) {
        script += std::string(step.action) + "\nwait\nexpect-scroll vert 0 1100 " +
                  std::to_string(step.vertical) + "\nexpect-scroll horz 0 17 " +
                  std::to_string(step.horizontal) + "\nscreenshot step" + std::to_string(n++) +
                  ".png client\n";
    }
    const qzk_result r = s.run("1024x456x24", {"tall.bmp"}, script + "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const Image upside_down = mirrored(picture, false, true);
    n = 0;
    for (const scroll_step& step : steps) {
        const rgb_image shot = screenshot(r, "step" + std::to_string(n++) + ".png");
        EXPECT_EQ(compare(shot, 0, 0, step.vertical_mirror ? upside_down : picture, step.horizontal,
                          step.vertical, 583, 400),
                  "")
            << step.action << " (step " << n - 1 << ")";
    }
}

struct bars_case {
    const char* name;
    int width, height;  // of the picture
    bool maximised;
    int client_width, client_height;
    int vertical_max, horizontal_max;  // 0: no bar
};

void PrintTo(const bars_case& c, std::ostream* out) {
    *out << c.name;
}

class ScrollBars : public testing::TestWithParam<bars_case> {};

// Bars appear only when the picture does not fit, each range is what the client area leaves
// over, and the far corner of the picture is reachable.
TEST_P(ScrollBars, AppearOnlyWhenNeededAndReachTheFarCorner) {
    const bars_case& c = GetParam();
    const scene s(std::string("bars_") + c.name);
    const Image picture = coordinates(c.width, c.height);
    s.put("picture.bmp", bmp24(picture));
    const std::string range = [](int max) {
        return max ? "0 " + std::to_string(max) + " 0" : std::string("0 0 0");
    }(c.vertical_max);
    const std::string hrange =
        c.horizontal_max ? "0 " + std::to_string(c.horizontal_max) + " 0" : std::string("0 0 0");
    std::string script = "wait\n";
    if (c.maximised) script += "key Alt+Space\nwait\nkey X\nwait\n";
    script += "expect-client " + std::to_string(c.client_width) + " " +
              std::to_string(c.client_height) + "\nexpect-scroll vert " + range +
              "\nexpect-scroll horz " + hrange + "\n";
    if (c.vertical_max)
        script += "scroll vert thumb " + std::to_string(c.vertical_max) + "\nwait\n";
    if (c.horizontal_max) {
        script += "scroll horz thumb " + std::to_string(c.horizontal_max) + "\nwait\n";
    }
    script += "screenshot corner.png client\nquit\n";
    const qzk_result r = s.run(kScreen24, {"picture.bmp"}, script);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const int w = std::min(c.width, c.client_width);
    const int h = std::min(c.height, c.client_height);
    EXPECT_EQ(
        compare(screenshot(r, "corner.png"), 0, 0, picture, c.horizontal_max, c.vertical_max, w, h),
        "");
}

// The window's client area is at most 1024 x 729 on a 1024 x 768 screen (1032 x 776 with the
// frame); a bar takes 17 pixels.
INSTANTIATE_TEST_SUITE_P(
    Pictures, ScrollBars,
    testing::Values(bars_case{"fits", 320, 200, false, 320, 200, 0, 0},
                    bars_case{"tall", 300, 2000, false, 283, 712, 1288, 17},
                    bars_case{"wide", 1200, 100, false, 1007, 83, 17, 193},
                    bars_case{"maximised_wide", 1200, 300, true, 1024, 712, 0, 176}),
    [](const testing::TestParamInfo<bars_case>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The Zoom dialog.

// The scroll bar's codes: Page Down at 298 gives 300, Page Up at 27 gives 25, Home and End the
// two ends; Cancel keeps the zoom on show while the next dialog starts from the bar's last
// value; OK applies the value; "100 %" returns to the unscaled size at once.
TEST(ZoomDialog, ScrollCodesAndButtons) {
    const scene s("zoom_dialog");
    s.put("picture.bmp", bmp24(coordinates(320, 200)));
    std::string to_200;
    for (int i = 0; i < 20; ++i) to_200 += "key PageUp\n";
    const qzk_result r = s.run(
        kScreen24, {"picture.bmp"},
        "wait\nmenu View Zoom\nwait\nexpect-text 223 100\nkey Tab End\nwait\nexpect-text 223 300\n"
        "scroll 222 lineup\nscroll 222 lineup\nwait\nexpect-text 223 298\n"
        "scroll 222 pagedown\nwait\nexpect-text 223 300\n"
        "key Home\nwait\nexpect-text 223 25\n"
        "scroll 222 linedown\nscroll 222 linedown\nwait\nexpect-text 223 27\n"
        "scroll 222 pageup\nwait\nexpect-text 223 25\n"
        "key End\n" +
            to_200 +
            "wait\nexpect-text 223 200\nscreenshot dialog.png\n"
            "click Cancel\nwait\nexpect-client 320 200\n"
            "menu View Zoom\nwait\nexpect-text 223 200\nclick OK\nwait\nexpect-client 640 400\n"
            "menu View Zoom\nwait\nclick \"100 %\"\nwait\nexpect-client 320 200\n"
            "menu View Zoom\nwait\nexpect-text 223 100\nclick Cancel\nwait\nquit\n");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// Before any picture the Zoom dialog changes neither the size nor the title.
TEST(ZoomDialog, WithoutAPictureChangesNothing) {
    const scene s("zoom_without_picture");
    const qzk_result r = s.run(kScreen24, {},
                               std::string("wait\n") + kZoomTo300 +
                                   "expect-client 504 337\nexpect-title Zivo JPEG\n"
                                   "quit\n");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// A maximised window keeps its size when the zoom changes; only its scroll ranges follow.
TEST(ZoomDialog, MaximisedWindowIsOnlyRescrolled) {
    const scene s("zoom_maximised");
    s.put("wide.bmp", bmp24(coordinates(1200, 300)));
    const qzk_result r = s.run(
        kScreen24, {"wide.bmp"},
        std::string("wait\nkey Alt+Space\nwait\nkey X\nwait\nexpect-client 1024 712\n"
                    "expect-scroll horz 0 176 0\nexpect-scroll vert 0 0 0\n") +
            kZoomTo25 + "expect-client 1024 729\nexpect-scroll horz 0 0 0\n" + kZoomTo300 +
            "expect-client 1007 712\nexpect-scroll horz 0 2593 0\nexpect-scroll vert 0 188 0\n"
            "quit\n");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// ---------------------------------------------------------------------------------------------
// Palettes on the 8-bit screen.

// The picture is shown twice (command line, then dropped) unless `blank`: each display toggles
// the blanking at palette changes, so after one display the window is blanked to grey when
// another program is about to change the palette.
std::string palette_start(bool blank) {
    return blank ? "wait\nscreenshot before.png client\n"
                 : "wait\ndrop picture.bmp\nwait\nscreenshot before.png client\n";
}

struct uncover_case {
    const char* name;
    int changes;        // palette changes while the View popup covers the window
    bool full_repaint;  // the whole window is drawn again when the popup goes
};

void PrintTo(const uncover_case& c, std::ostream* out) {
    *out << c.name;
}

class UpdateColorsRule : public testing::TestWithParam<uncover_case> {};

// Another program's palette change blanks the window and remaps it with UpdateColors; after two
// of them the next WM_PAINT draws the whole window again, after one only the part uncovered.
// The uncovering is a menu popup closing: the viewer stays active (a dialog would take the
// activation, and getting it back repaints the whole window anyway), and the palette change
// has made the popup drop the pixels it saved.
TEST_P(UpdateColorsRule, TwoRemappingsThenAnUncoveringRepaintTheWholeWindow) {
    const uncover_case& c = GetParam();
    const scene s(std::string("update_colors_") + c.name);
    s.put("picture.bmp", bmp24(coordinates(200, 150)));
    std::string script = palette_start(true) + "menu View\nwait\n";
    for (int i = 0; i < c.changes; ++i) script += "palette-change\nwait\n";
    script += "key Escape Escape\nwait\nscreenshot after.png client\nquit\n";
    const qzk_result r = s.run(kScreen8, {"picture.bmp"}, script);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const rgb_image before = screenshot(r, "before.png");
    const rgb_image after = screenshot(r, "after.png");
    const Image shown = crop(before, 0, 0, 200, 150);
    if (c.full_repaint) {
        EXPECT_EQ(compare(after, shown), "");
        return;
    }
    // The uncovered part shows the picture, the rest the grey of the blanking.
    int grey = 0;
    int picture = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) {
                ++picture;
            } else {
                ASSERT_EQ(after.pixel(x, y), static_cast<long>(kGrey)) << x << ", " << y;
                ++grey;
            }
        }
    }
    EXPECT_GT(grey, 1000);
    EXPECT_GT(picture, 1000);
}

INSTANTIATE_TEST_SUITE_P(Changes, UpdateColorsRule,
                         testing::Values(uncover_case{"one_change", 1, false},
                                         uncover_case{"two_changes", 2, true}),
                         [](const testing::TestParamInfo<uncover_case>& info) {
                             return std::string(info.param.name);
                         });

// While the viewer is active, another program's palette change leaves the picture in its own
// colours: the viewer realises its palette again.
TEST(Palette, ChangeWhileActiveKeepsThePicturesColours) {
    const scene s("palette_change_active");
    s.put("picture.bmp", bmp24(coordinates(200, 150)));
    const qzk_result r =
        s.run(kScreen8, {"picture.bmp"},
              palette_start(false) + "palette-change\nwait\nscreenshot after.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const rgb_image before = screenshot(r, "before.png");
    EXPECT_EQ(compare(screenshot(r, "after.png"), crop(before, 0, 0, 200, 150)), "");
}

// Another program becomes active and realises its palette: the viewer's background realisation
// finds its colours among the other program's and UpdateColors remaps the window to them; a
// repaint meanwhile shows the same colours; activated again, the viewer repaints in its own.
TEST(Palette, BackgroundRealisationThenReactivation) {
    const scene s("palette_background");
    const Image picture = coordinates(200, 150);
    s.put("picture.bmp", bmp24(picture));
    const qzk_result r =
        s.run(kScreen8, {"picture.bmp"},
              palette_start(false) +
                  "other-program activate\nwait\nscreenshot background.png client\n"
                  "command 202\nwait\ncommand 202\nwait\nscreenshot repainted.png client\n"
                  "activate-main\nwait\nscreenshot foreground.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const Image before = crop(screenshot(r, "before.png"), 0, 0, 200, 150);
    const rgb_image background = screenshot(r, "background.png");
    // Other colours than before, but near them: not the other program's colours at the
    // viewer's old entries.
    EXPECT_NE(compare(background, before), "");
    EXPECT_LT(mean_difference(background, before), 40.0);
    EXPECT_EQ(compare(screenshot(r, "repainted.png"), crop(background, 0, 0, 200, 150)), "");
    EXPECT_EQ(compare(screenshot(r, "foreground.png"), before), "");
}

// On the 24-bit screen a 24-bit picture has no palette: the palette messages change nothing.
TEST(Palette, HiColourScreenIgnoresOtherPrograms) {
    const scene s("palette_hi_colour");
    const Image picture = coordinates(200, 150);
    s.put("picture.bmp", bmp24(picture));
    const qzk_result r = s.run(kScreen24, {"picture.bmp"},
                               "wait\npalette-change\nwait\nother-program activate\nwait\n"
                               "screenshot background.png client\nactivate-main\nwait\n"
                               "screenshot foreground.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "background.png"), picture), "");
    EXPECT_EQ(compare(screenshot(r, "foreground.png"), picture), "");
}

// ---------------------------------------------------------------------------------------------
// The drawing path without BitBlt.

// Without BitBlt the DIB is copied one to one, neither zoomed nor mirrored, clipped to the
// zoomed size. The copy starts at the DIB's lower-left corner, so at 50 % the window shows the
// lower left quarter of the picture.
TEST(NoBitBlt, CopiesTheDibOneToOne) {
    const scene s("no_bitblt");
    const Image picture = coordinates(200, 150);
    s.put("picture.bmp", bmp24(picture));
    std::string to_50 = "menu View Zoom\nwait\nkey Tab Home";
    for (int i = 0; i < 5; ++i) to_50 += " PageDown";
    to_50 += "\nwait\nexpect-text 223 50\nclick OK\nwait\n";
    const qzk_result r =
        s.run("1024x768x24,nobitblt", {"picture.bmp"},
              "wait\nscreenshot whole.png client\nmenu View \"Horizontal Mirror\"\nwait\n"
              "screenshot mirror.png client\nmenu View \"Horizontal Mirror\"\nwait\n" +
                  to_50 + "expect-client 100 75\nscreenshot half.png client\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "whole.png"), picture), "");
    EXPECT_EQ(compare(screenshot(r, "mirror.png"), picture), "");
    EXPECT_EQ(compare(screenshot(r, "half.png"), 0, 0, picture, 0, 75, 100, 75), "");
}

// In test mode each paint says which way it draws, once: the boxes cover the window, and the
// part they uncover is not painted again with boxes of its own (which would follow one another
// without end). Afterwards the picture is whole, and the next paint says so again.
TEST(NoBitBlt, TestModeNamesTheDrawingCallsOncePerPaint) {
    const scene s("no_bitblt_test_mode");
    const Image picture = coordinates(200, 150);
    s.put("picture.bmp", bmp24(picture));
    const std::string boxes =
        "wait\nexpect-message AppPaint QZKDIB:125\nclick 1\nwait\n"
        "expect-message SetDIBitsToDevice QZKDIB:825\nclick 1\nwait\n";
    const qzk_result r = s.run("1024x768x24,nobitblt", {"picture.bmp", "T"},
                               boxes +
                                   "expect-title Test Version hInst: 258 - \"picture.bmp\"\n"
                                   "screenshot shown.png client\nmenu View \"Vertical Mirror\"\n" +
                                   boxes +
                                   "screenshot again.png client\nmenu File About...\nwait\n"
                                   "expect-text 1 OK\nclick OK\nwait\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(compare(screenshot(r, "shown.png"), picture), "");
    EXPECT_EQ(compare(screenshot(r, "again.png"), picture), "");
}

// ---------------------------------------------------------------------------------------------
// Clear Window.

// Clear Window removes the bars and the name, and no later sizing brings the bars back; the
// next picture brings its title, its size and its bars.
TEST(ClearWindow, LeavesNoBarsBehindUntilTheNextPicture) {
    const scene s("clear_window_bars");
    const Image picture = coordinates(1200, 200);
    s.put("wide.bmp", bmp24(picture));
    const qzk_result r = s.run(
        kScreen24, {"wide.bmp"},
        "wait\nexpect-client 1007 183\nexpect-scroll horz 0 193 0\nexpect-scroll vert 0 17 0\n"
        "menu View \"Clear Window\"\nwait\nexpect-title Zivo JPEG\nexpect-client 504 337\n"
        "expect-scroll horz 0 0 0\nexpect-scroll vert 0 0 0\n"
        "key Alt+Space\nwait\nkey X\nwait\nexpect-scroll horz 0 0 0\nexpect-scroll vert 0 0 0\n"
        "key Alt+Space\nwait\nkey R\nwait\nexpect-client 504 337\nexpect-scroll horz 0 0 0\n"
        "expect-scroll vert 0 0 0\nscreenshot cleared.png client\n"
        "drop wide.bmp\nwait\nexpect-title Zivo JPEG - \"wide.bmp\"\nexpect-client 1007 183\n"
        "expect-scroll horz 0 193 0\nexpect-scroll vert 0 17 0\nscreenshot again.png client\n"
        "quit\n");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(all_of_colour(screenshot(r, "cleared.png"), 0, 0, 504, 337, kGrey), "");
    EXPECT_EQ(compare(screenshot(r, "again.png"), 0, 0, picture, 0, 0, 1007, 183), "");
}

}  // namespace
