// Expansions to a file write a new file and put it in place only when it is complete.
#include "expansion_output.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qzk {
namespace {

namespace fs = std::filesystem;

// The start of every temporary name: the program's name, then the process and a count.
constexpr char kTemporaryPrefix[] = "qzk";

bool name_is_free(const fs::path& path) {
    std::error_code error;
    return fs::symlink_status(path, error).type() == fs::file_type::not_found;
}

}  // namespace

expansion_output::expansion_output(const char* destination) {
    fs::path target = destination ? destination : "";
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(target, error))) {
        const fs::path resolved = fs::canonical(target, error);
        if (!error) target = resolved;
    }
    target_ = target.string();
    // The library takes the output format from the extension, so the new file keeps it.
    const fs::path directory = target.parent_path();
    const std::string extension = target.extension().string();
    static unsigned counter = 0;
    fs::path candidate;
    do {
        const std::string name = kTemporaryPrefix + std::to_string(getpid()) + "-" +
                                 std::to_string(++counter) + extension;
        candidate = directory.empty() ? fs::path(name) : directory / name;
    } while (!name_is_free(candidate));
    temporary_ = candidate.string();
}

expansion_output::~expansion_output() {
    if (committed_) return;
    std::error_code error;
    fs::remove(temporary_, error);
}

bool expansion_output::commit() {
    std::error_code error;
    const fs::file_status existing = fs::status(target_, error);
    if (fs::exists(existing)) fs::permissions(temporary_, existing.permissions(), error);
    fs::rename(temporary_, target_, error);
    if (error) return false;
    committed_ = true;
    return true;
}

}  // namespace qzk
