// Internals shared by the files of the kernel part of the platform layer.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/kernel.h"

namespace zivo {

// A new global block holding a copy of `bytes` bytes of `data` (0 on failure).
HGLOBAL global_alloc_copy(UINT flags, const void* data, DWORD bytes);

// The absolute form of `path` against the working directory, with "." and ".." resolved by
// text (links are not followed). Empty for an empty path.
std::string absolute_path(const std::string& path);

// The first file called `name` in the working directory, the program's directory and PATH, in
// that order, fully qualified; empty when there is none.
std::string search_standard_places(const std::string& name);

// The full file name of the running program (from /proc/self/exe), empty if unknown.
std::string program_file_name();

// The directory part of a path without its trailing '/' ("." when there is none).
std::string directory_of(const std::string& path);

// Copies `text` into `buffer` of `size` bytes, cut to size - 1 characters; returns the length
// copied. Writes nothing when size <= 0.
int copy_cut(const std::string& text, char* buffer, int size);

// Opens `path` as open(2) does, but only a regular file: a directory is refused with EISDIR, a
// FIFO, device or socket with EACCES, without waiting for a FIFO's other end. The descriptor is
// closed on exec and blocks as usual.
int open_regular(const std::string& path, int flags, mode_t mode = 0666);

// The file `name` leads to: symbolic links of its last component followed to the final target,
// which need not exist. Empty, with errno set, when the links loop or cannot be read.
std::string final_target(const std::string& name);

// A new version of a file being written (files_replacement.cpp).
struct Replacement {
    int fd = -1;            // the new file, open for reading and writing
    std::string target;     // the file it replaces (links followed)
    std::string temporary;  // the new file's own name, in the target's directory
};

// Begins a new version of the file `name` leads to: a new, empty file of its own under a unique
// name in the target's directory. False (errno set, nothing made) when the target exists and is
// not a regular file (EISDIR, EACCES) or is read-only (EACCES), or no new file can be made there.
bool begin_replacement(const std::string& name, Replacement& r);

// Puts the new version in place: the replaced file's owner and mode are given to it, it is
// flushed to disk and renamed over the target in one step. False (errno set) when any step
// fails or the target became something that must not be replaced; the new file is then removed
// and the target left as it was. Closes the descriptor either way.
bool commit_replacement(Replacement& r);

// Closes and removes the new version; the target is left as it was.
void abandon_replacement(Replacement& r);

}  // namespace zivo
