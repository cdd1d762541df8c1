// The viewer used as a person would, from start to end, in each display depth where it matters:
// a photograph named on the command line; files opened through the Display dialog's lists;
// expansions through the Expand dialog and "Expand and Show" (the files read back by Pillow and
// compared with the command-line tool's); zoom, mirrors, scrolling and Clear Window in one
// session; the preferences saved and read back at the next start; the meter and its Cancel; a
// program without its meter module; bad files; dropped files; photographs turned upright by
// their Exif orientation; and the README's run command on a machine without a display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures.h"
#include "qzk_run.h"
#include "scenario_tools.h"

namespace {

using namespace qzk_test;

// The warning the 16-colour display gives before anything else.
constexpr char kSixteenColourWarning[] =
    "Windows 16-Color Mode\\n\\rnot suitable for viewing\\n\\rtrue color images.";

std::string screen_of(int bits) {
    return "1024x768x" + std::to_string(bits);
}

// The first lines of every script: the viewer is idle, and on the 16-colour display its warning
// is answered.
std::string begin_script(int bits) {
    std::string lines = "wait\n";
    if (bits == 4) {
        lines += std::string("expect-message \"") + kSixteenColourWarning + "\"\nclick 1\nwait\n";
    }
    return lines;
}

// How far the screen may stray from the file's own colours: not at all in true colour. At 8
// bits the default palette's 238 colours are dithered, and at 4 bits the 16 fixed colours stand
// for every colour: there the pictures are compared as the eye sees them, averaged over 8 x 8
// squares (another photograph, or an empty window, lies more than 35 away).
double allowed_difference(int bits) {
    if (bits == 24) return 0;
    return bits == 8 ? 6 : 28;
}

// The screen shows the expected picture, within allowed_difference for the depth.
testing::AssertionResult looks_like(const rgb_image& shown, const rgb_image& expected, int bits) {
    constexpr int kEyeBlock = 8;
    const double difference =
        bits == 24 ? mean_difference(shown, expected)
                   : mean_difference(averaged(shown, kEyeBlock), averaged(expected, kEyeBlock));
    if (shown.width != expected.width || shown.height != expected.height || difference < 0) {
        return testing::AssertionFailure()
               << "the screen shows " << shown.width << " x " << shown.height << ", the picture is "
               << expected.width << " x " << expected.height;
    }
    if (difference > allowed_difference(bits)) {
        return testing::AssertionFailure() << "mean difference " << difference << ", at most "
                                           << allowed_difference(bits) << " allowed";
    }
    return testing::AssertionSuccess();
}

// A colour photograph written by the fixture encoder (4:2:0, as cameras write them).
fs::path make_photo(const fs::path& dir, const std::string& name, int width, int height,
                    uint32_t seed) {
    const fixtures::Image picture = fixtures::photo(width, height, 3, seed);
    const fs::path path = dir / name;
    write_file(path, fixtures::make_jpeg(picture, fixtures::baseline_settings(3, {2, 2})));
    return path;
}

// Puts TEXT into the edit control ID in place of what it holds, as a person selecting the
// field's text and typing over it would.
std::string retype(int id, const std::string& text) {
    const std::string control = std::to_string(id);
    return "click " + control + "\nkey End Shift+Home\ntype " + control + " " + text + "\n";
}

std::string depth_name(const testing::TestParamInfo<int>& info) {
    return std::to_string(info.param) + "bit";
}

// --- A photograph named on the command line ------------------------------------------------

class PhotoOnTheCommandLine : public testing::TestWithParam<int> {};

// The window takes the picture's size and shows its colours: exactly in true colour, through
// the default palette at 8 bits and the 16 colours at 4 bits (after the warning).
TEST_P(PhotoOnTheCommandLine, IsShownAtItsSizeInItsColours) {
    const int bits = GetParam();
    const std::string name = "use_command_line_" + std::to_string(bits);
    const fs::path dir = scenario_dir(name);
    const fs::path photo = make_photo(dir, "photo.jpg", 400, 300, 7);
    qzk_options options;
    options.screen = screen_of(bits);
    options.arguments = {"photo.jpg"};
    options.script = begin_script(bits) +
                     "expect-title Zivo JPEG - \"photo.jpg\"\nexpect-client 400 300\n"
                     "screenshot photo.png window\nscreenshot screen.png\nquit\n";
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(expand_with_tool(photo, dir / "tool.bmp"));
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "photo.png"), 400, 300),
                           read_with_pillow(dir / "tool.bmp"), bits));
}

INSTANTIATE_TEST_SUITE_P(Depths, PhotoOnTheCommandLine, testing::Values(24, 8, 4), depth_name);

// --- The Display dialog ------------------------------------------------------------------------

class DisplayDialog : public testing::TestWithParam<int> {};

