// Runs a demo program headless with an automation script, as the script tests of the demo
// programs do, and reads back what the run left: its exit code, the log the program wrote and
// what it said on stderr.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zivo_test {

struct DemoRun {
    int exit_code = -1;
    std::vector<std::string> log;  // the lines of demo.log
    std::string errors;            // stderr
    std::filesystem::path dir;     // where it ran
};

// A whole file (empty when it cannot be read).
inline std::string read_whole_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A new, empty directory under the test's temporary directory: WHAT_PID_N.
inline std::filesystem::path fresh_dir(const std::string& what) {
    static int counter = 0;
    std::filesystem::path d =
        std::filesystem::path(testing::TempDir()) /
        (what + "_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

// Runs `program` in `dir`, headless on a `screen` (WIDTHxHEIGHTxBITS) with the script file
// `script`, or with `script` as the script's text when `inline_text`; `environment` (NAME=VALUE
// words for the shell) tells the program where to log: demo.log in `dir`. A run is stopped after
// 60 seconds.
inline DemoRun run_demo(const std::string& program, const std::filesystem::path& dir,
                        const std::string& script, bool inline_text, const std::string& screen,
                        const std::string& environment) {
    DemoRun r;
    r.dir = dir;
    std::filesystem::path script_path = script;
    if (inline_text) {
        script_path = r.dir / "inline.script";
        std::ofstream(script_path) << script;
    }
    std::string command = "cd '" + r.dir.string() +
                          "' && ZIVO_PRESENTER=headless ZIVO_SCREEN=" + screen + " ZIVO_SCRIPT='" +
                          script_path.string() + "' " + environment + " timeout 60 '" + program +
                          "' 2> errors.txt";
    int status = std::system(command.c_str());
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream log(read_whole_file(r.dir / "demo.log"));
    for (std::string line; std::getline(log, line);) r.log.push_back(line);
    r.errors = read_whole_file(r.dir / "errors.txt");
    return r;
}

// The lines of a log, each ended by a line break, for failure messages.
inline std::string joined(const std::vector<std::string>& log) {
    std::string all;
    for (const std::string& l : log) all += l + "\n";
    return all;
}

}  // namespace zivo_test
