// Directories and path names: _getcwd, _chdir, _getdrive, _chdrive, _splitpath, _makepath, and
// the path helpers the other kernel files share. POSIX rules: '/' separates, there are no
// drives, and names keep their letter case.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "platform/kernel.h"

namespace zivo {

int copy_cut(const std::string& text, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    size_t n = text.size() < size_t(size - 1) ? text.size() : size_t(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

std::string absolute_path(const std::string& path) {
    if (path.empty()) return "";
    std::string full = path;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return path;
        full = std::string(cwd) + "/" + path;
    }
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result.empty() ? "/" : result;
}

std::string program_file_name() {
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return std::string(buffer, size_t(n));
}

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace zivo

// The working directory into `buffer`; with a null buffer a malloc'ed one of at least `size`
// bytes (the caller frees it). NULL when it does not fit.
extern "C" char* _getcwd(char* buffer, int size) {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return nullptr;
    size_t need = std::strlen(cwd) + 1;
    if (!buffer) {
        size_t bytes = size > 0 && size_t(size) > need ? size_t(size) : need;
        buffer = static_cast<char*>(std::malloc(bytes));
        if (!buffer) return nullptr;
    } else if (size <= 0 || size_t(size) < need) {
        errno = ERANGE;
        return nullptr;
    }
    std::memcpy(buffer, cwd, need);
    return buffer;
}

// Makes `path` the working directory; 0 on success, -1 otherwise.
extern "C" int _chdir(const char* path) {
    if (!path || !*path) return -1;
    return ::chdir(path) == 0 ? 0 : -1;
}

// No drives on POSIX: the current drive is 0 and changing it does nothing.
extern "C" int _getdrive(void) {
    return 0;
}
extern "C" int _chdrive(int) {
    return 0;
}

// Splits a path into drive (always empty), directory (up to and including the last '/'), name
// and extension (from the last '.' of the final component, which is kept). A leading '.' of the
// final component belongs to the name, as POSIX treats dot files, and "." and ".." are names.
// Any output may be null; each is cut to its _MAX_ size.
extern "C" void _splitpath(const char* path, char* drive, char* dir, char* name, char* ext) {
    std::string text = path ? path : "";
    size_t slash = text.rfind('/');
    size_t base_start = slash == std::string::npos ? 0 : slash + 1;
    std::string base = text.substr(base_start);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || base == "..") dot = base.size();
    zivo::copy_cut("", drive, _MAX_DRIVE);
    zivo::copy_cut(text.substr(0, base_start), dir, _MAX_DIR);
    zivo::copy_cut(base.substr(0, dot), name, _MAX_FNAME);
    zivo::copy_cut(base.substr(dot), ext, _MAX_EXT);
}

// Joins directory, name and extension into `path` (at most _MAX_PATH bytes), adding a '/' after
// a directory that lacks one and a '.' before an extension that lacks one. The drive is ignored:
// there are none.
extern "C" void _makepath(char* path, const char*, const char* dir, const char* name,
                          const char* ext) {
    std::string result;
    if (dir && *dir) {
        result = dir;
        if (result.back() != '/') result += '/';
    }
    if (name) result += name;
    if (ext && *ext) {
        if (*ext != '.') result += '.';
        result += ext;
    }
    zivo::copy_cut(result, path, _MAX_PATH);
}
