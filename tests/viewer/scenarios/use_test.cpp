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
#include <utility>
#include <vector>

#include "fixtures.h"
#include "qzk_run.h"
#include "scenario_tools.h"

namespace {

using namespace qzk_test;

using values = std::vector<std::pair<std::string, std::string>>;

// The script TEXT with each {NAME} of `fill` replaced by its value.
std::string script(std::string text, const values& fill = {}) {
    for (const auto& [name, value] : fill) {
        const std::string key = "{" + name + "}";
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
            text.replace(at, key.size(), value);
            at += value.size();
        }
    }
    return text;
}

std::string screen_of(int bits) {
    return "1024x768x" + std::to_string(bits);
}

// The first lines of every script: the viewer is idle, and on the 16-colour display its warning
// is answered.
std::string begin_script(int bits) {
    if (bits != 4) return "wait\n";
    return "wait\n"
           "expect-message \"Windows 16-Color Mode\\n\\rnot suitable for viewing\\n\\rtrue color "
           "images.\"\n"
           "click 1\nwait\n";
}

// Puts TEXT into the edit control ID in place of what it holds, as a person selecting the
// field's text and typing over it would.
std::string retype(int id, const std::string& text) {
    const std::string control = std::to_string(id);
    return "click " + control + "\nkey End Shift+Home\ntype " + control + " " + text + "\n";
}

// How far the screen may stray from the file's own colours: not at all in true colour. At 8
// bits the default palette's 238 colours are dithered, and at 4 bits the 16 fixed colours stand
// for every colour: there the pictures are compared as the eye sees them, averaged over 8 x 8
// squares (another photograph, or an empty window, lies more than 35 away).
constexpr int kEyeBlock = 8;
double allowed_difference(int bits) {
    if (bits == 24) return 0;
    return bits == 8 ? 6 : 28;
}

testing::AssertionResult within(double difference, double allowed, const rgb_image& shown,
                                const rgb_image& expected) {
    if (difference < 0) {
        return testing::AssertionFailure()
               << "the screen shows " << shown.width << " x " << shown.height << ", the picture is "
               << expected.width << " x " << expected.height;
    }
    if (difference > allowed) {
        return testing::AssertionFailure()
               << "mean difference " << difference << ", at most " << allowed << " allowed";
    }
    return testing::AssertionSuccess();
}

// The screen shows the expected picture, within allowed_difference for the depth.
testing::AssertionResult looks_like(const rgb_image& shown, const rgb_image& expected, int bits) {
    if (bits == 24) return within(mean_difference(shown, expected), 0, shown, expected);
    return within(mean_difference(averaged(shown, kEyeBlock), averaged(expected, kEyeBlock)),
                  allowed_difference(bits), shown, expected);
}

// The screen shows the expected picture at half its size, as the eye sees it. Halving keeps
// every second pixel: in true colour that is close to the averaged picture, at 8 bits it keeps a
// biased part of the dithering.
testing::AssertionResult looks_like_half(const rgb_image& shown, const rgb_image& expected,
                                         int bits) {
    const double allowed = bits == 24 ? 3 : bits == 8 ? 10 : allowed_difference(bits);
    return within(mean_difference(averaged(shown, kEyeBlock / 2), averaged(expected, kEyeBlock)),
                  allowed, shown, expected);
}

// A colour photograph written by the fixture encoder (4:2:0, as cameras write them).
fs::path make_photo(const fs::path& dir, const std::string& name, int width, int height,
                    uint32_t seed) {
    const fixtures::Image picture = fixtures::photo(width, height, 3, seed);
    const fs::path path = dir / name;
    write_file(path, fixtures::make_jpeg(picture, fixtures::baseline_settings(3, {2, 2})));
    return path;
}

// The files in a folder.
int file_count(const fs::path& dir) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++count;
    return count;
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
    options.script = begin_script(bits) + script(R"(
expect-title Zivo JPEG - "photo.jpg"
expect-client 400 300
screenshot photo.png window
screenshot screen.png
quit
)");
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(expand_with_tool(photo, dir / "tool.bmp"));
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "photo.png"), 400, 300),
                           read_with_pillow(dir / "tool.bmp"), bits));
}

INSTANTIATE_TEST_SUITE_P(Depths, PhotoOnTheCommandLine, testing::Values(24, 8, 4), depth_name);

