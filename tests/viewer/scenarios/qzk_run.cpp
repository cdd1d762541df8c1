/*
 * Runs a program under test as a child process and collects what it leaves behind. Each scenario
 * has its own directory under QZK_ARTIFACT_DIR, shared by name between the functions here.
 * scenario_dir must come before run_qzk, which writes the script and errors.txt there but does not
 * create the directory. Screenshots are then read from the directory held in the result.
 */
#include "qzk_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace qzk_test {

namespace {

// A scenario that has not ended after this long is stopped and counts as failed.
constexpr char kTimeLimit[] = "120";

}  // namespace

// Deletes earlier contents first, so a stale screenshot cannot pass for new output; calling this
// after a run discards its results.
fs::path scenario_dir(const std::string& name) {
    fs::path dir = fs::path(QZK_ARTIFACT_DIR) / name;
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    return dir;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void write_file(const fs::path& path, const std::vector<unsigned char>& bytes) {
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

qzk_result run_qzk(const std::string& name, const qzk_options& options) {
    qzk_result result;
    result.dir = fs::path(QZK_ARTIFACT_DIR) / name;
    const fs::path start = options.start_directory.empty() ? result.dir : options.start_directory;
    const fs::path script = result.dir / "scenario.script";
    if (!options.script.empty()) write_file(script, options.script);
    const fs::path errors = result.dir / "errors.txt";

    const std::string program = options.program.empty() ? QZK_PROGRAM : options.program.string();
    std::vector<std::string> argv = {"timeout", kTimeLimit, program};
    argv.insert(argv.end(), options.arguments.begin(), options.arguments.end());
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(start.c_str()) != 0) _exit(126);
        if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
        setenv("ZIVO_PRESENTER", "headless", 1);
        setenv("ZIVO_SCREEN", options.screen.c_str(), 1);
        // Clears any value inherited from the test process, so a run without a script stays
        // without one.
        if (options.script.empty()) {
            unsetenv("ZIVO_SCRIPT");
        } else {
            setenv("ZIVO_SCRIPT", script.c_str(), 1);
        }
        // Applied last, so a scenario can override the ZIVO_ settings above.
        for (const auto& [key, value] : options.environment) setenv(key.c_str(), value.c_str(), 1);
        std::vector<char*> raw;
        for (std::string& a : argv) raw.push_back(a.data());
        raw.push_back(nullptr);
        execvp(raw[0], raw.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Death by signal gives -1, while 126 (failed setup) and 127 (failed exec) pass through
    // unchanged.
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // timeout exits with 124 when it had to stop the program.
    if (result.exit_code == 124) result.exit_code = -1;
    result.errors = read_file(errors);
    return result;
}

// A failed read is a non-fatal test failure, so the caller continues with whatever image holds.
zivo_test::rgb_image screenshot(const qzk_result& result, const std::string& file) {
    zivo_test::rgb_image image;
    EXPECT_TRUE(zivo_test::read_png((result.dir / file).string(), &image))
        << "no screenshot " << result.dir / file;
    return image;
}

}  // namespace qzk_test
