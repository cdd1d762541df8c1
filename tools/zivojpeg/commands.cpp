/*
 * Holds the table that ties each command's name to its summary and to the function that runs it.
 * The null row must stay last, because it is the only end mark.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>

#include "zivojpeg.h"

namespace {

int run_version(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--help")) {
        std::puts("usage: zivojpeg version\n\nPrints the version of the tool.");
        return 0;
    }
    std::printf("zivojpeg 0.1.0 (ZIVOJPEG library)\n");
    return 0;
}

}  // namespace

// A parameter list that differs from the definition's would declare another overload and fail at
// link time.
int run_info(int argc, char** argv);       // info.cpp
int run_expand(int argc, char** argv);     // expand.cpp
int run_calibrate(int argc, char** argv);  // calibrate.cpp

// The extern declaration in commands.h gives this const array external linkage.
const zivojpeg_command zivojpeg_commands[] = {
    {"info", "describe image files as the viewer's file information panel does", run_info},
    {"version", "print the version of the tool and the library", run_version},
    {"expand", "expand JPEG files into BMP, TIFF, Targa or PNG files", run_expand},
    {"calibrate", "expand the built-in calibration picture and print pixels per second",
     run_calibrate},
    {nullptr, nullptr, nullptr},
};
