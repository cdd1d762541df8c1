// Files: OpenFile, _lopen, _lcreat, _lread, _hread, _lwrite, _hwrite, _llseek, _lclose over a
// table of POSIX file descriptors reached through small handles, and the new versions of files
// written whole (zivo_create_replacement, zivo_commit_replacement). Offsets are 64-bit inside;
// only _llseek's result is limited to the LONG it returns. Only regular files are opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "handle_table.h"
#include "kernel_internal.h"
#include "platform/kernel.h"

namespace zivo {
namespace {

struct OpenedFile {
    int fd = -1;
    // For a new version of a file (zivo_create_replacement): the file it replaces and its own
    // name; closing it without the commit removes it.
    std::string target;
    std::string temporary;
};

// 255 open files; 7 generation bits keep every handle a positive 15-bit number.
using FileTable = HandleTable<OpenedFile, 8, 15>;

struct Files {
    std::mutex lock;
    FileTable table;
};

Files& files() {
    static Files* instance = new Files;
    return *instance;
}

// The descriptor behind a handle, or -1 for a handle that is not open.
int descriptor(HFILE file) {
    if (file <= 0) return -1;
    auto& f = files();
    std::lock_guard guard(f.lock);
    OpenedFile* opened = f.table.find(unsigned(file));
    return opened ? opened->fd : -1;
}

// Puts an open descriptor into the table; closes it and fails when the table is full.
HFILE add_descriptor(int fd) {
    auto& f = files();
    std::lock_guard guard(f.lock);
    unsigned handle = f.table.add(OpenedFile{fd, {}, {}});
    if (!handle) {
        ::close(fd);
        errno = EMFILE;
        return HFILE_ERROR;
    }
    return HFILE(handle);
}

// Takes a file out of the table (only a new version of a file when `replacement_only`): its
// record, or none for a handle that is not open (or no new version).
std::optional<OpenedFile> take_file(HFILE file, bool replacement_only = false) {
    if (file <= 0) return std::nullopt;
    auto& f = files();
    std::lock_guard guard(f.lock);
    OpenedFile* opened = f.table.find(unsigned(file));
    if (!opened || (replacement_only && opened->temporary.empty())) return std::nullopt;
    OpenedFile taken = std::move(*opened);
    f.table.remove(unsigned(file));
    return taken;
}

bool is_directory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The MS-DOS error code OpenFile reports for an errno value.
UINT dos_error(int error, const std::string& path) {
    switch (error) {
        case 0:
            return 0;
        case ENOENT:
            return is_directory(directory_of(path)) ? 2 : 3;  // file / path not found
        case ENOTDIR:
        case ENAMETOOLONG:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
            return 5;
        case EEXIST:
            return 80;
        default:
            return 31;  // general failure
    }
}

// open(2) flags for the access bits of an OF_ style.
int access_flags(UINT style) {
    switch (style & 3) {
        case OF_WRITE:
            return O_WRONLY;
        case OF_READWRITE:
            return O_RDWR;
        default:
            return O_RDONLY;
    }
}

// Opens `path` for the style. Only a regular file: DOS cannot open a directory as a file, and a
// FIFO, device or socket is none of the files on disk that the system reads and writes (a FIFO
// would block the caller until another program opened its other end).
int open_path(const std::string& path, int flags, mode_t mode = 0666) {
    return open_regular(path, flags, mode);
}

// The places OF_SEARCH looks in, in order: the working directory, the program's directory and
// each directory of PATH (an empty entry there is the working directory).
std::vector<std::string> search_directories() {
    std::vector<std::string> dirs{"."};
    std::string program = program_file_name();
    if (!program.empty()) dirs.push_back(directory_of(program));
    if (const char* path = std::getenv("PATH")) {
        std::string all = path;
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            std::string dir = all.substr(start, end - start);
            dirs.push_back(dir.empty() ? "." : dir);
            start = end + 1;
        }
    }
    return dirs;
}

// The file OpenFile works on: with OF_SEARCH and a bare file name, the first existing file of
// that name in the search directories; otherwise the name itself. Always fully qualified.
std::string resolve_name(const std::string& name, UINT style) {
    if ((style & OF_SEARCH) && !(style & OF_CREATE) && name.find('/') == std::string::npos) {
        std::string found = search_standard_places(name);
        if (!found.empty()) return found;
    }
    return absolute_path(name);
}

}  // namespace

