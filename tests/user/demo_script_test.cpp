// Scripted runs of the demo program, headless: menus, message boxes, scroll bars, painting order,
// a PeekMessage pump, palette messages, dropped files, screenshots and the exit codes of failed
// scripts. The demo
// logs what its window procedure receives; the tests read that log.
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

// Runs the demo with `script` (a file in the scripts folder, or script text when inline is true).
DemoRun run_demo(const std::string& script, const std::string& screen = "800x600x24",
                 bool inline_text = false) {
    std::string file = inline_text ? script : (fs::path(USER_SCRIPTS) / script).string();
    return zivo_test::run_demo(USER_DEMO, zivo_test::fresh_dir("user_demo"), file, inline_text,
                               screen, "USER_DEMO_LOG=demo.log");
}

std::string joined(const DemoRun& r) {
    return zivo_test::joined(r.log);
}

// Position of the first line starting with `prefix` at or after `from`; -1 when none.
long find_from(const std::vector<std::string>& log, const std::string& prefix, long from = 0) {
    for (long i = std::max(0L, from); i < (long)log.size(); ++i)
        if (log[(size_t)i].rfind(prefix, 0) == 0) return i;
    return -1;
}

// The lines appear in this order (others may come between).
void expect_in_order(const DemoRun& r, const std::vector<std::string>& prefixes) {
    long at = 0;
    for (const std::string& p : prefixes) {
        long found = find_from(r.log, p, at);
        ASSERT_GE(found, 0) << "missing \"" << p << "\" after line " << at
                            << "\nerrors: " << r.errors;
        at = found + 1;
    }
}

