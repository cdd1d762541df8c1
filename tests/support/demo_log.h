// The log a demo program writes for its script tests: one line per event, flushed at once so that
// a test reads every line even when the program is stopped, into the file an environment
// variable names (no log when it is not set).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace zivo_test {

inline FILE*& demo_log_file() {
    static FILE* file = nullptr;
    return file;
}

// Opens the log named by the environment variable `variable`.
inline void open_demo_log(const char* variable) {
    if (const char* path = std::getenv(variable)) demo_log_file() = std::fopen(path, "w");
}

// Writes one line (printf format, the line break added).
void log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void log_line(const char* format, ...) {
    FILE* log = demo_log_file();
    if (!log) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(log, format, args);
    va_end(args);
    std::fputc('\n', log);
    std::fflush(log);
}

// The program's end: logs "quit CODE", closes the log and returns CODE for main to return.
inline int close_demo_log(int code) {
    log_line("quit %d", code);
    if (FILE* log = demo_log_file()) std::fclose(log);
    demo_log_file() = nullptr;
    return code;
}

}  // namespace zivo_test