std::string search_standard_places(const std::string& name) {
    for (const std::string& dir : search_directories()) {
        std::string candidate = absolute_path(dir + "/" + name);
        if (is_file(candidate)) return candidate;
    }
    return "";
}

namespace {

void fill_info(OFSTRUCT* info, const std::string& path, UINT error) {
    info->cBytes = BYTE(sizeof(OFSTRUCT) > 255 ? 255 : sizeof(OFSTRUCT));
    info->fFixedDisk = 1;
    info->nErrCode = error;
    copy_cut(path, info->szPathName, OFS_MAXPATHNAME);
}

}  // namespace
}  // namespace zivo

using zivo::descriptor;

// Opens, creates, tests or deletes a file and fills `info` (szPathName: the fully qualified
// name; nErrCode: the MS-DOS error code on failure). OF_EXIST opens and closes again and
// returns a positive number; OF_DELETE returns 1. A bare name with OF_SEARCH is looked for in
// the working directory, the program's directory and PATH. Sharing modes are accepted and
// ignored; OF_PROMPT and OF_CANCEL do nothing (no dialog).
extern "C" HFILE OpenFile(LPCSTR name, OFSTRUCT* info, UINT style) {
    OFSTRUCT scratch;
    if (!info) info = &scratch;
    std::string given;
    if (style & OF_REOPEN) {
        info->szPathName[OFS_MAXPATHNAME - 1] = '\0';
        given = info->szPathName;
    } else if (name) {
        given = name;
    }
    if (given.empty()) {
        zivo::fill_info(info, "", 2);
        return HFILE_ERROR;
    }
    std::string path = zivo::resolve_name(given, style);
    if (style & OF_PARSE) {
        zivo::fill_info(info, path, 0);
        return 0;
    }
    if (style & OF_DELETE) {
        if (::unlink(path.c_str()) != 0) {
            zivo::fill_info(info, path, zivo::dos_error(errno, path));
            return HFILE_ERROR;
        }
        zivo::fill_info(info, path, 0);
        return 1;
    }
    int flags = zivo::access_flags(style);
    if (style & OF_CREATE) {
        flags = (flags == O_RDONLY ? O_RDWR : flags) | O_CREAT | O_TRUNC;
    }
    int fd = zivo::open_path(path, flags);
    if (fd < 0) {
        zivo::fill_info(info, path, zivo::dos_error(errno, path));
        return HFILE_ERROR;
    }
    HFILE file = zivo::add_descriptor(fd);
    zivo::fill_info(info, path, file == HFILE_ERROR ? 4 : 0);
    if (file != HFILE_ERROR && (style & OF_EXIST)) _lclose(file);
    return file;
}

// Opens an existing file for OF_READ, OF_WRITE or OF_READWRITE; sharing bits are ignored.
extern "C" HFILE _lopen(LPCSTR name, int mode) {
    if (!name || !*name) return HFILE_ERROR;
    int fd = zivo::open_path(name, zivo::access_flags(UINT(mode)));
    return fd < 0 ? HFILE_ERROR : zivo::add_descriptor(fd);
}

// Creates or truncates a file open for reading and writing; attribute 1 (read-only) makes it
// read-only for later opens. The hidden and system attributes have no POSIX meaning.
extern "C" HFILE _lcreat(LPCSTR name, int attribute) {
    if (!name || !*name) return HFILE_ERROR;
    mode_t mode = (attribute & 1) ? 0444 : 0666;
    int fd = zivo::open_path(name, O_RDWR | O_CREAT | O_TRUNC, mode);
    return fd < 0 ? HFILE_ERROR : zivo::add_descriptor(fd);
}

// Reads up to `bytes` bytes (fewer only at the end of the file); -1 on error or a bad handle.
extern "C" long _hread(HFILE file, void* buffer, long bytes) {
    int fd = descriptor(file);
    if (fd < 0 || bytes < 0 || (bytes > 0 && !buffer)) return HFILE_ERROR;
    long total = 0;
    while (total < bytes) {
        ssize_t got = ::read(fd, static_cast<char*>(buffer) + total, size_t(bytes - total));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return HFILE_ERROR;
        if (got == 0) break;
        total += long(got);
    }
    return total;
}

