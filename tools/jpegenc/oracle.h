// Second opinions for tests: libjpeg-turbo's djpeg and cjpeg, run on temporary files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "encoder.h"

namespace fixtures {

struct DjpegResult {
    int exit_code = -1;          // djpeg's exit status: 0 clean, 2 with warnings, 1 failed
    std::string messages;        // what djpeg wrote to its error output
    std::optional<Image> image;  // the decoded picture (PGM for grey, PPM for colour)
    bool clean() const { return exit_code == 0 && image.has_value() && messages.empty(); }
};

// Decodes `stream` with djpeg (`-nosmooth` when asked, which pixel comparisons want: it
// replicates subsampled chroma instead of interpolating it). `extra` goes on djpeg's command line.
DjpegResult djpeg(const Bytes& stream, bool nosmooth = true,
                  const std::vector<std::string>& extra = {});

// Runs cjpeg with `args` (for example {"-progressive"}, {"-sample", "1x2"}, {"-restart", "2B"})
// on `image` (PGM for grey, PPM for colour) and returns its stream; nothing when cjpeg fails.
std::optional<Bytes> cjpeg(const Image& image, const std::vector<std::string>& args = {});

// cjpeg with a scan script (cjpeg's `-scans` file text, e.g. "0: 0 0 0 0;\n1 2: 0 0 0 0;\n")
// for multi-scan and progressive streams of a chosen composition.
std::optional<Bytes> cjpeg_scans(const Image& image, const std::string& script,
                                 const std::vector<std::string>& args = {});

// A fresh private temporary directory (under $TMPDIR or /tmp); empty on failure.
std::string make_temp_dir(const std::string& tag = "fixtures");
// Removes a directory made by make_temp_dir and what it holds.
void remove_temp_dir(const std::string& path);

}  // namespace fixtures
