// Scripted runs of the dialog demo, headless: the modal test dialog with its keyboard, the list
// box and the scroll-bar control, a modeless dialog beside the program's loop, the directory
// dialog on a temporary tree, and a screenshot. The demo logs what its dialog procedures
// receive; the tests read that log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_run.h"

namespace {

namespace fs = std::filesystem;
using zivo_test::DemoRun;
using zivo_test::fresh_dir;
using zivo_test::joined;

// Runs the demo with a script file of the scripts folder, or with script text; the directory
// dialog starts in `start_dir`.
DemoRun run_demo(const std::string& script, bool inline_text = false,
                 const std::string& start_dir = "") {
    std::string file = inline_text ? script : (fs::path(DIALOG_SCRIPTS) / script).string();
    return zivo_test::run_demo(DIALOG_DEMO, fresh_dir("dlg_run"), file, inline_text, "800x600x24",
                               "DIALOG_DEMO_LOG=demo.log DIALOG_DEMO_DIR='" + start_dir + "'");
}

// The lines starting with one of the prefixes, in order.
std::vector<std::string> lines_with(const DemoRun& r, std::initializer_list<const char*> prefixes) {
    std::vector<std::string> out;
    for (const std::string& l : r.log)
        for (const char* p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

// The button commands as "ID CODE" (the edit control's and the list box's notifications are
// left out: they are checked on their own).
std::vector<std::string> commands(const DemoRun& r) {
    std::vector<std::string> out;
    for (const std::string& l : lines_with(r, {"command "})) {
        std::istringstream in(l);
        std::string word, id, code;
        in >> word >> id >> code;
        if (id != "102" && id != "131") out.push_back(id + " " + code);
    }
    return out;
}

TEST(DialogScript, KeyboardTabOrderRadioGroupMnemonicsAndEnter) {
    DemoRun r = run_demo("keyboard.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    // Down in the group checked Blue; Space checked Lock; Enter on Apply pressed it; Alt+O on
    // the disabled Off did nothing; Alt+R checked Red; G (a plain mnemonic, the focus on a
    // button) checked Green; Enter on a radio button pressed the default OK.
    std::vector<std::string> expected = {"113 0", "120 0", "150 0", "111 0", "112 0", "1 0"};
    EXPECT_EQ(commands(r), expected) << joined(r.log);
    EXPECT_EQ(lines_with(r, {"command 150"}).at(0), "command 150 0 focus 150 owner-enabled 0");
    EXPECT_EQ(lines_with(r, {"end "}).at(0),
              "end 1 name \"x\" radio 112 lock 1 list -1 top 0 value 50");
    // The owner was disabled while the dialog ran and is enabled and active again after it.
    for (const std::string& l : lines_with(r, {"command "}))
        EXPECT_NE(l.find("owner-enabled 0"), std::string::npos) << l;
    EXPECT_EQ(lines_with(r, {"dialog returned"}).at(0),
              "dialog returned 1 owner-enabled 1 active-main 1");
}

TEST(DialogScript, EscapeCancelsAndListBoxNotifies) {
    DemoRun r = run_demo("escape.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    std::vector<std::string> expected = {"selchange charlie", "selchange echo", "dblclk echo",
                                         "selchange foxtrot", "selchange kilo"};
    EXPECT_EQ(lines_with(r, {"selchange", "dblclk"}), expected) << joined(r.log);
    EXPECT_EQ(commands(r).back(), "2 0");
    std::string end = lines_with(r, {"end "}).at(0);
    EXPECT_NE(end.find(" list 10 top "), std::string::npos) << end;
    // End scrolled the list: its scroll position (the top item) is above 0.
    EXPECT_EQ(end.find(" top 0 "), std::string::npos) << end;
    EXPECT_EQ(lines_with(r, {"dialog returned"}).at(0),
              "dialog returned 2 owner-enabled 1 active-main 1");
}

TEST(DialogScript, ScrollBarControlSendsItsCodesWithItsHandle) {
    DemoRun r = run_demo("scroll.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    // Right, Page Down, Home, End, Left, Page Up, each ended by SB_ENDSCROLL; then a click in
    // the middle of the bar, left of the thumb, pages left.
    std::vector<std::string> expected = {"hscroll 1 51", "hscroll 8", "hscroll 3 61",  "hscroll 8",
                                         "hscroll 6 0",  "hscroll 8", "hscroll 7 100", "hscroll 8",
                                         "hscroll 0 99", "hscroll 8", "hscroll 2 89",  "hscroll 8",
                                         "hscroll 2 79", "hscroll 8"};
    EXPECT_EQ(lines_with(r, {"hscroll"}), expected) << joined(r.log);
}

TEST(DialogScript, ZoomBarThumbDraggedThroughTheControlsOwnTracking) {
    DemoRun r = run_demo("zoom.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    // Each drag: SB_THUMBTRACK on the way, SB_THUMBPOSITION where it was let go, SB_ENDSCROLL.
    std::vector<std::string> drags;
    for (const std::string& l : lines_with(r, {"zoom 4 ", "zoom 8", "zoom 1 ", "zoom 3 "}))
        drags.push_back(l);
    std::vector<std::string> expected = {"zoom 4 300", "zoom 8", "zoom 4 25", "zoom 8",
                                         "zoom 1 26",  "zoom 8", "zoom 3 36", "zoom 8"};
    EXPECT_EQ(drags, expected) << joined(r.log);
    std::vector<std::string> tracks = lines_with(r, {"zoom 5 "});
    ASSERT_GE(tracks.size(), 2u) << joined(r.log);
    EXPECT_EQ(tracks.back(), "zoom 5 25");
    EXPECT_EQ(lines_with(r, {"zoom end"}).at(0), "zoom end 1 value 36");
}

TEST(DialogScript, ChecksAndEnablingOfControls) {
    DemoRun r = run_demo("state.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    struct Case {
        const char* name;
        const char* expectation;
        int code;
        const char* says;
    } cases[] = {
        {"radio", "expect-checked 112 no", 86,
         "expect-checked: control 112: expected \"no\", found \"yes\""},
        {"check box by text", "expect-checked Lock yes", 86,
         "control Lock: expected \"yes\", found \"no\""},
        {"disabled", "expect-enabled 121 yes", 86, "control 121: expected \"yes\", found \"no\""},
        {"push button", "expect-checked 150 yes", 87,
         "the control 150 is not a check box or radio button"},
        {"missing", "expect-enabled 4711 yes", 86, "there is no control or menu bar item 4711"},
    };
    for (const Case& c : cases) {
        DemoRun f = run_demo(std::string("command 1\nwait\n") + c.expectation + "\n", true);
        EXPECT_EQ(f.exit_code, c.code) << c.name << ": " << f.errors;
        EXPECT_NE(f.errors.find(c.says), std::string::npos) << c.name << ": " << f.errors;
    }
}

TEST(DialogScript, ActivationComesBackToTheModalDialog) {
    // With the dialog up, the click that gives the activation back activates the dialog, so
    // Escape reaches it.
    DemoRun r = run_demo(
        "command 1\nwait\nother-program activate\nwait\nactivate-main\n"
        "wait\nkey Escape\nwait\nquit\n",
        true);
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    EXPECT_EQ(lines_with(r, {"dialog returned"}).at(0),
              "dialog returned 2 owner-enabled 1 active-main 1");
}

TEST(DialogScript, ModelessDialogBesideTheProgramLoop) {
    DemoRun r = run_demo("modeless.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    std::vector<std::string> expected = {"modeless 1 owner-enabled 1",
                                         "main command 9 ticks running"};
    EXPECT_EQ(lines_with(r, {"modeless", "main command"}), expected) << joined(r.log);
    // Tab from the edit control went to the radio group, Enter pressed the default button.
    EXPECT_EQ(lines_with(r, {"command 1 "}).at(0), "command 1 0 focus 112 owner-enabled 1");
    EXPECT_EQ(lines_with(r, {"end "}).at(0).rfind("end 1 name \"hello\"", 0), 0u) << joined(r.log);
}

TEST(DialogScript, MissingTemplateGivesMinusOne) {
    DemoRun r = run_demo("command 4\nwait\nquit\n", true);
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    EXPECT_EQ(lines_with(r, {"missing"}).at(0), "missing dialog returned -1");
}

TEST(DialogScript, DirectoryListsEnterDirectoriesAndFilterByPattern) {
    fs::path root = fresh_dir("dlg_tree");
    for (const char* f : {"a.jpg", "B.JPG", "c.bmp", "notes.txt", "sub1/x.jpg", "sub1/y.txt",
                          ".hidden/z.jpg", ".dot.jpg"}) {
        fs::create_directories((root / f).parent_path());
        std::ofstream(root / f) << "x";
    }
    fs::create_directories(root / "sub2");
    fs::path real = fs::canonical(root);
    std::string script =
        "command 3\nwait\n"
        "expect-text 201 " +
        real.string() +
        "\n"
        "dblclick 202 [sub1]\nwait\n"
        "expect-text 201 " +
        (real / "sub1").string() +
        "\n"
        "select 203 x.jpg\nwait\nexpect-text 205 x.jpg\n"
        "dblclick 202 [..]\nwait\n"
        "expect-text 201 " +
        real.string() +
        "\n"
        "click 207\nwait\n"
        "key Escape\nwait\nquit\n";
    DemoRun r = run_demo(script, true, real.string());
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    std::vector<std::string> expected = {
        // The start: a directory path leaves only the pattern "*" in the buffer.
        "list 1 pattern-left \"*\" path " + real.string(),
        "dirs [..] [sub1] [sub2]",
        "files a.jpg B.JPG",
        "select-dir 1 \"sub1/\"",
        "list 1 pattern-left \"*\" path " + (real / "sub1").string(),
        "dirs [..]",
        "files x.jpg",
        "select-file 0 \"x.jpg\"",
        "select-dir 1 \"../\"",
        "list 1 pattern-left \"*\" path " + real.string(),
        "dirs [..] [sub1] [sub2]",
        "files a.jpg B.JPG",
        // .BMP: the pattern changes, the directory stays.
        "list 1 pattern-left \"*\" path " + real.string(),
        "dirs [..] [sub1] [sub2]",
        "files c.bmp",
    };
    EXPECT_EQ(lines_with(r, {"list ", "dirs", "files", "select-"}), expected) << joined(r.log);
    EXPECT_EQ(lines_with(r, {"dir dialog returned"}).at(0), "dir dialog returned 2");
}

TEST(DialogScript, RelativeScreenshotPathIsTakenFromTheStartDirectory) {
    // The directory dialog changes the working directory; the screenshot still goes to the
    // directory the program started in.
    fs::path root = fresh_dir("dlg_shot_tree");
    fs::create_directories(root / "sub1");
    fs::path real = fs::canonical(root);
    DemoRun r = run_demo(
        "command 3\nwait\ndblclick 202 [sub1]\nwait\nscreenshot where.png\nkey Escape\nwait\n"
        "quit\n",
        true, real.string());
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    EXPECT_EQ(lines_with(r, {"list "}).back(),
              "list 1 pattern-left \"*\" path " + (real / "sub1").string());
    EXPECT_TRUE(fs::exists(r.dir / "where.png"));
    EXPECT_FALSE(fs::exists(real / "sub1" / "where.png"));
}

TEST(DialogScript, ScreenshotOfTheTestDialog) {
    DemoRun r = run_demo("screenshot.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    fs::path png = r.dir / "test_dialog.png";
    ASSERT_TRUE(fs::exists(png));
    EXPECT_GT(fs::file_size(png), 1000u);
    if (const char* keep = getenv("DIALOG_SCREENSHOT_COPY"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
}

}  // namespace

namespace {

TEST(DialogScript, FocusComesBackAfterAMessageBoxOverTheDialog) {
    DemoRun r = run_demo("focus_back.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors << joined(r.log);
    EXPECT_EQ(lines_with(r, {"end "}).at(0).rfind("end 2 name \"z\"", 0), 0u) << joined(r.log);
}

}  // namespace
