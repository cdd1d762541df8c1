// Stopping the tool cleanly. Ctrl-C (SIGINT), SIGTERM and SIGHUP all ask the running expansion to
// stop at its next strip through the library's abort procedure: the expansion ends with status 10,
// the library abandons the new output file and a destination that existed stays as it was. A
// batch stops before its next file. Every command that expands (or, later, writes files of its
// own) takes an interruption_scope for its time.
#pragma once

#include <csignal>

// Installs the handlers of the three signals and registers the abort procedure with the library
// for the scope's time; the previous handlers and no abort procedure come back when it ends.
class interruption_scope {
  public:
    interruption_scope();
    ~interruption_scope();
    interruption_scope(const interruption_scope&) = delete;
    interruption_scope& operator=(const interruption_scope&) = delete;
};

// True once one of the three signals arrived.
bool interrupted();

// The name of the signal that asked to stop ("SIGINT", "SIGTERM", "SIGHUP"), or null.
const char* interrupting_signal();

// The number of the signal that asked to stop, or 0 (to pass the stop on to worker processes).
int interrupting_signal_number();

// The signals that ask to stop, added to `set`.
void add_stopping_signals(sigset_t& set);
