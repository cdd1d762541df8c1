// Names the JPEG library can hold: long paths passed relative to a working directory that holds
// them all, the previous working directory put back afterwards.
#include "library_names.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/kernel.h"
#include "show_message.h"

namespace qzk {
namespace {

constexpr char kSeparator = '/';

bool is_absolute(const char* path) {
    return path[0] == kSeparator;
}

// `path` as an absolute text: a relative path is joined to the working directory `cwd`.
std::string absolute_text(const char* path, const std::string& cwd) {
    if (is_absolute(path)) return path;
    std::string joined = cwd;
    if (joined.empty() || joined.back() != kSeparator) joined += kSeparator;
    return joined + path;
}

// The length of the directory part of `path`, its last separator included.
size_t directory_length(const std::string& path) {
    const size_t slash = path.rfind(kSeparator);
    return slash == std::string::npos ? 0 : slash + 1;
}

// The length of the deepest directory (its separator included) that is both the first
// `length` characters of `a` or above them, and above `b`'s last component. Splitting a path at
// a separator and walking the two halves in turn is the walk the whole path takes, so the split
// holds for "." and "..", and for links, as they stand.
size_t common_directory(const std::string& a, size_t length, const std::string& b) {
    const size_t limit = std::min(length, directory_length(b));
    size_t common = 0;
    for (size_t n = 0; n < limit && a[n] == b[n]; ++n)
        if (a[n] == kSeparator) common = n + 1;
    return common;
}

void copy_name(char* to, const char* from) {
    std::strncpy(to, from, kLibraryNameLength);
    to[kLibraryNameLength] = '\0';
}

}  // namespace

library_names::library_names(const char* first, const char* second) {
    const char* paths[kPaths] = {first, second};
    const int count = second ? 2 : 1;
    if (!first) return;
    bool too_long = false;
    for (int i = 0; i < count; ++i)
        if (std::strlen(paths[i]) > size_t(kLibraryNameLength)) too_long = true;
    if (!too_long) {
        for (int i = 0; i < count; ++i) copy_name(names_[i], paths[i]);
        ready_ = true;
        return;
    }

    // Long paths, and relative ones (which the new working directory would change), go
    // relative to the deepest directory above them all; short absolute paths stay as they are.
    saved_directory_ = _getcwd(nullptr, 0);
    if (!saved_directory_) {
        refuse(first);
        return;
    }
    const std::string cwd = saved_directory_;
    std::string full[kPaths];
    bool relative[kPaths] = {};
    int anchor = -1;
    size_t common = 0;
    for (int i = 0; i < count; ++i) {
        relative[i] = std::strlen(paths[i]) > size_t(kLibraryNameLength) || !is_absolute(paths[i]);
        if (!relative[i]) continue;
        full[i] = absolute_text(paths[i], cwd);
        if (anchor < 0) {
            anchor = i;
            common = directory_length(full[i]);
        } else {
            common = common_directory(full[anchor], common, full[i]);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!relative[i]) {
            copy_name(names_[i], paths[i]);
            continue;
        }
        const std::string below = full[i].substr(common);
        if (below.empty() || below.size() > size_t(kLibraryNameLength)) {
            refuse(paths[i]);
            return;
        }
        copy_name(names_[i], below.c_str());
    }
    const std::string directory = full[anchor].substr(0, common);
    if (_chdir(directory.c_str()) != 0) {
        // Without its directory the relative names would name other files: refuse them.
        missing_directory_ = true;
        refuse(paths[anchor]);
        return;
    }
    changed_directory_ = true;
    ready_ = true;
}

void library_names::refuse(const char* path) {
    refused_ = path;
    std::memset(names_, 0, sizeof names_);
}

library_names::~library_names() {
    if (changed_directory_) _chdir(saved_directory_);
    std::free(saved_directory_);
}

void report_unusable_name(HWND owner, const library_names& names) {
    const char* path = names.refused() ? names.refused() : "";
    if (names.missing_directory())
        show_message(owner, "Folder not found: \"%s\"", path);
    else
        show_message(owner, "Path too long for the JPEG library: \"%s\"", path);
}

}  // namespace qzk
