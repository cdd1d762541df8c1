/*
 * Starts the zivojpeg program from ZIVO_BIN_DIR as a child process and gathers how it ended and
 * what it printed. The child's output goes to a scratch file, the parent polls with waitpid until
 * the child ends or its time is up, and the file is read after the child is reaped, so the text is
 * complete. running_tool carries the process id and the file name between the two halves, and each
 * started run is to be finished once.
 */
#include "tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace hardening {

running_tool start_zivojpeg(const std::vector<std::string>& arguments,
                            const std::string& scratch_file, const std::string& standard_output) {
    const std::string program = std::string(ZIVO_BIN_DIR) + "/zivojpeg";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    running_tool running;
    running.scratch_file = scratch_file;
    pid_t child = fork();
    if (child < 0) return running;
    if (child == 0) {
        int out = open(scratch_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Exit code 127 marks a child that never became zivojpeg; the parent sees it as an
        // ordinary exit. _exit leaves the stdio buffers copied by fork unflushed, so the test's
        // own output is not printed twice.
        if (out < 0) _exit(127);
        int std_out = standard_output.empty() ? out : open(standard_output.c_str(), O_WRONLY);
        if (std_out < 0) _exit(127);
        dup2(std_out, 1);
        dup2(out, 2);
        close(out);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    running.pid = child;
    return running;
}

tool_run finish_zivojpeg(const running_tool& running, int seconds) {
    tool_run run;
    if (running.pid < 0) return run;
    int status = 0;
    const long limit_ms = seconds * 1000L;
    // Counts the sleeps, not the clock: 10 seconds are 2000 pauses of 5 ms, so the real limit is
    // slightly longer.
    long waited_ms = 0;
    for (;;) {
        pid_t done = waitpid(running.pid, &status, WNOHANG);
        if (done == running.pid) break;
        if (waited_ms >= limit_ms) {
            kill(running.pid, SIGKILL);
            waitpid(running.pid, &status, 0);
            run.timed_out = true;
            break;
        }
        const timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        waited_ms += 5;
    }
    if (!run.timed_out) {
        if (WIFEXITED(status)) {
            run.exited = true;
            run.exit_code = WEXITSTATUS(status);
        } else if (WIFSIGNALED(status)) {
            run.signal = WTERMSIG(status);
        }
    }
    std::ifstream in(running.scratch_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

tool_run run_zivojpeg(const std::vector<std::string>& arguments, const std::string& scratch_file,
                      int seconds, const std::string& standard_output) {
    return finish_zivojpeg(start_zivojpeg(arguments, scratch_file, standard_output), seconds);
}

std::string describe(const tool_run& run) {
    if (run.timed_out) return "timed out";
    if (!run.exited) return "signal " + std::to_string(run.signal);
    return "exit " + std::to_string(run.exit_code);
}

}  // namespace hardening
