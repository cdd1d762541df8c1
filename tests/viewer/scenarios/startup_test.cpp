// Starting the viewer as a person would: the command line and its switches, the titles of test
// mode in each display depth, the 16-colour warning, the start-up picture, Clear Window, the
// mirror commands, and the exit codes.
#include <gtest/gtest.h>

#include <string>

#include "fixtures.h"
#include "qzk_run.h"

namespace {

using namespace qzk_test;

// Where the client area starts in a `screenshot ... window` picture of the main window: inside
// the 4-pixel sizing frame, under the 20-pixel caption and the menu bar (18 pixels and a line).
constexpr int kClientLeft = 4;
constexpr int kClientTop = 4 + 20 + 19;

// A small colour photograph in the folder.
fs::path make_photo(const fs::path& dir, const std::string& name, int width = 320,
                    int height = 200) {
    const fixtures::Image picture = fixtures::photo(width, height, 3, 5);
    const fs::path path = dir / name;
    write_file(path, fixtures::make_jpeg(picture, fixtures::baseline_settings(3, {2, 2})));
    return path;
}

// The test title names the program's instance: its module handle, after those of the platform
// layer's two libraries and the JPEG library (handles start at 256).
struct title_case {
    const char* name;
    std::vector<std::string> arguments;
    const char* screen;
    const char* title;
};

void PrintTo(const title_case& c, std::ostream* out) {
    *out << c.name;
}

class TestModeTitle : public testing::TestWithParam<title_case> {};

// Every spelling of the T switch sets test mode; its title carries the display's kind.
TEST_P(TestModeTitle, ShowsTheTestTitleWithTheDisplaySuffix) {
    const title_case& c = GetParam();
    const std::string name = std::string("title_") + c.name;
    scenario_dir(name);
    qzk_options options;
    options.arguments = c.arguments;
    options.screen = c.screen;
    options.script = "wait\nexpect-title " + std::string(c.title) + "\nquit\n";
    const qzk_result r = run_qzk(name, options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, TestModeTitle,
    testing::Values(
        title_case{
            "slash_t_8bit", {"/T"}, "1024x768x8", "Test Version hInst: 258(256-color Display)"},
        title_case{
            "dash_t_24bit", {"-t"}, "1024x768x24", "Test Version hInst: 258 (Hi-Color Display)"},
        title_case{
            "word_tiger", {"tiger"}, "1024x768x24", "Test Version hInst: 258 (Hi-Color Display)"},
        title_case{
            "plain_t_4bit", {"T"}, "1024x768x4", "Test Version hInst: 258 (16-color Display)"},
        title_case{"no_switch", {}, "1024x768x8", "Zivo JPEG"}),
    [](const testing::TestParamInfo<title_case>& info) { return std::string(info.param.name); });

TEST(Startup, EmptyCommandLineShowsTheStartupPictureCentredOnBlack) {
    for (const char* screen : {"1024x768x24", "1024x768x8"}) {
        const std::string name = std::string("startup_picture_") + (screen + 9);
        scenario_dir(name);
        qzk_options options;
        options.screen = screen;
        options.script =
            "wait\nexpect-title Zivo JPEG\nexpect-client 504 337\nscreenshot start.png window\n"
            "command 204\nwait\nkey Escape\nwait\nscreenshot after.png window\nquit\n";
        const qzk_result r = run_qzk(name, options);
        ASSERT_EQ(r.exit_code, 0) << r.errors;
        const auto start = screenshot(r, "start.png");
        // The client area is 504 x 337: black around a 280 x 172 picture at its centre.
        const int left = kClientLeft + 504 / 2 - 280 / 2;
        const int top = kClientTop + 337 / 2 - 172 / 2;
        EXPECT_TRUE(start.is(kClientLeft + 2, kClientTop + 2, 0, 0, 0)) << screen;
        EXPECT_TRUE(start.is(left - 1, top + 80, 0, 0, 0)) << screen;
        EXPECT_FALSE(start.is(left + 1, top + 1, 0, 0, 0)) << screen;
        EXPECT_FALSE(start.is(left + 278, top + 170, 0, 0, 0)) << screen;
        EXPECT_TRUE(start.is(left + 281, top + 80, 0, 0, 0)) << screen;
        // The first command erases it to the grey background.
        const auto after = screenshot(r, "after.png");
        EXPECT_TRUE(after.is(left + 140, top + 86, 192, 192, 192)) << screen;
    }
}

TEST(Startup, SixteenColourDisplayWarnsBeforeTheStartupPicture) {
    scenario_dir("sixteen_colour_warning");
    qzk_options options;
    options.screen = "1024x768x4";
    options.script =
        "wait\nexpect-message \"Windows 16-Color Mode\\n\\rnot suitable for viewing\\n\\rtrue "
        "color images.\"\nclick 1\nwait\nexpect-title Zivo JPEG\nquit\n";
    const qzk_result r = run_qzk("sixteen_colour_warning", options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

struct argument_case {
    const char* name;
    std::vector<std::string> arguments;  // "@" stands for the folder of the scenario
    const char* expectations;            // script lines after the first wait
};

void PrintTo(const argument_case& c, std::ostream* out) {
    *out << c.name;
}

class CommandLine : public testing::TestWithParam<argument_case> {};

// The file argument and the switches in every order; bad arguments give their message and the
// start-up picture.
TEST_P(CommandLine, TakesTheFileAndSwitchesAsTyped) {
    const argument_case& c = GetParam();
    const std::string name = std::string("command_line_") + c.name;
    const fs::path dir = scenario_dir(name);
    make_photo(dir, "first.jpg");
    make_photo(dir, "second.jpg", 40, 30);
    write_file(dir / "letter.doc", std::string("not a picture"));
    qzk_options options;
    for (std::string a : c.arguments) {
        if (a.rfind("@", 0) == 0) a = dir.string() + a.substr(1);
        options.arguments.push_back(a);
    }
    options.script = std::string("wait\n") + c.expectations + "quit\n";
    const qzk_result r = run_qzk(name, options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLine,
    testing::Values(
        argument_case{"jpeg_file",
                      {"first.jpg"},
                      "expect-title Zivo JPEG - \"first.jpg\"\nexpect-client 320 200\n"},
        argument_case{"absolute_path", {"@/first.jpg"}, "expect-title Zivo JPEG - \"first.jpg\"\n"},
        argument_case{"file_then_t",
                      {"first.jpg", "T"},
                      "expect-title Test Version hInst: 258 - \"first.jpg\"\n"},
        argument_case{"f_then_file",
                      {"/F", "first.jpg"},
                      "expect-title Zivo JPEG - \"first.jpg\"\nexpect-client 320 200\n"},
        argument_case{
            "two_files", {"first.jpg", "second.jpg"}, "expect-title Zivo JPEG - \"first.jpg\"\n"},
        argument_case{"doc_file",
                      {"letter.doc"},
                      "expect-message Invalid Command Parameter\nclick 1\nwait\n"
                      "expect-title Zivo JPEG\n"},
        argument_case{"wildcard",
                      {"*.jpg"},
                      "expect-message Invalid Command Parameter\nclick 1\nwait\n"
                      "expect-title Zivo JPEG\n"},
        argument_case{"t_two_blanks_file",
                      {"T", "", "first.jpg"},
                      "expect-title Test Version hInst: 258 (Hi-Color Display)\n"},
        argument_case{"missing_file",
                      {"gone.jpg"},
                      "expect-message Error opening 'gone.jpg'\nclick 1\nwait\n"
                      "expect-title Zivo JPEG\n"}),
    [](const testing::TestParamInfo<argument_case>& info) { return std::string(info.param.name); });

TEST(Startup, ClearWindowRestoresTheHalfScreenAndRemovesTheBars) {
    const fs::path dir = scenario_dir("clear_window");
    make_photo(dir, "wide.jpg", 900, 200);
    qzk_options options;
    options.arguments = {"wide.jpg"};
    options.script =
        "wait\nexpect-title Zivo JPEG - \"wide.jpg\"\nexpect-scroll horz 0 0 0\n"
        "menu View \"Clear Window\"\nwait\nexpect-title Zivo JPEG\nexpect-client 504 337\n"
        "expect-scroll horz 0 0 0\nexpect-scroll vert 0 0 0\nscreenshot cleared.png window\n"
        "quit\n";
    const qzk_result r = run_qzk("clear_window", options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

TEST(Startup, MirrorsToggledTwiceEndUnchecked) {
    scenario_dir("mirror_checks");
    qzk_options options;
    options.script =
        "wait\nexpect-checked View \"Vertical Mirror\" no\n"
        "expect-checked View \"Horizontal Mirror\" no\n"
        "menu View \"Vertical Mirror\"\nwait\nexpect-checked View \"Vertical Mirror\" yes\n"
        "menu View \"Vertical Mirror\"\nwait\nexpect-checked View \"Vertical Mirror\" no\n"
        "menu View \"Horizontal Mirror\"\nwait\nexpect-checked View \"Horizontal Mirror\" yes\n"
        "menu View \"Horizontal Mirror\"\nwait\nexpect-checked View \"Horizontal Mirror\" no\n"
        "quit\n";
    const qzk_result r = run_qzk("mirror_checks", options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

TEST(Startup, ExitCodeIsThreeWhenTheDefaultPaletteCannotBeHad) {
    scenario_dir("exit_codes");
    qzk_options options;
    options.script = "wait\nmenu File Exit\n";
    EXPECT_EQ(run_qzk("exit_codes", options).exit_code, 0);
    // The default palette's block is the only allocation of 1032 bytes at start.
    options.environment = {{"ZIVO_TEST_FAIL_ALLOCATION", "1032"}};
    options.script = "";
    EXPECT_EQ(run_qzk("exit_codes", options).exit_code, 3);
}

TEST(Startup, FileUnderALongPathIsDisplayed) {
    fs::path dir = scenario_dir("long_path");
    // An absolute path of 200 characters: nested folders of long names, then a long file name.
    fs::path folder = dir;
    while (folder.string().size() + 41 + 12 <= 200) folder /= std::string(40, 'd');
    fs::create_directories(folder);
    const size_t name_length = 200 - folder.string().size() - 1;
    const std::string file_name = std::string(name_length - 4, 'n') + ".jpg";
    const fs::path photo = make_photo(folder, file_name);
    ASSERT_EQ(photo.string().size(), 200u);
    qzk_options options;
    options.arguments = {photo.string()};
    options.script =
        "wait\nexpect-title Zivo JPEG - \"" + file_name + "\"\nexpect-client 320 200\nquit\n";
    const qzk_result r = run_qzk("long_path", options);
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

}  // namespace
