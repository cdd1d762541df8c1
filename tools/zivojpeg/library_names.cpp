#include "library_names.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The library's limit on a file name (80-byte buffers).
constexpr size_t longest_library_name = 79;

std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_directory(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

library_names::library_names(const std::vector<std::string>& paths)
    : paths_(paths), names_(paths), shown_(paths) {
    size_t first_long = paths.size();
    for (size_t i = 0; i < paths.size() && first_long == paths.size(); ++i)
        if (paths[i].size() > longest_library_name) first_long = i;
    if (first_long == paths.size()) return;  // every name goes over as it is

    // Each file's directory is opened from where the user stands, before the tool moves.
    std::vector<int> opened(paths.size(), -1);
    for (size_t i = 0; i < paths.size(); ++i)
        opened[i] = open(directory_of(paths[i]).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    int target = opened[first_long];
    previous_directory_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (target < 0 || previous_directory_ < 0 || fchdir(target) != 0) {
        // The directory cannot be entered: the names go over as they are and the library
        // refuses what it cannot take.
        for (int fd : opened)
            if (fd >= 0) close(fd);
        if (previous_directory_ >= 0) close(previous_directory_);
        previous_directory_ = -1;
        return;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        if (opened[i] >= 0 && same_directory(opened[i], target)) {
            names_[i] = base_of(paths[i]);
        } else if (opened[i] >= 0 &&
                   (paths[i][0] != '/' || paths[i].size() > longest_library_name)) {
            names_[i] = "/proc/self/fd/" + std::to_string(opened[i]) + "/" + base_of(paths[i]);
            directories_.push_back(opened[i]);
            opened[i] = -1;
        }
        // A short absolute name stays as it is.
    }
    for (int fd : opened)
        if (fd >= 0) close(fd);
}

library_names::~library_names() {
    if (previous_directory_ >= 0) {
        // A directory the tool could enter it can go back to; should it fail, nothing is left
        // to do about it.
        [[maybe_unused]] int back = fchdir(previous_directory_);
        close(previous_directory_);
    }
    for (int fd : directories_) close(fd);
}

std::string library_names::in_user_terms(const std::string& message) const {
    std::string out = message;
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == shown_[i]) continue;
        // The library puts a name at the end of a line, after a blank or a colon.
        std::string name = names_[i] + "\n";
        for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at)) {
            bool starts = at == 0 || out[at - 1] == ' ' || out[at - 1] == ':';
            if (!starts) {
                at += name.size();
                continue;
            }
            out.replace(at, names_[i].size(), shown_[i]);
            at += shown_[i].size() + 1;
        }
    }
    return out;
}
