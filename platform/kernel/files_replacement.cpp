// Files written whole: a new version of a file is made under a unique name in the directory of
// the file it replaces and renamed over it only when complete, so that a failure, a crash or a
// kill at any moment leaves either the old file or the new one, never a part of either. Also the
// opening of files with the refusal of everything that is not a regular file (FIFOs, devices,
// sockets, directories), which would block a reader or be replaced by a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string>

#include "kernel_internal.h"

namespace zivo {

namespace {

// Links followed before a chain counts as a loop (as the system's own limit for path names).
constexpr int kLargestLinkChain = 40;
// Names tried for a new version before the directory counts as unable to take one.
constexpr int kNameAttempts = 100;

// The text of the symbolic link `path`, or empty with errno set.
std::string link_text(const std::string& path) {
    std::string text(PATH_MAX, '\0');
    ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) return "";
    if (size_t(n) >= text.size()) {
        errno = ENAMETOOLONG;
        return "";
    }
    text.resize(size_t(n));
    return text;
}

// A name in `directory` that no file of this process has used: the process number and a count
// keep two processes, and two threads, apart.
std::string new_version_name(const std::string& directory) {
    static std::atomic<unsigned> count{0};
    return directory + (directory.back() == '/' ? "" : "/") + ".zivo-new-" +
           std::to_string(::getpid()) + "-" + std::to_string(++count);
}

// The owner of the replaced file for the new one. A file of another user is not replaced by one
// of ours: false when its owner cannot be given back. A group this process may not give stays
// the new file's.
bool keep_owner(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    if (now.st_uid != old.st_uid) {
        errno = EPERM;
        return false;
    }
    return true;
}

// Makes a rename in `directory` durable.
void sync_directory(const std::string& directory) {
    int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

// Refuses an existing file that a new version must not replace: anything but a regular file,
// and a read-only file (no write permission bit at all, which holds for every user, or not
// writable by this process).
bool replaceable(const std::string& target) {
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

}  // namespace

int open_regular(const std::string& path, int flags, mode_t mode) {
    struct stat st;
    // Checked before the open, which would wait for a FIFO's other end, and again on what was
    // opened (without waiting), in case the name changed between the two.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::string final_target(const std::string& name) {
    std::string path = name;
    for (int hops = 0; hops <= kLargestLinkChain; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string text = link_text(path);
        if (text.empty()) return "";
        path = text[0] == '/' ? text : directory_of(path) + "/" + text;
    }
    errno = ELOOP;
    return "";
}

bool begin_replacement(const std::string& name, Replacement& r) {
    r = Replacement{};
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string target = final_target(name);
    if (target.empty() || !replaceable(target)) return false;
    std::string directory = directory_of(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temporary = new_version_name(directory);
        // A new file of our own (never an existing one, never through a link), with the mode a
        // newly created file gets; the replaced file's mode is given at the commit.
        int fd =
            ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno == EINTR) continue;
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        r.fd = fd;
        r.target = target;
        r.temporary = temporary;
        return true;
    }
    errno = EEXIST;
    return false;
}

bool commit_replacement(Replacement& r) {
    if (r.fd < 0) {
        errno = EBADF;
        return false;
    }
    struct stat old;
    bool existed = ::stat(r.target.c_str(), &old) == 0;
    // The target is checked again: it may have become something else since the new file began.
    bool ok = replaceable(r.target);
    if (ok && existed) ok = keep_owner(r.fd, old) && ::fchmod(r.fd, old.st_mode & 0777) == 0;
    ok = ok && ::fsync(r.fd) == 0;
    int error = errno;
    if (::close(r.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    r.fd = -1;
    if (ok && ::rename(r.temporary.c_str(), r.target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(r.temporary.c_str());
        errno = error;
        return false;
    }
    sync_directory(directory_of(r.target));
    return true;
}

void abandon_replacement(Replacement& r) {
    if (r.fd >= 0) ::close(r.fd);
    r.fd = -1;
    if (!r.temporary.empty()) ::unlink(r.temporary.c_str());
    r.temporary.clear();
}

}  // namespace zivo