// A progressive photograph (cjpeg) is shown through the library's extended decoding: the
// pixels `zivojpeg expand` writes, close to djpeg's.
TEST(ProgressivePhoto, IsShownAtItsSizeInItsColours) {
    const std::string name = "use_progressive";
    const fs::path dir = scenario_dir(name);
    fixtures::write_pnm((dir / "photo.ppm").string(), fixtures::photo(400, 300, 3, 9));
    ASSERT_EQ(run_shell("cjpeg -progressive -outfile " + quoted(dir / "photo.jpg") + " " +
                        quoted(dir / "photo.ppm")),
              0);
    ASSERT_EQ(run_shell("djpeg -nosmooth -bmp -outfile " + quoted(dir / "djpeg.bmp") + " " +
                        quoted(dir / "photo.jpg")),
              0);
    qzk_options options;
    options.screen = screen_of(24);
    options.arguments = {"photo.jpg"};
    options.script = begin_script(24) + script(R"(
expect-title Zivo JPEG - "photo.jpg"
expect-client 400 300
screenshot photo.png window
quit
)");
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const rgb_image shown = client_area(screenshot(r, "photo.png"), 400, 300);
    // Exactly the tool's expansion, and within the arithmetic's rounding of djpeg's pixels.
    ASSERT_TRUE(expand_with_tool(dir / "photo.jpg", dir / "tool.bmp"));
    EXPECT_TRUE(looks_like(shown, read_with_pillow(dir / "tool.bmp"), 24));
    EXPECT_LT(mean_difference(shown, read_with_pillow(dir / "djpeg.bmp")), 1.5);
}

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
    qzk_options options;
    options.screen = screen_of(bits);
    options.arguments = {"start.jpg"};
    options.script = begin_script(bits) + script(R"(
expect-title Zivo JPEG - "start.jpg"
menu File Display...
wait
expect-text 523 {DIR}
expect-checked 705 yes
dblclick 532 "[album]"
wait
expect-text 523 {DIR}/album
select 531 beach.jpg
wait
expect-text 521 beach.jpg
expect-text 723 JPG_24
expect-text 724 360
expect-text 725 240
screenshot display-dialog.png
click 1
wait
expect-title Zivo JPEG - "beach.jpg"
expect-client 360 240
menu File Display...
wait
expect-text 523 {DIR}/album
dblclick 532 "[old]"
wait
dblclick 531 harbour.jpg
wait
expect-title Zivo JPEG - "harbour.jpg"
expect-client 300 220
menu File Display...
wait
dblclick 532 "[..]"
wait
expect-text 523 {DIR}/album
click 2
wait
expect-title Zivo JPEG - "harbour.jpg"
screenshot harbour.png window
quit
)",
                                                 {{"DIR", dir.string()}});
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
    qzk_options options;
    options.screen = screen_of(c.bits);
    options.script = begin_script(c.bits) + script(R"(
menu Preferences Paths...
wait
dblclick 134 "[photos]"
wait
dblclick 135 "[out]"
wait
click 1
wait
menu File Expand...
wait
expect-text 523 {DIR}/photos
expect-text 524 {DIR}/out
click {BUTTON}
select 531 photo.jpg
wait
expect-text 522 photo{EXT}
screenshot expand-dialog.png
click 1
wait
expect-title Zivo JPEG
menu File "Expand and Show..."
wait
expect-checked {BUTTON} yes
select 531 photo.jpg
wait
{RETYPE}click 1
wait
expect-title Zivo JPEG - "shown{EXT}"
expect-client 400 300
screenshot shown.png window
quit
)",
                                                   {{"DIR", dir.string()},
                                                    {"BUTTON", std::to_string(c.type_button)},
                                                    {"EXT", ext},
                                                    {"RETYPE", retype(522, "shown" + ext)}});
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;

    const fs::path tool = dir / ("tool" + ext);
    ASSERT_TRUE(expand_with_tool(photo, tool));
    for (const char* written : {"photo", "shown"}) {
        const fs::path file = dir / "out" / (written + ext);
        EXPECT_EQ(pillow("same " + quoted(file) + " " + quoted(tool)), 0) << file;
    }
    EXPECT_EQ(file_count(dir / "out"), 2) << "a temporary file was left";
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

// --- Zoom, mirrors, scrolling and Clear Window in one session ---------------------------------

class ViewSession : public testing::TestWithParam<int> {};

