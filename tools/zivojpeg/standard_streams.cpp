/*
 * Moves whole streams between the standard descriptors and named files, one piece at a time
 * through a heap buffer. A `stream_files` object supplies the directory, so it has to outlive both
 * copies: its destructor deletes the files they use. Both copy loops and `write_all` consult
 * `interrupted()` after a failed call, which is how a stop ends a blocked read or write instead of
 * being retried.
 */
#include "standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "interruption.h"

namespace {

constexpr size_t copy_piece_size = 256 * 1024;

// A descriptor closed when it goes.
struct descriptor {
    int fd;
    ~descriptor() {
        // A failed open leaves -1 here, and there is then nothing to close.
        if (fd >= 0) close(fd);
    }
};

// Writes all of `bytes`; false with errno set (EINTR when a stop arrived).
bool write_all(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t put = write(fd, bytes, count);
        if (put < 0) {
            if (errno == EINTR && !interrupted()) continue;
            return false;
        }
        // A write may take less than asked: if a pipe accepts 65536 of 262144 bytes, the loop goes
        // round again for the other 196608.
        bytes += put;
        count -= size_t(put);
    }
    return true;
}

// The text of a failure: a stop names its signal.
std::string reason(int error) {
    if (interrupted()) return std::string("stopped by ") + interrupting_signal();
    return std::strerror(error);
}

// SIGPIPE ignored for the time of a copy, so that a closed pipe is a write error (EPIPE).
class sigpipe_ignored {
  public:
    sigpipe_ignored() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        // The disposition belongs to the whole process, so the old one is kept for the destructor
        // to put back.
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~sigpipe_ignored() { sigaction(SIGPIPE, &previous_, nullptr); }

  private:
    struct sigaction previous_ = {};
};

}  // namespace

stream_files::stream_files() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string pattern = std::string(tmp && tmp[0] ? tmp : "/tmp") + "/zivojpeg-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    // `mkdtemp` overwrites the six X's in place, so it needs a writable, terminated buffer.
    name.push_back('\0');
    std::error_code ignored;
    if (mkdtemp(name.data()))
        // Absolute: the tool may change its working directory for long names (library_names).
        directory_ = std::filesystem::absolute(name.data(), ignored).string();
    else
        error_ =
            std::string("cannot make a directory like ") + pattern + ": " + std::strerror(errno);
}

stream_files::~stream_files() {
    if (directory_.empty()) return;
    // The overload with an error code reports failure without throwing, which a destructor must
    // not do.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

bool take_standard_input(const std::string& path, std::string& error) {
    // O_EXCL refuses a name that already exists, so each call needs a fresh path; mode 0600 keeps
    // the input private to the user.
    descriptor out{open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> piece(copy_piece_size);
    for (;;) {
        ssize_t got = read(STDIN_FILENO, piece.data(), piece.size());
        // Zero is the end of input; an empty input therefore succeeds and leaves an empty file.
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR && !interrupted()) continue;
            error = "the standard input could not be read: " + reason(errno);
            return false;
        }
        if (!write_all(out.fd, piece.data(), size_t(got))) {
            error = "the standard input could not be kept in " + path + ": " + reason(errno);
            return false;
        }
    }
}

bool copy_to_standard_output(const std::string& path, std::string& error) {
    descriptor in{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // Lives until the function returns, so every exit below restores SIGPIPE.
    sigpipe_ignored while_copying;
    std::vector<char> piece(copy_piece_size);
    for (;;) {
        ssize_t got = read(in.fd, piece.data(), piece.size());
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR && !interrupted()) continue;
            error = path + ": " + reason(errno);
            return false;
        }
        if (!write_all(STDOUT_FILENO, piece.data(), size_t(got))) {
            error = "the standard output could not be written: " + reason(errno);
            return false;
        }
    }
}