extern "C" UINT _lread(HFILE file, void* buffer, UINT bytes) {
    return UINT(_hread(file, buffer, long(bytes)));
}

// Writes all `bytes` bytes; -1 on error or a bad handle. A write of 0 bytes writes nothing
// (DOS would cut the file at the current position; nothing here relies on that).
extern "C" long _hwrite(HFILE file, const void* buffer, long bytes) {
    int fd = descriptor(file);
    if (fd < 0 || bytes < 0 || (bytes > 0 && !buffer)) return HFILE_ERROR;
    long total = 0;
    while (total < bytes) {
        ssize_t put = ::write(fd, static_cast<const char*>(buffer) + total, size_t(bytes - total));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return HFILE_ERROR;
        total += long(put);
    }
    return total;
}

extern "C" UINT _lwrite(HFILE file, const void* buffer, UINT bytes) {
    return UINT(_hwrite(file, buffer, long(bytes)));
}

// Moves the file position; returns the new position, or -1 for a bad handle or origin, a
// position before the start, or one the 32-bit result cannot hold (the position is then kept).
extern "C" LONG _llseek(HFILE file, LONG offset, int origin) {
    int fd = descriptor(file);
    if (fd < 0) return HFILE_ERROR;
    off_t base;
    switch (origin) {
        case 0:
            base = 0;
            break;
        case 1:
            base = ::lseek(fd, 0, SEEK_CUR);
            break;
        case 2: {
            struct stat st;
            base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
            break;
        }
        default:
            return HFILE_ERROR;
    }
    if (base < 0) return HFILE_ERROR;
    long long target = (long long)base + offset;
    if (target < 0 || target > 0x7FFFFFFFLL) return HFILE_ERROR;
    if (::lseek(fd, off_t(target), SEEK_SET) < 0) return HFILE_ERROR;
    return LONG(target);
}

// Closes a file; 0 on success, HFILE_ERROR for a handle that is not open. A new version of a
// file that was not committed is removed, and the file it was to replace stays as it was.
extern "C" HFILE _lclose(HFILE file) {
    std::optional<zivo::OpenedFile> opened = zivo::take_file(file);
    if (!opened) return HFILE_ERROR;
    if (!opened->temporary.empty()) {
        zivo::Replacement r{opened->fd, opened->target, opened->temporary};
        zivo::abandon_replacement(r);
        return 0;
    }
    return ::close(opened->fd) == 0 ? 0 : HFILE_ERROR;
}

// Begins a new version of the file `name` (a symbolic link followed to its final target): a new,
// empty file under a unique name in the target's directory, open for reading and writing.
// HFILE_ERROR, nothing made, when the target exists and is not a regular file or is read-only,
// or its directory cannot take a new file.
extern "C" HFILE zivo_create_replacement(LPCSTR name) {
    zivo::Replacement r;
    if (!name || !zivo::begin_replacement(name, r)) return HFILE_ERROR;
    auto& f = zivo::files();
    std::lock_guard guard(f.lock);
    unsigned handle = f.table.add(zivo::OpenedFile{r.fd, r.target, r.temporary});
    if (!handle) {
        zivo::abandon_replacement(r);
        errno = EMFILE;
        return HFILE_ERROR;
    }
    return HFILE(handle);
}

// Puts a new version made by zivo_create_replacement in place of its target (owner and mode
// kept, flushed, renamed over it in one step) and closes the handle; FALSE, the new file removed
// and the target untouched, when that fails. FALSE for a handle that is no new version (an
// open file stays open).
extern "C" BOOL zivo_commit_replacement(HFILE file) {
    std::optional<zivo::OpenedFile> opened = zivo::take_file(file, true);
    if (!opened) {
        errno = EBADF;
        return FALSE;
    }
    zivo::Replacement r{opened->fd, opened->target, opened->temporary};
    return zivo::commit_replacement(r) ? TRUE : FALSE;
}

extern "C" unsigned zivo_open_file_count(void) {
    auto& f = zivo::files();
    std::lock_guard guard(f.lock);
    return f.table.live_count();
}