// A 1400 x 1000 photograph on the 1024 x 768 screen: the window fills the screen with both bars
// (a client area of 1007 x 712, so the ranges are 393 and 288). The keys and the bars scroll it
// and the client area shows that part of the picture; a mirror shows the part of the mirrored
// picture; zoom 50 % fits it without bars; "100 %" brings them back; Clear Window leaves the
// empty half-screen window.
TEST_P(ViewSession, ScrollsMirrorsZoomsAndClears) {
    const int bits = GetParam();
    const std::string name = "use_view_session_" + std::to_string(bits);
    const fs::path dir = scenario_dir(name);
    const fs::path photo = make_photo(dir, "large.jpg", 1400, 1000, 21);
    qzk_options options;
    options.screen = screen_of(bits);
    options.arguments = {"large.jpg"};
    options.script = begin_script(bits) + script(R"(
expect-title Zivo JPEG - "large.jpg"
expect-client 1007 712
expect-scroll horz 0 393 0
expect-scroll vert 0 288 0
key Down
wait
expect-scroll vert 0 288 45
key PageDown End
wait
expect-scroll vert 0 288 288
expect-scroll horz 0 393 393
screenshot corner.png window
key Home
wait
expect-scroll horz 0 393 0
scroll vert thumb 100
wait
expect-scroll vert 0 288 100
screenshot thumb.png window
menu View "Vertical Mirror"
wait
expect-checked View "Vertical Mirror" yes
screenshot vertical.png window
menu View "Vertical Mirror"
wait
menu View Zoom
wait
scroll 222 thumb 25
scroll 222 pagedown
scroll 222 pagedown
scroll 222 pagedown
scroll 222 pagedown
scroll 222 pagedown
wait
expect-text 223 50
screenshot zoom-dialog.png
click 1
wait
expect-client 700 500
expect-scroll horz 0 0 0
expect-scroll vert 0 0 0
screenshot half.png window
menu View "Horizontal Mirror"
wait
screenshot half-mirrored.png window
menu View Zoom
wait
click "100 %"
wait
expect-client 1007 712
expect-scroll vert 0 288 0
menu View "Clear Window"
wait
expect-title Zivo JPEG
expect-client 504 337
expect-scroll horz 0 0 0
expect-scroll vert 0 0 0
expect-checked View "Horizontal Mirror" yes
screenshot cleared.png window
quit
)");
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(expand_with_tool(photo, dir / "tool.bmp"));
    const rgb_image picture = read_with_pillow(dir / "tool.bmp");
    constexpr int kWidth = 1007;
    constexpr int kHeight = 712;
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "corner.png"), kWidth, kHeight),
                           crop(picture, 393, 288, kWidth, kHeight), bits))
        << "scrolled to the bottom right";
    EXPECT_TRUE(looks_like(client_area(screenshot(r, "thumb.png"), kWidth, kHeight),
                           crop(picture, 0, 100, kWidth, kHeight), bits))
        << "the thumb dragged to 100";
    // Mirrored top to bottom and scrolled 100 down: rows 1000 - 100 - 712 up to 900 of the
    // picture, upside down.
    EXPECT_TRUE(looks_like(
        client_area(screenshot(r, "vertical.png"), kWidth, kHeight),
        mirrored(crop(picture, 0, 1000 - 100 - kHeight, kWidth, kHeight), true, false), bits))
        << "mirrored top to bottom";
    EXPECT_TRUE(looks_like_half(client_area(screenshot(r, "half.png"), 700, 500), picture, bits))
        << "zoomed to 50 %";
    EXPECT_TRUE(looks_like_half(client_area(screenshot(r, "half-mirrored.png"), 700, 500),
                                mirrored(picture, false, true), bits))
        << "zoomed to 50 % and mirrored left to right";
}

INSTANTIATE_TEST_SUITE_P(Depths, ViewSession, testing::Values(24, 8, 4), depth_name);

// --- Preferences saved and read back -----------------------------------------------------------