TEST(DemoScript, MenusByTextAndKeysWithCheckMarks) {
    DemoRun r = run_demo("menus.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);        // WM_DESTROY posts quit code 7
    expect_in_order(r, {"command 201 0 0", "check 201 was 0",  // by text: Grid gets its mark
                        "command 201 0 0", "check 201 was 8",  // Alt+V, G: the mark goes
                        "command 202 0 0", "check 202 was 8",  // Alt, arrows, Enter: Marks
                        "command 207", "command 999", "answer 1", "destroy", "quit 7"});
}

TEST(DemoScript, MessageBoxAnsweredYesAndNo) {
    DemoRun r = run_demo("message_box.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    expect_in_order(
        r, {"command 101", "answer 6", "command 101", "answer 7", "command 102", "answer 1"});
}

TEST(DemoScript, ScrollBarsByMouseAndKeysWithTheirCodes) {
    DemoRun r = run_demo("scroll.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    long bars = find_from(r.log, "command 203");
    ASSERT_GE(bars, 0);
    // The last WM_SIZE before the bars are asked for gives the client size without bars.
    long before = -1;
    for (long i = 0; i < bars; ++i)
        if (r.log[(size_t)i].rfind("size 0 ", 0) == 0) before = i;
    ASSERT_GE(before, 0);
    int w0 = 0, h0 = 0;
    ASSERT_EQ(sscanf(r.log[(size_t)before].c_str(), "size 0 %d %d", &w0, &h0), 2);
    // By the time the bars are asked for, the client area is w0 x h0 (the bars start hidden).
    long v_shown =
        find_from(r.log, "size 0 " + std::to_string(w0 - 17) + " " + std::to_string(h0), bars);
    long h_shown =
        find_from(r.log, "size 0 " + std::to_string(w0 - 17) + " " + std::to_string(h0 - 17), bars);
    EXPECT_GT(v_shown, bars) << joined(r);
    EXPECT_GT(h_shown, v_shown) << joined(r);
    expect_in_order(r, {"vscroll 1 0 1", "vscroll 8",   // arrow: SB_LINEDOWN, then SB_ENDSCROLL
                        "vscroll 3 0 11", "vscroll 8",  // beside the thumb: SB_PAGEDOWN
                        "vscroll 5 ", "vscroll 4 60 60",
                        "vscroll 8",                    // thumb: SB_THUMBTRACK..., SB_THUMBPOSITION
                        "vscroll 0 0 59", "vscroll 8",  // SB_LINEUP
                        "hscroll 1 0 1", "hscroll 8",   // the horizontal bar
                        "vscroll 1 0 60", "vscroll 8",  // key Down, then its release
                        "vscroll 3 0 70", "vscroll 8",  // Page Down
                        "hscroll 3 0 11", "hscroll 8",  // End pages right
                        "command 208", "size 0 " + std::to_string(w0) + " " + std::to_string(h0)});
}

TEST(DemoScript, UncoveringInvalidatesTheCoveredPartAndPaintComesAfterPostedMessages) {
    DemoRun r = run_demo("paint.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    long uncover = find_from(r.log, "uncover");
    ASSERT_GE(uncover, 0);
    long paint = find_from(r.log, "paint ", uncover);
    ASSERT_GE(paint, 0);
    EXPECT_EQ(r.log[(size_t)paint], "paint 50 50 150 120") << joined(r);
    // Invalidated before posting, painted only after the three posted messages.
    long posted = find_from(r.log, "posted");
    ASSERT_GE(posted, 0);
    EXPECT_EQ(find_from(r.log, "user 1", posted), posted + 1) << joined(r);
    EXPECT_EQ(find_from(r.log, "user 2", posted), posted + 2);
    EXPECT_EQ(find_from(r.log, "user 3", posted), posted + 3);
    EXPECT_EQ(r.log[(size_t)posted + 4].rfind("paint 0 0 ", 0), 0u) << joined(r);
}

TEST(DemoScript, PeekMessagePumpKeepsTheButtonClickable) {
    DemoRun r = run_demo("loop.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    expect_in_order(
        r, {"loop start", "parentnotify 513", "command 50 ", "button 0", "loop end button"});
}

TEST(DemoScript, TypeSelectAndDoubleClickReachControls) {
    DemoRun r = run_demo("controls.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    expect_in_order(r, {"list 1", "list 2"});
    // An item the control does not have is an error of the script.
    DemoRun bad = run_demo("wait\nselect 61 gamma\n", "640x480x24", true);
    EXPECT_EQ(bad.exit_code, 87);
    EXPECT_NE(bad.errors.find("has no item \"gamma\""), std::string::npos) << bad.errors;
}

TEST(DemoScript, DroppedFilesReachTheMainWindow) {
    DemoRun r = run_demo("drop.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    std::string here = fs::canonical(r.dir).string();
    expect_in_order(r, {"dropped /pictures/holiday at the sea.jpg", "drop 1 ",
                        "dropped " + here + "/relative.jpg", "drop 1 "});
    // Dropped inside the client area, at a point given in its coordinates.
    long at = find_from(r.log, "drop 1 ");
    int x = -1, y = -1, in_client = 0;
    ASSERT_EQ(sscanf(r.log[(size_t)at].c_str(), "drop 1 %d %d %d", &x, &y, &in_client), 3);
    EXPECT_EQ(in_client, 1);
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
}

TEST(DemoScript, PaletteChangeOfAnotherProgramReachesTheWindow) {
    DemoRun r = run_demo("palette.script", "640x480x8");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    expect_in_order(r, {"paletteischanging other", "palettechanged other"});
}

TEST(DemoScript, MenuCheckMarksGrayedItemsClientSizeAndScrollState) {
    DemoRun r = run_demo("state.script");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
}

// The line of the log starting with `prefix` at or after `from`, for reading its fields.
std::string line_from(const DemoRun& r, const std::string& prefix, long from = 0) {
    long at = find_from(r.log, prefix, from);
    return at < 0 ? std::string() : r.log[(size_t)at];
}

TEST(DemoScript, OtherProgramTakesTheActivationAndThePaletteAndGivesThemBack) {
    DemoRun r = run_demo("other_program.script", "640x480x8");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    // The demo's palette: all 64 colours in the system palette while it is active.
    EXPECT_NE(line_from(r, "palette on ").find("exact 64 sys10 1 200 255 foreground 1"),
              std::string::npos)
        << joined(r);
    long away = find_from(r.log, "ncactivate 0", find_from(r.log, "palette on "));
    ASSERT_GE(away, 0) << joined(r);
    long back = find_from(r.log, "querynewpalette realised", away);
    ASSERT_GT(back, away) << joined(r);
    // Activation goes away, then the other program's palette arrives, named by its window.
    EXPECT_EQ(r.log[(size_t)away + 1], "activate 0 other");
    std::string changed = line_from(r, "palettechanged other realised", away);
    ASSERT_FALSE(changed.empty()) << joined(r);
    EXPECT_LT(find_from(r.log, "paletteischanging other", away),
              find_from(r.log, "palettechanged other", away));
    // In the background none of the demo's colours is in the system palette and entry 10
    // holds the other program's colour.
    EXPECT_NE(changed.find("exact 0 "), std::string::npos) << changed;
    EXPECT_EQ(changed.find("sys10 1 200 255"), std::string::npos) << changed;
    EXPECT_NE(changed.find("foreground 0"), std::string::npos) << changed;
    // The key pressed meanwhile went to the other program.
    long first_key = find_from(r.log, "vscroll", away);
    EXPECT_GT(first_key, back) << joined(r);
    // Back: the palette in the foreground again, then WM_NCACTIVATE and WM_ACTIVATE as after
    // a click, and the keys reach the demo again.
    EXPECT_NE(r.log[(size_t)back].find("exact 64 sys10 1 200 255 foreground 1"), std::string::npos)
        << r.log[(size_t)back];
    expect_in_order(
        r, {"palette on ", "ncactivate 0", "activate 0 other", "palettechanged other realised",
            "querynewpalette realised", "ncactivate 1", "activate 2 other", "vscroll 1 "});
}

TEST(DemoScript, OtherProgramOnATrueColourScreenTakesOnlyTheActivation) {
    DemoRun r = run_demo("other_program.script", "640x480x24");
    ASSERT_EQ(r.exit_code, 7) << r.errors << joined(r);
    expect_in_order(r, {"ncactivate 0", "activate 0 other", "ncactivate 1", "activate 2 other"});
    EXPECT_LT(find_from(r.log, "paletteischanging"), 0) << joined(r);
}

TEST(DemoScript, ScreenshotsInEveryDepth) {
    for (const char* screen : {"640x480x4", "640x480x8", "640x480x24"}) {
        DemoRun r = run_demo("screenshot.script", screen);
        ASSERT_EQ(r.exit_code, 7) << screen << ": " << r.errors;
        for (const char* name : {"demo.png", "box.png"}) {
            std::string png = zivo_test::read_whole_file(r.dir / name);
            ASSERT_GT(png.size(), 8u) << screen << " " << name;
            EXPECT_EQ(png.substr(1, 3), "PNG");
        }
        // Kept for looking at: build/tests/screenshots/demo-<depth>.png
        fs::path keep = fs::path(ZIVO_BIN_DIR) / ".." / "tests" / "screenshots";
        fs::create_directories(keep);
        std::string depth = std::string(screen).substr(std::string(screen).rfind('x') + 1);
        fs::copy_file(r.dir / "demo.png", keep / ("demo-" + depth + ".png"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(r.dir / "box.png", keep / ("box-" + depth + ".png"),
                      fs::copy_options::overwrite_existing);
    }
}

TEST(DemoScript, FailedExpectationAndImpossibleCommandHaveTheirExitCodes) {
    struct Case {
        const char* name;
        const char* script;
        int code;
        const char* says;
    } cases[] = {
        {"title", "wait\nexpect-title Something else\n", 86,
         "expected \"Something else\", found \"Demo grid=0 marks=1\""},
        {"no box", "wait\nexpect-message Hello\n", 86, "found no message box"},
        {"cursor", "wait\nexpect-cursor wait\n", 86, "expected \"wait\", found \"arrow\""},
        {"menu item", "wait\nmenu View Nothing\n", 87, "no item \"Nothing\""},
        {"grayed", "wait\nmenu View Test Grayed\n", 87, "is disabled"},
        {"control", "wait\nclick 4711\n", 87, "there is no control 4711"},
        {"syntax", "wait\njump 3\n", 87, "unknown command \"jump\""},
        {"checked", "wait\nexpect-checked View Marks no\n", 86,
         "expect-checked: menu item \"View\" \"Marks\": expected \"no\", found \"yes\""},
        {"enabled", "wait\nexpect-enabled View Test Grayed yes\n", 86,
         "expected \"yes\", found \"no\""},
        {"no menu item", "wait\nexpect-checked View Nothing yes\n", 86,
         "no item \"Nothing\" in \"View\" (there are \"Grid\", \"Marks\""},
        {"no bar item", "wait\nexpect-enabled Tools yes\n", 86,
         "there is no control or menu bar item Tools"},
        {"client", "wait\ncommand 211\nwait\nexpect-client 401 300\n", 86,
         "expected a client area of 401 x 300, found 400 x 300"},
        {"scroll", "wait\nexpect-scroll vert 0 100 0\n", 86,
         "the vertical bar: expected MIN MAX POS 0 100 0, found 0 0 0 (not shown)"},
        {"scroll position", "wait\ncommand 203\nwait\nexpect-scroll horz 0 50 5\n", 86,
         "the horizontal bar: expected MIN MAX POS 0 50 5, found 0 50 0"},
        {"yes or no", "wait\nexpect-enabled Help maybe\n", 87,
         "expect-enabled ends with yes or no, not \"maybe\""},
        {"other program", "wait\nother-program close\n", 87, "other-program can only activate"},
        {"drop without a path", "wait\ndrop\n", 87, "drop needs a text"},
        {"drop on a disabled window", "wait\ncommand 101\nwait\ndrop a.jpg\n", 87,
         "the main window is disabled"},
    };
    for (const Case& c : cases) {
        DemoRun r = run_demo(c.script, "640x480x24", true);
        EXPECT_EQ(r.exit_code, c.code) << c.name << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.name << ": " << r.errors;
    }
}

TEST(DemoScript, HeadlessProgramWithoutScriptEndsWhenIdle) {
    DemoRun r = run_demo("", "640x480x24", true);
    EXPECT_EQ(r.exit_code, 7) << r.errors;
    expect_in_order(r, {"create", "paint ", "destroy", "quit 7"});
}

TEST(DemoScript, ExpectWindowFindsAWindowByItsTitle) {
    // The message box is a window of its own, with its caption as title; once it is answered
    // the expectation fails and names the titles there are.
    DemoRun shown =
        run_demo("menu File Ask...\nwait\nexpect-window Zivo demo\nclick 6\nwait\nquit\n",
                 "640x480x24", true);
    EXPECT_EQ(shown.exit_code, 7) << shown.errors;
    DemoRun gone = run_demo("menu File Ask...\nwait\nclick 6\nwait\nexpect-window Zivo demo\n",
                            "640x480x24", true);
    EXPECT_EQ(gone.exit_code, 86);
    EXPECT_NE(gone.errors.find("expected a window titled \"Zivo demo\", found \"Demo"),
              std::string::npos)
        << gone.errors;
}

}  // namespace
