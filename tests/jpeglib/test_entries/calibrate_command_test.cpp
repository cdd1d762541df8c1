// zivojpeg calibrate: the pixels per second of each run, and its command-line refusals.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>

namespace {

struct run_result {
    int exit_code = -1;
    std::string output;
};

run_result run_tool(const std::string& arguments) {
    std::string command =
        std::string(ZIVO_BIN_DIR) + "/zivojpeg calibrate " + arguments + " 2>/dev/null";
    run_result r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) r.output.append(chunk, n);
    int status = pclose(pipe);
    // A tool killed by a signal gives -1, as does a pipe that could not be opened, so neither can
    // pass for an exit code the tests expect.
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(CalibrateCommand, PrintsOneRatePerRun) {
    run_result r = run_tool("--runs 2");
    EXPECT_EQ(r.exit_code, 0);
    // The match covers the whole output, so a third line or other text on standard output fails,
    // and so does a rate of 0, because the first digit must be 1 to 9.
    EXPECT_TRUE(std::regex_match(r.output, std::regex("([1-9][0-9]* pixels per second\n){2}")))
        << r.output;
}

TEST(CalibrateCommand, RefusesBadArguments) {
    for (const char* arguments : {"--runs 0", "--runs", "extra", "--runs 5000"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run_tool(arguments).exit_code, 64);
    }
}

}  // namespace