// Path Preferences chooses the two folders and locks them; Preferences Display and Expand save
// the folders and types with "Save Settings". The next start reads them back: the dialogs start
// in those folders with those types, while the locks (kept for one run only) are off again.
TEST(Preferences, AreSavedAndReadBackAtTheNextStart) {
    const fs::path dir = scenario_dir("use_preferences");
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    const fs::path photo = make_photo(dir / "src", "pic.jpg", 200, 120, 5);
    ASSERT_TRUE(expand_with_tool(photo, dir / "src" / "pic.tif"));
    const values fill = {{"DIR", dir.string()}};
    qzk_options first;
    first.script = script(R"(wait
menu Preferences Paths...
wait
expect-checked 127 no
expect-checked 128 no
dblclick 134 "[src]"
wait
dblclick 135 "[dst]"
wait
expect-text 132 {DIR}/src
expect-text 133 {DIR}/dst
click 127
click 128
wait
expect-enabled 134 no
expect-enabled 135 no
screenshot path-preferences.png
click 1
wait
menu Preferences Display...
wait
expect-text 1 Save Settings
expect-text 523 {DIR}/src
expect-enabled 521 no
expect-enabled 531 no
expect-enabled 532 no
click 702
wait
click 1
wait
menu Preferences Expand...
wait
expect-text 524 {DIR}/dst
expect-enabled 532 no
click 703
wait
click 1
wait
quit
)",
                          fill);
    qzk_result r = run_qzk("use_preferences", first);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    const std::string saved = read_file(dir / "qzk.ini");
    for (const std::string& key :
         {"FileSrcDir=" + dir.string() + "/src\n", "FileDstDir=" + dir.string() + "/dst\n",
          std::string("DispSrcTyp=702\n"), std::string("ExpnSrcTyp=705\n"),
          std::string("ExpnDstTyp=703\n")}) {
        EXPECT_NE(saved.find(key), std::string::npos) << key << "in\n" << saved;
    }

    qzk_options next;
    next.script = script(R"(wait
menu File Display...
wait
expect-text 523 {DIR}/src
expect-checked 702 yes
expect-enabled 532 yes
select 531 pic.tif
wait
expect-text 521 pic.tif
expect-text 724 200
click 2
wait
menu File Expand...
wait
expect-text 523 {DIR}/src
expect-text 524 {DIR}/dst
expect-checked 705 yes
expect-checked 703 yes
select 531 pic.jpg
wait
expect-text 522 pic.tga
click 2
wait
menu Preferences Paths...
wait
expect-checked 127 no
expect-checked 128 no
expect-enabled 134 yes
expect-enabled 135 yes
expect-text 132 {DIR}/src
expect-text 133 {DIR}/dst
click 1
wait
quit
)",
                         fill);
    r = run_qzk("use_preferences", next);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(read_file(dir / "qzk.ini"), saved) << "a start without Save Settings changed it";
}

// --- The meter and its Cancel ------------------------------------------------------------------

// The meter's first line: "File:  " and the path, or its last 29 characters after "..." when
// the line's 39 characters cannot hold it.
std::string meter_file_line(const std::string& path) {
    constexpr size_t kRoom = 39 - 7;
    constexpr size_t kKept = kRoom - 3;
    if (path.size() <= kRoom) return "File:  " + path;
    return "File:  ..." + path.substr(path.size() - kKept);
}

// A large expansion shows the meter (its dialog moved to 160, 60, titled "Expand File", with
// the file and its size); Cancel stops it with "Expansion Aborted" and leaves no file. Over an
// existing file (after "Overwrite?" answered Yes) Cancel leaves that file as it was.
TEST(Meter, ShowsTheExpansionAndCancelLeavesNoFile) {
    const fs::path dir = scenario_dir("use_meter_cancel");
    fs::create_directories(dir / "out");
    const fs::path photo = make_photo(dir, "big.jpg", 1600, 1200, 31);
    const std::string precious = "an earlier picture, which Cancel must leave alone";
    write_file(dir / "out" / "big.tif", precious);
    qzk_options options;
    options.script = script(R"(wait
menu Preferences Paths...
wait
dblclick 135 "[out]"
wait
click 1
wait
menu File Expand...
wait
click 701
select 531 big.jpg
wait
click 1
expect-window Expand File
expect-text 103 {FILE_LINE}
expect-text 104 Size:  {SIZE} bytes
screenshot meter.png
click 2
wait
expect-message Expansion Aborted: "{PHOTO}"
click 1
wait
menu File Expand...
wait
click 702
select 531 big.jpg
wait
click 1
wait
expect-message Save file exists.  Overwrite?
click 6
expect-window Expand File
click 2
wait
expect-message Expansion Aborted: "{PHOTO}"
click 1
wait
quit
)",
                            {{"FILE_LINE", meter_file_line(photo.string())},
                             {"SIZE", std::to_string(fs::file_size(photo))},
                             {"PHOTO", photo.string()}});
    const qzk_result r = run_qzk("use_meter_cancel", options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(file_count(dir / "out"), 1) << "a file was left";
    EXPECT_EQ(read_file(dir / "out" / "big.tif"), precious);
    // The meter's frame at (160, 60), its caption in the active colour.
    const rgb_image meter = screenshot(r, "meter.png");
    EXPECT_TRUE(meter.is(160, 72, 0, 0, 0));
    EXPECT_TRUE(meter.is(164, 64, 0, 0, 128));
    EXPECT_FALSE(meter.is(159, 72, 0, 0, 0));
}

