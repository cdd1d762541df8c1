// Support of the safety tests: a temporary directory, file bytes, the names a directory holds,
// test pictures from the fixture toolkit, and expansions through the public entries with
// buffers of the caller's own, as a program of the library's users makes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixtures.h"
#include "zivojpeg.h"

namespace safety {

using fixtures::Bytes;

// A directory of the test's own, removed with what it holds.
class scratch_dir {
  public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `bytes` to the file `name` and returns its path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    // The names the directory holds, sorted.
    std::vector<std::string> names() const { return names_of(path_); }
    static std::vector<std::string> names_of(const std::string& directory);

  private:
    std::string path_;
};

Bytes read_bytes(const std::string& path);

// A JPEG stream of a photo-like picture (3 or 1 components) of the given size, 2x1 sampled.
Bytes photo_jpeg(int width, int height, int components = 3, uint32_t seed = 1);

// The stream cut in the middle of its entropy-coded data: an expansion of it begins its output
// and then fails (the source ends early).
Bytes cut_in_data(const Bytes& jpeg);

// Expands the JPEG file `source` into the file `destination` with jpeg_dll_expand, buffers of
// the sizes the query gives, and returns the status.
int16_t expand_file(const std::string& source, const std::string& destination);

// Expands the JPEG file `source` into a memory DIB (header, colour table, rows) and returns it;
// empty when the query or the expansion fails.
Bytes expand_to_dib(const std::string& source);

// The bytes of a file the library writes now for `source`, expanded into a new file named
// `name` in a directory of its own: the oracle of an expansion that replaces a file.
Bytes expansion_of(const std::string& source, const std::string& name);

}  // namespace safety
