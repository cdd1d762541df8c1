// The commands of the zivojpeg tool. Each command lives in a file of its own and is listed in
// commands.cpp.
#pragma once

struct zivojpeg_command {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);  // argv[0] is the command's name
};

extern const zivojpeg_command zivojpeg_commands[];  // ends with a null name

constexpr int usage_error = 64;   // EX_USAGE: the command line is wrong
constexpr int output_error = 74;  // EX_IOERR: the standard output could not be written
