// File-system objects that are not regular files, for the tests that show they are refused: a
// FIFO, a socket, device nodes (only for a test running as root), and a time bound for a call
// that would wait on one of them forever.
#pragma once

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>

// A FIFO at `path`; false when it cannot be made.
inline bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// A bound UNIX socket at `path` (the descriptor is left open for the process's lifetime, so the
// socket stays bound); false when it cannot be made.
inline bool make_socket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// True when the test may make device nodes (it runs as root).
inline bool may_make_devices() {
    return ::geteuid() == 0;
}

// A character device node at `path` with the numbers of /dev/null (1, 3) or /dev/zero (1, 5);
// false when it cannot be made (not root).
inline bool make_character_device(const std::string& path, unsigned minor) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0;
}

inline bool is_character_device(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

inline bool is_fifo(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// Ends the test process (SIGALRM) when the scope lasts longer than `seconds`: a call that waits
// forever on a FIFO fails the test instead of hanging the suite.
class TimeBound {
  public:
    explicit TimeBound(unsigned seconds) { ::alarm(seconds); }
    ~TimeBound() { ::alarm(0); }
    TimeBound(const TimeBound&) = delete;
    TimeBound& operator=(const TimeBound&) = delete;
};
