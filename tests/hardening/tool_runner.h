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

// Runs `zivojpeg` with `arguments`; output goes through `scratch_file` (standard output to
// `standard_output` instead when that is given, standard error still to the scratch file).
tool_run run_zivojpeg(const std::vector<std::string>& arguments, const std::string& scratch_file,
                      int seconds = 60, const std::string& standard_output = "");

// A run of `zivojpeg` started and not yet waited for, so that a test can act on it (send it a
// signal) while it works.
struct running_tool {
    int pid = -1;
    std::string scratch_file;
};
running_tool start_zivojpeg(const std::vector<std::string>& arguments,
                            const std::string& scratch_file,
                            const std::string& standard_output = "");
// Waits for a started run, at most `seconds` (then it is killed), and gives its outcome.
tool_run finish_zivojpeg(const running_tool& running, int seconds = 60);

// "exit 3", "signal 11", "timed out": for failure messages.
std::string describe(const tool_run& run);

}  // namespace hardening
