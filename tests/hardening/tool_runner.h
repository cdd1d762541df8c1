// Running build/bin/zivojpeg on a file with a time limit, keeping its exit code and everything
// it printed. A run that crashes or overruns the limit is reported as such, never waited on.
#pragma once

#include <string>
#include <vector>

namespace hardening {

struct tool_run {
    bool exited = false;     // ended by itself (not by a signal, not killed at the limit)
    bool timed_out = false;  // killed at the limit
    int exit_code = -1;      // when exited
    int signal = 0;          // when ended by a signal other than the limit's
    std::string output;      // stdout and stderr together
};

// Runs `zivojpeg` with `arguments`; output goes through `scratch_file`.
tool_run run_zivojpeg(const std::vector<std::string>& arguments, const std::string& scratch_file,
                      int seconds = 60);

// "exit 3", "signal 11", "timed out": for failure messages.
std::string describe(const tool_run& run);

}  // namespace hardening
