// A temporary start directory for one test, made the working directory while the test runs, and
// file helpers for the settings tests.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "temp_dir.h"

namespace qzk_test {

class StartDirectory {
  public:
    StartDirectory() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    // The working directory comes back before the directory is removed.
    ~StartDirectory() { std::filesystem::current_path(previous_); }
    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    // Creates a directory below the start directory and returns its absolute path.
    std::string make_dir(const std::string& name) const {
        std::filesystem::create_directories(file(name));
        return file(name);
    }

  private:
    std::filesystem::path previous_;
    zivo_test::TempDir dir_{"qzk-settings"};
};

inline void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace qzk_test
