// zivojpeg: inspect and expand images with the ZIVOJPEG library from the command line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

void print_help(FILE* out) {
    std::fputs(
        "usage: zivojpeg COMMAND [ARGS...]\n"
        "\n"
        "Inspect and expand images with the Zivo JPEG library.\n"
        "\n"
        "commands:\n",
        out);
    for (const zivojpeg_command* c = zivojpeg_commands; c->name; ++c)
        std::fprintf(out, "  %-10s %s\n", c->name, c->summary);
    std::fputs(
        "\n"
        "Run 'zivojpeg COMMAND --help' for the arguments of one command.\n"
        "Exit codes: 0 success, 1 to 10 the library's status code of the first failure,\n"
        "64 a usage error, 74 the standard output could not be written.\n",
        out);
}

// What the command printed must have reached the standard output whole (a full disk, a closed
// pipe, /dev/full): otherwise the run is an error, whatever the command's own result.
int finish_standard_output(int code) {
    errno = 0;
    bool failed = std::fflush(stdout) != 0;
    int error = errno;
    failed = std::ferror(stdout) || failed;
    if (std::fclose(stdout) != 0 && !failed) {
        failed = true;
        error = errno;
    }
    if (!failed) return code;
    std::fprintf(stderr, "zivojpeg: the standard output could not be written: %s\n",
                 error ? std::strerror(error) : "write error");
    return output_error;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h") ||
        !std::strcmp(argv[1], "help")) {
        print_help(stdout);
        return finish_standard_output(argc < 2 ? usage_error : 0);
    }
    for (const zivojpeg_command* c = zivojpeg_commands; c->name; ++c)
        if (!std::strcmp(argv[1], c->name))
            return finish_standard_output(c->run(argc - 1, argv + 1));
    std::fprintf(stderr, "zivojpeg: unknown command '%s' (try 'zivojpeg --help')\n", argv[1]);
    return usage_error;
}
