// The process entry of a program on the platform layer: builds the Windows command line from the
// arguments, starts the modules linked to the program and calls the program's WinMain.
#include <cstring>
#include <string>

#include "platform/entry.h"
#include "platform/kernel.h"
#include "platform/user.h"

extern "C" int zivo_join_command_line(int count, const char* const* arguments, char* out,
                                      int size) {
    if (!out || size <= 0) return 0;
    std::string line;
    for (int i = 0; i < count; ++i) {
        const char* argument = arguments[i] ? arguments[i] : "";
        if (i > 0) line += ' ';
        if (std::strpbrk(argument, " \t\"") == nullptr) {
            line += argument;
            continue;
        }
        line += '"';
        for (const char* c = argument; *c; ++c) {
            if (*c == '"') line += '"';
            line += *c;
        }
        line += '"';
    }
    const size_t length =
        line.size() < static_cast<size_t>(size - 1) ? line.size() : static_cast<size_t>(size - 1);
    std::memcpy(out, line.data(), length);
    out[length] = '\0';
    return static_cast<int>(length);
}

int main(int argc, char** argv) {
    static char command_line[ZIVO_COMMAND_LINE_SIZE];
    zivo_join_command_line(argc - 1, argv + 1, command_line, sizeof command_line);
    zivo_start_modules();
    return WinMain(zivo_program_instance(), 0, command_line, SW_SHOWNORMAL);
}
