// Internals shared by the files of the kernel part of the platform layer.
#pragma once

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

}  // namespace zivo
