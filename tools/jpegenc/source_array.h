// Turns fixture bytes into C++ source, so built-in pictures can be compiled into a module.
#pragma once

#include <string>

#include "encoder.h"

namespace fixtures {

// A translation unit defining `extern const unsigned char NAME[]` and
// `extern const unsigned long NAME_size` (in `name_space` when not empty), 16 bytes a line.
std::string cpp_array_source(const Bytes& bytes, const std::string& name,
                             const std::string& name_space = {});

}  // namespace fixtures