// Without gaugewin.dll beside the program, in the working directory or on the search path, the
// first large expansion says so once and runs without a meter; the second says nothing. Both
// write the tool's file.
TEST(Meter, MissingModuleIsReportedOnceAndExpansionsRunWithoutIt) {
    const fs::path dir = scenario_dir("use_meter_missing");
    const fs::path program = dir / "program" / "bin" / "qzk";
    fs::create_directories(program.parent_path());
    fs::copy_file(QZK_PROGRAM, program);
    fs::create_directory_symlink(fs::canonical(fs::path(ZIVO_BIN_DIR) / ".." / "lib"),
                                 dir / "program" / "lib");
    const fs::path photo = make_photo(dir, "big.jpg", 800, 600, 41);
    qzk_options options;
    options.program = program;
    options.environment = {{"PATH", "/usr/bin:/bin"}};
    options.script = script(R"(wait
menu File Expand...
wait
select 531 big.jpg
wait
click 1
wait
expect-message "GAUGEWIN.DLL file missing\nMetering Not Available"
screenshot missing.png
click 1
wait
expect-title Zivo JPEG
menu File "Expand and Show..."
wait
select 531 big.jpg
wait
{RETYPE}click 1
wait
expect-title Zivo JPEG - "second.bmp"
quit
)",
                            {{"RETYPE", retype(522, "second.bmp")}});
    const qzk_result r = run_qzk("use_meter_missing", options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    ASSERT_TRUE(expand_with_tool(photo, dir / "tool.bmp"));
    for (const char* written : {"big.bmp", "second.bmp"}) {
        EXPECT_EQ(pillow("same " + quoted(dir / written) + " " + quoted(dir / "tool.bmp")), 0)
            << written;
    }
}

