// Paths of the modules built for the module and resource tests.
#pragma once

#include <string>

inline std::string test_module(const char* file) {
    return std::string(ZIVO_TEST_MODULE_DIR) + "/" + file;
}
