// zivojpeg calibrate: expands the library's built-in calibration picture and prints the decoding
// speed in pixels per second.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "commands.h"
#include "zivojpeg.h"

// argc counts the command's own name, so 1 stands for the default single run and 3 for --runs with
// its value; other counts are usage errors.
int run_calibrate(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--help")) {
        std::puts(
            "usage: zivojpeg calibrate [--runs N]\n\n"
            "Expands the library's built-in calibration picture N times (default 1) and prints\n"
            "the decoding speed of each run in pixels per second.");
        return 0;
    }
    int runs = 1;
    if (argc == 3 && !std::strcmp(argv[1], "--runs")) {
        // atoi gives 0 for text that begins with no number, so the lower bound refuses that too.
        runs = std::atoi(argv[2]);
        if (runs < 1 || runs > 1000) {
            std::fprintf(stderr, "zivojpeg calibrate: --runs takes 1 to 1000\n");
            return usage_error;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: zivojpeg calibrate [--runs N]\n");
        return usage_error;
    }
    for (int i = 0; i < runs; ++i) {
        uint32_t rate = JDLL_CALIBEXPAND();
        // A rate of 0 signals failure. It ends the loop at once, so the rates of earlier runs stay
        // printed although the exit code is 1.
        if (rate == 0) {
            std::fprintf(stderr, "zivojpeg calibrate: the calibration expansion failed\n");
            return 1;
        }
        std::printf("%u pixels per second\n", unsigned(rate));
    }
    return 0;
}
