// A temporary directory for one test, removed with everything in it when the object goes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zivo_test {

class TempDir {
  public:
    // Made under the system's temporary directory as TAG-XXXXXX, so that a directory left by a
    // crashed test says which tests made it. Aborts when no directory can be made.
    explicit TempDir(const std::string& tag = "zivo-test") {
        std::string pattern = std::filesystem::temp_directory_path() / (tag + "-XXXXXX");
        if (!mkdtemp(pattern.data())) abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The name of a file in the directory.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

}  // namespace zivo_test
