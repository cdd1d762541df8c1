// What the extended decoding tests share: the library's setting for the time of a test, files
// made by other encoders (cjpeg, ImageMagick, Pillow), and expansions into every destination
// whose bytes the tests compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../expand/expand_fixtures.h"
#include "fixtures.h"
#include "zivojpeg.h"

namespace extended_test {

// The library's extended decoding set to `setting` while the object lives.
class decoding_setting {
  public:
    explicit decoding_setting(int16_t setting) : previous_(jdll_SetExtendedDecoding(setting)) {}
    ~decoding_setting() { jdll_SetExtendedDecoding(previous_); }
    decoding_setting(const decoding_setting&) = delete;
    decoding_setting& operator=(const decoding_setting&) = delete;

  private:
    int16_t previous_;
};

// A private temporary directory, removed with the object.
struct scratch {
    std::string dir = fixtures::make_temp_dir("extended");
    ~scratch() { fixtures::remove_temp_dir(dir); }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string write(const std::string& name, const fixtures::Bytes& bytes) const;
};

// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);

// A picture as PPM (colour) or PGM (grey) in `dir`, and a JPEG file of it made by `command`, in
// which {in} and {out} stand for the picture's and the JPEG file's names (for example
// "cjpeg -progressive -outfile {out} {in}"). Returns the JPEG file's name, empty on failure.
std::string encode_with(const scratch& dir, const fixtures::Image& picture,
                        const std::string& command, const std::string& name);

// The outcome of one expansion: its status, the library's message, and the bytes it produced
// (the DIB's, the file's, or every strip handed to the write function, in order).
struct output {
    int16_t status = -1;
    std::string message;
    std::vector<uint8_t> bytes;
};

// Expands `jpeg` into a memory DIB.
output expand_to_dib(const std::string& jpeg);
// Expands `jpeg` into the file `destination` (its extension chooses the format).
output expand_to_file(const std::string& jpeg, const std::string& destination);
// Expands `jpeg` through a write function in `pixel_format`; the rows are kept in the output's
// bytes unless `keep_rows` is false.
output expand_to_function(const std::string& jpeg, uint16_t pixel_format, bool keep_rows = true);

// djpeg -nosmooth's pixels of `jpeg`, and the PSNR of the library's DIB of it against them
// (-1 when the expansion fails).
double psnr_against_djpeg(const std::string& jpeg);

}  // namespace extended_test
