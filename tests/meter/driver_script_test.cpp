// Scripted, headless runs of the meter driver: percentages, bar widths measured on screenshots,
// the throttle, abort requests by Cancel, Enter and clicks, pending texts and the handshake.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "png_file.h"

namespace {

namespace fs = std::filesystem;

using zivo_test::read_png;
using zivo_test::rgb_image;

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct driver_run {
    int exit_code = -1;
    std::string errors;
    fs::path dir;
};

driver_run run_driver(const std::string& script) {
    driver_run r;
    static int counter = 0;
    r.dir = fs::path(testing::TempDir()) /
            ("meter_driver_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::create_directories(r.dir);
    std::string command = "cd '" + r.dir.string() +
                          "' && ZIVO_PRESENTER=headless ZIVO_SCREEN=1024x768x24 ZIVO_SCRIPT='" +
                          (fs::path(METER_SCRIPTS) / script).string() + "' timeout 120 '" +
                          METER_DRIVER "' 2> errors.txt";
    int status = system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.errors = read_text(r.dir / "errors.txt");
    return r;
}

// The bar's area, found on a screenshot of position 0: the light blue inside a one-pixel frame.
struct bar_area {
    int left = -1, top = -1, right = -1, bottom = -1;  // the frame, right and bottom exclusive
    int middle_row() const { return (top + bottom) / 2; }
};

bar_area find_bar(const rgb_image& img) {
    bar_area a;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.is(x, y, 164, 200, 240)) {
                if (a.left < 0 || x - 1 < a.left) a.left = x - 1;
                if (a.top < 0) a.top = y - 1;
                a.right = std::max(a.right, x + 2);
                a.bottom = y + 2;
            }
    return a;
}

// The dark blue pixels from the bar's left edge on its middle row.
int bar_width(const rgb_image& img, const bar_area& a) {
    int n = 0;
    while (img.is(a.left + n, a.middle_row(), 0, 0, 128)) ++n;
    // Nothing dark blue further right: the bar is one piece.
    for (int x = a.left + n; x < a.right; ++x)
        if (img.is(x, a.middle_row(), 0, 0, 128)) return -1;
    return n;
}

rgb_image load(const driver_run& r, const char* name) {
    rgb_image img;
    EXPECT_TRUE(read_png(r.dir / name, &img)) << r.dir / name;
    return img;
}

TEST(MeterDriver, PercentagesAndBarWidthsOnTheScreen) {
    driver_run r = run_driver("bars.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    bar_area a = find_bar(load(r, "bar0.png"));
    ASSERT_GE(a.left, 0) << "no bar background on " << r.dir / "bar0.png";
    EXPECT_EQ(a.right - a.left, 200);
    const struct {
        const char* file;
        int width;
    } cases[] = {{"bar0.png", 0}, {"bar50.png", 100}, {"bar100.png", 200}, {"bar68.png", 136}};
    for (const auto& c : cases) EXPECT_EQ(bar_width(load(r, c.file), a), c.width) << c.file;
    std::printf("the meter half-way: %s\n", (r.dir / "bar50.png").c_str());
}

TEST(MeterDriver, ThrottleKeepsTheBarWithinTheIntervalButNotIntoTheNextSecond) {
    driver_run r = run_driver("throttle.script");
    ASSERT_EQ(r.exit_code, 0) << r.errors;
    rgb_image first = load(r, "same_second.png");
    bar_area a = find_bar(first);
    ASSERT_GE(a.left, 0);
    EXPECT_EQ(bar_width(first, a), 0);  // 60 of 300 would be 40 pixels
    EXPECT_EQ(bar_width(load(r, "due.png"), a), 60);
    EXPECT_EQ(bar_width(load(r, "next_second.png"), a), 100);
}

TEST(MeterDriver, CancelAndEnterStopALoopAndPositionZeroClearsTheFlag) {
    driver_run r = run_driver("abort.script");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

TEST(MeterDriver, PendingTextsTitleCutIntervalAndHandshake) {
    driver_run r = run_driver("texts.script");
    EXPECT_EQ(r.exit_code, 0) << r.errors;
}

}  // namespace