// Folders are opened by double-clicking them in the directory list, files chosen in the file
// list; the panel describes the chosen file, OK shows it, and the next dialog starts in the
// folder the last one ended in.
TEST_P(DisplayDialog, OpensFilesInOtherFoldersThroughItsLists) {
    const int bits = GetParam();
    const std::string name = "use_display_dialog_" + std::to_string(bits);
    const fs::path dir = scenario_dir(name);
    fs::create_directories(dir / "album" / "old");
    make_photo(dir, "start.jpg", 320, 200, 1);
    make_photo(dir / "album", "beach.jpg", 360, 240, 2);
    make_photo(dir / "album" / "old", "harbour.jpg", 300, 220, 3);
    write_file(dir / "album" / "notes.txt", std::string("not listed"));
    const std::string album = (dir / "album").string();
    qzk_options options;
    options.screen = screen_of(bits);
    options.arguments = {"start.jpg"};
    options.script = begin_script(bits) +
                     "expect-title Zivo JPEG - \"start.jpg\"\n"
                     "menu File Display...\nwait\n"
                     "expect-text 523 " +
                     dir.string() +
                     "\n"
                     "expect-checked 705 yes\n"
                     "dblclick 532 \"[album]\"\nwait\n"
                     "expect-text 523 " +
                     album +
                     "\n"
                     "select 531 beach.jpg\nwait\n"
                     "expect-text 521 beach.jpg\n"
                     "expect-text 723 JPG_24\nexpect-text 724 360\nexpect-text 725 240\n"
                     "screenshot display-dialog.png\n"
                     "click 1\nwait\n"
                     "expect-title Zivo JPEG - \"beach.jpg\"\nexpect-client 360 240\n"
                     "menu File Display...\nwait\n"
                     "expect-text 523 " +
                     album +
                     "\n"
                     "dblclick 532 \"[old]\"\nwait\n"
                     "dblclick 531 harbour.jpg\nwait\n"
                     "expect-title Zivo JPEG - \"harbour.jpg\"\nexpect-client 300 220\n"
                     "menu File Display...\nwait\n"
                     "dblclick 532 \"[..]\"\nwait\n"
                     "expect-text 523 " +
                     album +
                     "\n"
                     "click 2\nwait\n"
                     "expect-title Zivo JPEG - \"harbour.jpg\"\n"
                     "screenshot harbour.png window\nquit\n";
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(expand_with_tool(dir / "album" / "old" / "harbour.jpg", dir / "harbour.bmp"));
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "harbour.png"), 300, 220),
                           read_with_pillow(dir / "harbour.bmp"), bits));
}

INSTANTIATE_TEST_SUITE_P(Depths, DisplayDialog, testing::Values(24, 8), depth_name);

// --- Expand and "Expand and Show" --------------------------------------------------------------

struct expand_case {
    const char* name;
    int type_button;  // ".&BMP" 701, ".T&IF" 702, ".T&GA" 703
    const char* ext;  // the extension the button gives the output
    int bits;
};

void PrintTo(const expand_case& c, std::ostream* out) {
    *out << c.name;
}

class ExpandDialog : public testing::TestWithParam<expand_case> {};

// The directories are chosen in Path Preferences; Expand writes photo.EXT into the destination,
// "Expand and Show" writes shown.EXT and displays it. Both files are what `zivojpeg expand`
// writes, pixel for pixel as Pillow reads them, and the shown one is on the screen.
TEST_P(ExpandDialog, WritesWhatTheToolWritesAndShowsIt) {
    const expand_case& c = GetParam();
    const std::string name = std::string("use_expand_") + c.name;
    const fs::path dir = scenario_dir(name);
    fs::create_directories(dir / "photos");
    fs::create_directories(dir / "out");
    const fs::path photo = make_photo(dir / "photos", "photo.jpg", 400, 300, 11);
    const std::string ext = c.ext;
    const std::string button = std::to_string(c.type_button);
    qzk_options options;
    options.screen = screen_of(c.bits);
    options.script = begin_script(c.bits) +
                     "menu Preferences Paths...\nwait\n"
                     "dblclick 134 \"[photos]\"\nwait\n"
                     "dblclick 135 \"[out]\"\nwait\n"
                     "click 1\nwait\n"
                     "menu File Expand...\nwait\n"
                     "expect-text 523 " +
                     (dir / "photos").string() +
                     "\n"
                     "expect-text 524 " +
                     (dir / "out").string() +
                     "\n"
                     "click " +
                     button +
                     "\n"
                     "select 531 photo.jpg\nwait\n"
                     "expect-text 522 photo" +
                     ext +
                     "\n"
                     "screenshot expand-dialog.png\n"
                     "click 1\nwait\n"
                     "expect-title Zivo JPEG\n"
                     "menu File \"Expand and Show...\"\nwait\n"
                     "expect-checked " +
                     button +
                     " yes\n"
                     "select 531 photo.jpg\nwait\n" +
                     retype(522, "shown" + ext) +
                     "click 1\nwait\n"
                     "expect-title Zivo JPEG - \"shown" +
                     ext +
                     "\"\nexpect-client 400 300\n"
                     "screenshot shown.png window\nquit\n";
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;

    const fs::path tool = dir / ("tool" + ext);
    ASSERT_TRUE(expand_with_tool(photo, tool));
    for (const char* written : {"photo", "shown"}) {
        const fs::path file = dir / "out" / (written + ext);
        EXPECT_EQ(pillow("same " + quoted(file) + " " + quoted(tool)), 0) << file;
    }
    // Nothing else is left in the destination (no temporary file).
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir / "out")) ++files;
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "shown.png"), 400, 300),
                           read_with_pillow(tool), c.bits));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExpandDialog,
                         testing::Values(expand_case{"bmp_24bit", 701, ".bmp", 24},
                                         expand_case{"tif_24bit", 702, ".tif", 24},
                                         expand_case{"tga_24bit", 703, ".tga", 24},
                                         expand_case{"bmp_8bit", 701, ".bmp", 8},
                                         expand_case{"tif_4bit", 702, ".tif", 4}),
                         [](const testing::TestParamInfo<expand_case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
