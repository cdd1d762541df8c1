// `-` as the source or destination of the expand command. The library reads its source and
// writes its destination by name (its source-function entry serves expansions only, and the
// query that gives the image's size and buffers takes a named file), and BMP rows go to the file
// bottom-up by seeking. So the standard input is first taken whole into a file of the tool's,
// and an output for the standard output is written whole into such a file and then copied out:
// the bytes are those of the file form, and nothing reaches the standard output from an
// expansion that failed.
#pragma once

#include <string>

// A private directory (mkdtemp in $TMPDIR, else /tmp) for the files of the standard streams,
// removed with everything in it when this goes.
class stream_files {
  public:
    stream_files();
    ~stream_files();
    stream_files(const stream_files&) = delete;
    stream_files& operator=(const stream_files&) = delete;

    // False when the directory could not be made; error() says why.
    bool ready() const { return !directory_.empty(); }
    const std::string& error() const { return error_; }

    // The file the standard input is taken into. Its extension names no image format, so the
    // library tells the kind of stream from its first bytes.
    std::string input() const { return directory_ + "/standard-input.dat"; }
    // The file an output of `type` (bmp, tif, tga, png) for the standard output is written to.
    std::string output(const std::string& type) const {
        return directory_ + "/standard-output." + type;
    }

  private:
    std::string directory_, error_;
};

// Reads the standard input to its end into the new file `path`; false with the reason in
// `error` (a read or write error, or a stop by Ctrl-C, SIGTERM or SIGHUP).
bool take_standard_input(const std::string& path, std::string& error);

// Copies the file `path` to the standard output; false with the reason in `error`: a closed
// pipe (EPIPE: SIGPIPE is ignored for the copy's time), any other write error, or a stop.
bool copy_to_standard_output(const std::string& path, std::string& error);