// The meter module found through the search path: not beside the program but in a folder of
// PATH, it is loaded and shows its dialog, and nothing says it is missing.
TEST(Meter, IsFoundThroughTheSearchPath) {
    const fs::path dir = scenario_dir("use_meter_on_path");
    const fs::path program = dir / "program" / "bin" / "qzk";
    fs::create_directories(program.parent_path());
    fs::create_directories(dir / "modules");
    fs::copy_file(QZK_PROGRAM, program);
    fs::copy_file(fs::path(ZIVO_BIN_DIR) / "gaugewin.dll", dir / "modules" / "gaugewin.dll");
    fs::create_directory_symlink(fs::canonical(fs::path(ZIVO_BIN_DIR) / ".." / "lib"),
                                 dir / "program" / "lib");
    make_photo(dir, "big.jpg", 800, 600, 42);
    qzk_options options;
    options.program = program;
    options.environment = {{"PATH", (dir / "modules").string() + ":/usr/bin:/bin"}};
    options.script = script(R"(wait
menu File Expand...
wait
select 531 big.jpg
wait
click 1
expect-window Expand File
wait
expect-title Zivo JPEG
quit
)");
    const qzk_result r = run_qzk("use_meter_on_path", options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(fs::exists(dir / "big.bmp"));
}

// --- Dialog details, through the program ------------------------------------------------------

// The details of the dialogs that a person meets first, in the program itself: a type button
// lists its files and leaves its extension in the name field; the output must be another file
// than the source; Path Preferences moves each list from its own folder, a lock set and left
// with Escape still greys the Display dialog's folder list (Swap still works), and Escape keeps
// the folders; "More" can be pressed again and again.
TEST(Dialogs, BehaveAsDescribedInTheProgram) {
    const fs::path dir = scenario_dir("use_dialog_details");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    const fs::path photo = make_photo(dir, "pic.jpg", 200, 120, 81);
    ASSERT_TRUE(expand_with_tool(photo, dir / "pic.tif"));
    const fs::path parent = dir.parent_path();
    qzk_options options;
    options.script = script(R"(wait
menu File Display...
wait
click 702
wait
expect-checked 702 yes
expect-checked 705 no
expect-text 521 .tif
select 531 pic.tif
wait
expect-text 723 RGB_888
click 2
wait
menu File Expand...
wait
click 706
click 701
{SOURCE}{OUTPUT}click 1
wait
expect-message Output file name must be different
click 1
wait
click 2
wait
menu Preferences Paths...
wait
dblclick 134 "[a]"
wait
dblclick 135 "[..]"
wait
expect-text 132 {DIR}/a
expect-text 133 {PARENT}
click 127
key Escape
wait
menu Preferences Paths...
wait
expect-checked 127 yes
expect-enabled 134 no
expect-text 132 {DIR}
expect-text 133 {DIR}
click 1
wait
menu File Display...
wait
expect-enabled 532 no
expect-enabled 124 no
click "Swap Src/Dst"
wait
expect-text 523 {DIR}
click 2
wait
menu File About...
wait
click More
wait
expect-message {CREDIT}
click 1
wait
click More
wait
expect-message {CREDIT}
click 1
wait
click 1
wait
quit
)",
                            {{"DIR", dir.string()},
                             {"PARENT", parent.string()},
                             {"CREDIT",
                              "\"Photo CD images would be read through the PCDLIB.DLL module,\\n"
                              "supplied by the owner of the Photo CD format and not included "
                              "with this system.\""},
                             {"SOURCE", retype(521, "same.bmp")},
                             {"OUTPUT", retype(522, "same.bmp")}});
    const qzk_result r = run_qzk("use_dialog_details", options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

// --- Bad files ---------------------------------------------------------------------------------

struct bad_file_case {
    const char* name;
    const char* message;       // in the Display dialog; {FILE} stands for the file's path
    bool dialog_stays;         // the Display dialog's own check refuses it, and stays open
    const char* drop_message;  // dropped on the window (the file query's refusal)
};

void PrintTo(const bad_file_case& c, std::ostream* out) {
    *out << c.name;
}

// The bad files of the table: a JPEG file cut short, arithmetic-coded and 12-bit JPEG files
// (cjpeg; the viewer's extended decoding refuses them by name), and a text file named .jpg.
void make_bad_files(const fs::path& dir) {
    const fixtures::Image picture = fixtures::photo(320, 240, 3, 51);
    fixtures::write_pnm((dir / "picture.ppm").string(), picture);
    fixtures::Bytes whole = fixtures::make_jpeg(picture, fixtures::baseline_settings(3, {2, 2}));
    whole.resize(whole.size() / 2);
    write_file(dir / "truncated.jpg", whole);
    const std::string ppm = quoted(dir / "picture.ppm");
    ASSERT_EQ(run_shell("cjpeg -arithmetic -outfile " + quoted(dir / "arithmetic.jpg") + " " + ppm),
              0);
    // A 12-bit file: the frame's precision byte of an 8-bit one (the library refuses the frame
    // before it reads any data).
    fixtures::Bytes twelve = fixtures::make_jpeg(picture, fixtures::baseline_settings(3));
    for (const auto& segment : fixtures::list_segments(twelve))
        if (segment.marker == fixtures::kSOF0) twelve.at(segment.offset + 4) = 12;
    write_file(dir / "twelve_bit.jpg", twelve);
    write_file(dir / "text.jpg", std::string("Dear viewer, this is a letter, not a picture.\n"));
}

class BadFile : public testing::TestWithParam<bad_file_case> {};

// Chosen in the Display dialog, and dropped on the window, a bad file gets its message and the
// picture on show stays, in colour and with the palette (the screen before and after is the
// same). Dropped, a file the library's file query refuses is reported as "Error opening".
TEST_P(BadFile, GivesItsMessageAndThePreviousPictureStays) {
    const bad_file_case& c = GetParam();
    for (int bits : {24, 8}) {
        const std::string name = std::string("use_bad_") + c.name + "_" + std::to_string(bits);
        const fs::path dir = scenario_dir(name);
        make_photo(dir, "good.jpg", 320, 200, 61);
        make_bad_files(dir);
        const std::string file = std::string(c.name) + ".jpg";
        qzk_options options;
        options.screen = screen_of(bits);
        options.arguments = {"good.jpg"};
        options.script =
            script(R"(wait
expect-title Zivo JPEG - "good.jpg"
screenshot before.png window
menu File Display...
wait
select 531 {NAME}
wait
click 1
wait
expect-message {MESSAGE}
screenshot message.png
click 1
wait
{CLOSE}expect-title Zivo JPEG - "good.jpg"
screenshot after.png window
drop {NAME}
wait
expect-message {DROP_MESSAGE}
click 1
wait
expect-title Zivo JPEG - "good.jpg"
screenshot after-drop.png window
quit
)",
                   {{"NAME", file},
                    {"MESSAGE", script(c.message, {{"FILE", (dir / file).string()}})},
                    {"CLOSE", c.dialog_stays ? "click 2\nwait\n" : ""},
                    {"DROP_MESSAGE", script(c.drop_message, {{"FILE", (dir / file).string()}})}});
        const qzk_result r = run_qzk(name, options);
        ASSERT_EQ(r.exit_code, 0) << bits << " bits: " << r.errors;
        const rgb_image before = screenshot(r, "before.png");
        const rgb_image after = screenshot(r, "after.png");
        EXPECT_EQ(mean_difference(before, after), 0) << bits << " bits";
        EXPECT_EQ(mean_difference(before, screenshot(r, "after-drop.png")), 0) << bits << " bits";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFile,
    testing::Values(bad_file_case{"truncated", "Expansion Failed: \"{FILE}\"", false,
                                  "Expansion Failed: \"{FILE}\""},
                    bad_file_case{"arithmetic", "Unsupported File Format:  {FILE}", true,
                                  "Error opening '{FILE}'"},
                    bad_file_case{"twelve_bit", "Unsupported File Format:  {FILE}", true,
                                  "Error opening '{FILE}'"},
                    bad_file_case{"text", "Unsupported File Format:  {FILE}", true,
                                  "Error opening '{FILE}'"}),
    [](const testing::TestParamInfo<bad_file_case>& info) { return std::string(info.param.name); });

// --- Dropped files -----------------------------------------------------------------------------

class DroppedFiles : public testing::TestWithParam<int> {};

// A file dropped on the window is shown as if it had been named on the command line (the same
// screen); a second one replaces it; a dropped letter gets its message and the picture stays.
TEST_P(DroppedFiles, AreShownAsIfNamedOnTheCommandLine) {
    const int bits = GetParam();
    const std::string name = "use_drop_" + std::to_string(bits);
    const fs::path dir = scenario_dir(name);
    fs::create_directories(dir / "more");
    make_photo(dir, "first.jpg", 320, 200, 71);
    make_photo(dir / "more", "second.jpg", 240, 180, 72);
    write_file(dir / "letter.doc", std::string("not a picture"));
    qzk_options options;
    options.screen = screen_of(bits);
    options.script = begin_script(bits) + script(R"(
drop first.jpg
wait
expect-title Zivo JPEG - "first.jpg"
expect-client 320 200
screenshot first.png window
drop {DIR}/more/second.jpg
wait
expect-title Zivo JPEG - "second.jpg"
expect-client 240 180
screenshot second.png window
drop letter.doc
wait
expect-message Invalid File Extension: "{DIR}/letter.doc"
click 1
wait
expect-title Zivo JPEG - "second.jpg"
screenshot after-letter.png window
quit
)",
                                                 {{"DIR", dir.string()}});
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;

    options.arguments = {"first.jpg"};
    options.script = begin_script(bits) + "screenshot named.png window\nquit\n";
    const qzk_result named = run_qzk(name, options);
    ASSERT_EQ(named.exit_code, 0) << named.errors;
    // The same window; at 8 bits the dithering may start at another step of its cycle.
    EXPECT_TRUE(looks_like(screenshot(r, "first.png"), screenshot(named, "named.png"), bits));
    EXPECT_EQ(mean_difference(screenshot(r, "second.png"), screenshot(r, "after-letter.png")), 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, DroppedFiles, testing::Values(24, 8, 4), depth_name);

// --- Photographs shown upright -----------------------------------------------------------------

class ExifOrientation : public testing::TestWithParam<int> {};

// The quadrant colours of the upright picture (pillow_tool.py): red, green, blue, yellow.
constexpr colour kQuadrants[4] = {{220, 40, 40}, {40, 200, 40}, {40, 40, 220}, {230, 220, 40}};

// The four quadrants of a window screenshot whose client area is width x height hold the
// colours of kQuadrants in the order `order` (top left, top right, bottom left, bottom right).
testing::AssertionResult quadrants_are(const rgb_image& shot, int width, int height,
                                       const int (&order)[4]) {
    constexpr int kTolerance = 40;
    for (int q = 0; q < 4; ++q) {
        const int x = kClientLeft + (q % 2 == 0 ? width / 4 : 3 * width / 4);
        const int y = kClientTop + (q < 2 ? height / 4 : 3 * height / 4);
        if (!close_to(shot, x, y, kQuadrants[order[q]], kTolerance)) {
            return testing::AssertionFailure()
                   << "quadrant " << q << " at (" << x << ", " << y << ") is #" << std::hex
                   << shot.pixel(x, y) << std::dec << ", not colour " << order[q];
        }
    }
    return testing::AssertionSuccess();
}

// Pillow writes the four-quadrant picture stored as each orientation says (turned a quarter
// for 5 to 8, so width and height are exchanged in the file). The viewer shows every one
// upright at 256 x 160; the mirrors and the zoom then act on the upright picture.
TEST_P(ExifOrientation, PhotographIsShownUprightAndMirrorsActOnTheUprightPicture) {
    const int orientation = GetParam();
    const std::string name = "use_exif_" + std::to_string(orientation);
    const fs::path dir = scenario_dir(name);
    ASSERT_EQ(pillow("exif " + quoted(dir) + " 256 160"), 0);
    const std::string file = "orientation-" + std::to_string(orientation) + ".jpg";
    qzk_options options;
    options.arguments = {file};
    options.script = script(R"(wait
expect-title Zivo JPEG - "{FILE}"
expect-client 256 160
screenshot upright.png window
menu View "Vertical Mirror"
wait
screenshot vertical.png window
menu View "Horizontal Mirror"
wait
screenshot both.png window
menu View "Vertical Mirror"
wait
menu View Zoom
wait
scroll 222 thumb 200
wait
expect-text 223 200
click 1
wait
expect-client 512 320
screenshot zoomed-horizontal.png window
quit
)",
                            {{"FILE", file}});
    const qzk_result r = run_qzk(name, options);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_TRUE(quadrants_are(screenshot(r, "upright.png"), 256, 160, {0, 1, 2, 3}));
    EXPECT_TRUE(quadrants_are(screenshot(r, "vertical.png"), 256, 160, {2, 3, 0, 1}));
    EXPECT_TRUE(quadrants_are(screenshot(r, "both.png"), 256, 160, {3, 2, 1, 0}));
    EXPECT_TRUE(quadrants_are(screenshot(r, "zoomed-horizontal.png"), 512, 320, {1, 0, 3, 2}));
}

INSTANTIATE_TEST_SUITE_P(Values, ExifOrientation, testing::Range(1, 9),
                         [](const testing::TestParamInfo<int>& info) {
                             return "orientation_" + std::to_string(info.param);
                         });

// --- The README's run command ------------------------------------------------------------------

// scripts/run.sh on the built tree, where no display can be reached: it describes the sample
// photograph, runs the viewer headless, writes the screenshots of the start-up screen and of
// the photograph, says where they are, and exits 0. Once with no display at all, once with the
// headless presenter asked for although DISPLAY names one.
TEST(RunCommand, WithoutADisplayWritesTheTwoScreenshots) {
    const fs::path build = fs::canonical(fs::path(ZIVO_BIN_DIR) / "..");
    const fs::path sample = build / "sample";
    const fs::path log = scenario_dir("use_run_command") / "run.txt";
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY -u ZIVO_PRESENTER",
                                    "env -u WAYLAND_DISPLAY DISPLAY=:97 ZIVO_PRESENTER=headless"}) {
        std::error_code ignored;
        fs::remove(sample / "startup.png", ignored);
        fs::remove(sample / "photo.png", ignored);
        const int code =
            run_shell(std::string(environment) + " ZIVO_BUILD_DIR=" + quoted(build) +
                      " ZIVO_JOBS=2 " + quoted(fs::path(ZIVO_SOURCE_DIR) / "scripts" / "run.sh") +
                      " >" + quoted(log) + " 2>&1");
        const std::string said = read_file(log);
        ASSERT_EQ(code, 0) << environment << "\n" << said;
        EXPECT_NE(said.find("start-up screen:      " + (sample / "startup.png").string()),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("displayed photograph: " + (sample / "photo.png").string()),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("scripts/run.sh [FILE]"), std::string::npos) << said;
        // zivojpeg info described the photograph first.
        EXPECT_NE(said.find("Width:        1024"), std::string::npos) << said;

        // The start-up screen: the half-screen window, black around the start-up picture.
        rgb_image startup;
        ASSERT_TRUE(zivo_test::read_png((sample / "startup.png").string(), &startup));
        EXPECT_EQ(startup.width, 512);
        EXPECT_TRUE(startup.is(kClientLeft + 2, kClientTop + 2, 0, 0, 0));
        EXPECT_FALSE(startup.is(startup.width / 2, kClientTop + 337 / 2, 0, 0, 0));
        // The photograph: its top left part as the tool expands it.
        rgb_image photo;
        ASSERT_TRUE(zivo_test::read_png((sample / "photo.png").string(), &photo));
        ASSERT_TRUE(expand_with_tool(sample / "sample.jpg", build / "artifacts" / "viewer" /
                                                                "use_run_command" / "sample.bmp"));
        EXPECT_TRUE(looks_like(client_area(photo, 400, 300),
                               crop(read_with_pillow(build / "artifacts" / "viewer" /
                                                     "use_run_command" / "sample.bmp"),
                                    0, 0, 400, 300),
                               24));
    }
}

}  // namespace
