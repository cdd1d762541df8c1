// Nothing lost through the command-line tool: SIGTERM and SIGHUP stop an expansion as Ctrl-C does
// (status 10, the abort's own message, an existing destination as it was and no new file left),
// `-d` refuses a second input whose output name an earlier one already has, a write error on
// standard output is an error exit, the source is never its own destination, and a FIFO or a
// device named as an image is refused at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../jpeglib/parser/jpeg_bytes.h"
#include "../kernel/special_files.h"
#include "fixtures.h"
#include "tool_runner.h"
#include "zivojpeg.h"

namespace {

using fixtures::Bytes;
namespace fs = std::filesystem;

const Bytes old_bytes = {'o', 'l', 'd'};

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// True once the expansion into `destination` in `dir` has begun writing: a new file beside the
// destination, or the destination itself changed (a tool that writes in place).
bool writing_began(const std::string& dir, const std::string& destination) {
    if (jb::read_file(destination) != old_bytes) return true;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind(".zivo-new-", 0) == 0) return true;
    return false;
}

// A large picture, so that its expansion lasts long enough to be stopped in the middle.
const Bytes& large_jpeg() {
    static const Bytes jpeg =
        fixtures::make_jpeg(fixtures::photo(3000, 3000, 3, 8), fixtures::baseline_settings(3));
    return jpeg;
}

TEST(ToolFileSafety, SigtermAndSighupStopAnExpansionAsCtrlCDoes) {
    for (int number : {SIGTERM, SIGHUP, SIGINT}) {
        const std::string name = number == SIGTERM  ? "SIGTERM"
                                 : number == SIGHUP ? "SIGHUP"
                                                    : "SIGINT";
        SCOPED_TRACE(name);
        jb::temp_dir dir, logs;
        std::string source = dir.write("photo.jpg", large_jpeg());
        std::string destination = dir.write("photo.bmp", old_bytes);
        hardening::running_tool running =
            hardening::start_zivojpeg({"expand", source, destination}, logs.file("out.txt"));
        ASSERT_GT(running.pid, 0);
        for (int waited = 0; waited < 20000 && !writing_began(dir.path(), destination); ++waited) {
            const timespec pause = {0, 200 * 1000};
            nanosleep(&pause, nullptr);
        }
        kill(running.pid, number);
        hardening::tool_run run = hardening::finish_zivojpeg(running, 30);
        SCOPED_TRACE(hardening::describe(run) + "\n" + run.output);
        if (run.exited && run.exit_code == 0)
            GTEST_SKIP() << "the expansion ended before the signal";
        ASSERT_TRUE(run.exited);
        EXPECT_EQ(run.exit_code, JPEG_ABORTED);
        EXPECT_NE(run.output.find("Expansion Aborted (status 10)"), std::string::npos);
        EXPECT_NE(run.output.find("stopped by " + name), std::string::npos);
        EXPECT_EQ(run.output.find("Expanding"), std::string::npos);
        EXPECT_EQ(jb::read_file(destination), old_bytes);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));
    }
}

// Two inputs of one base name into one directory: the second is refused (status 2), and the
// first one's output stays the first one's.
TEST(ToolFileSafety, SameBaseNameTwiceIsRefused) {
    jb::temp_dir dir;
    fs::create_directories(dir.file("a"));
    fs::create_directories(dir.file("b"));
    fs::create_directories(dir.file("out"));
    Bytes first =
        fixtures::make_jpeg(fixtures::photo(24, 16, 3, 1), fixtures::baseline_settings(3));
    Bytes second =
        fixtures::make_jpeg(fixtures::photo(40, 8, 3, 2), fixtures::baseline_settings(3));
    std::string a = dir.write("a/x.jpg", first);
    std::string b = dir.write("b/x.jpg", second);
    hardening::tool_run alone =
        hardening::run_zivojpeg({"expand", "-q", a, dir.file("alone.bmp")}, dir.file("run.txt"));
    ASSERT_EQ(alone.exit_code, 0);

    hardening::tool_run run = hardening::run_zivojpeg(
        {"expand", "-d", dir.file("out"), "-t", "bmp", a, b}, dir.file("run.txt"));
    EXPECT_EQ(run.exit_code, JPEG_BAD_DESTINATION) << run.output;
    EXPECT_NE(run.output.find(b + ": Invalid Destination File (status 2)"), std::string::npos)
        << run.output;
    EXPECT_EQ(jb::read_file(dir.file("out/x.bmp")), jb::read_file(dir.file("alone.bmp")));
    EXPECT_EQ(names_in(dir.file("out")), std::vector<std::string>{"x.bmp"});
}

// A write error on standard output ends every command with exit code 74 and a message.
TEST(ToolFileSafety, AWriteErrorOnStandardOutputIsAnErrorExit) {
    jb::temp_dir dir;
    std::string source = dir.write("x.jpg", fixtures::make_jpeg(fixtures::photo(16, 16, 3, 1),
                                                                fixtures::baseline_settings(3)));
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"info", source}, {"version"}, {"--help"}, {"info", "--help"}}) {
        SCOPED_TRACE(arguments[0]);
        hardening::tool_run run =
            hardening::run_zivojpeg(arguments, dir.file("err.txt"), 30, "/dev/full");
        EXPECT_EQ(run.exit_code, 74) << run.output;
        EXPECT_NE(run.output.find("the standard output could not be written"), std::string::npos)
            << run.output;
    }
}

// A JPEG named .tga expanded onto itself is refused before anything is written.
TEST(ToolFileSafety, TheSourceIsNotItsOwnDestination) {
    jb::temp_dir dir, logs;
    Bytes jpeg = fixtures::make_jpeg(fixtures::photo(16, 16, 3, 1), fixtures::baseline_settings(3));
    std::string self = dir.write("self.tga", jpeg);
    hardening::tool_run run = hardening::run_zivojpeg({"expand", self, self}, logs.file("s.txt"));
    EXPECT_EQ(run.exit_code, JPEG_BAD_DESTINATION) << run.output;
    EXPECT_EQ(jb::read_file(self), jpeg);
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"self.tga"});
}

// A FIFO or a device named as an image is refused at once by both commands (a test running
// as root adds a device node).
TEST(ToolFileSafety, NoRegularFileIsReadForever) {
    jb::temp_dir dir;
    ASSERT_TRUE(make_fifo(dir.file("fifo.jpg")));
    fs::create_symlink("/dev/zero", dir.file("zero.jpg"));
    std::vector<std::string> names = {"fifo.jpg", "zero.jpg"};
    if (may_make_devices() && make_character_device(dir.file("device.jpg"), 5))
        names.push_back("device.jpg");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = dir.file(name);
        hardening::tool_run info = hardening::run_zivojpeg({"info", path}, dir.file("i.txt"), 10);
        EXPECT_TRUE(info.exited) << hardening::describe(info);
        EXPECT_EQ(info.exit_code, JPEG_FILE_ACCESS) << info.output;
        EXPECT_NE(info.output.find("File Access Error"), std::string::npos) << info.output;
        hardening::tool_run expand =
            hardening::run_zivojpeg({"expand", path, dir.file("out.bmp")}, dir.file("e.txt"), 10);
        EXPECT_TRUE(expand.exited) << hardening::describe(expand);
        EXPECT_EQ(expand.exit_code, JPEG_FILE_ACCESS) << expand.output;
        EXPECT_FALSE(fs::exists(dir.file("out.bmp")));
    }
    if (!may_make_devices()) GTEST_SKIP() << "device nodes need root; the device case is skipped";
}

}  // namespace
