// Runs build/bin/qzk headless with an automation script, as a person would start it, and keeps
// what it leaves (screenshots, the settings file, written images) under build/artifacts/viewer/
// for looking at.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "png_file.h"

namespace qzk_test {

namespace fs = std::filesystem;

struct qzk_options {
    std::string script;                  // the automation script's text ("" for none)
    std::vector<std::string> arguments;  // the command line, one argument each
    std::string screen = "1024x768x24";  // ZIVO_SCREEN
    std::vector<std::pair<std::string, std::string>> environment;  // further settings
    fs::path start_directory;  // the working directory at start (default: the scenario's folder)
    fs::path program;          // the program file to run (default: build/bin/qzk)
};

struct qzk_result {
    int exit_code = -1;  // -1 when it did not exit by itself (killed after the time limit)
    std::string errors;  // what it wrote on standard error
    fs::path dir;        // the scenario's folder
};

// The scenario's folder, build/artifacts/viewer/NAME, emptied and made anew.
fs::path scenario_dir(const std::string& name);
// Runs qzk for the scenario NAME (its folder must have been made with scenario_dir).
qzk_result run_qzk(const std::string& name, const qzk_options& options);
// A screenshot the scenario wrote; fails the test when it cannot be read.
zivo_test::rgb_image screenshot(const qzk_result& result, const std::string& file);
// Reads a whole file.
std::string read_file(const fs::path& path);
// Writes a whole file.
void write_file(const fs::path& path, const std::string& bytes);
void write_file(const fs::path& path, const std::vector<unsigned char>& bytes);

}  // namespace qzk_test
