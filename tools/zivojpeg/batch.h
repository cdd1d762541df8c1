// The -d batch of the expand command on several cores. The library's state is one per process,
// so the files are expanded by worker processes (fork), each taking the next file of the batch
// from one counter they share, so that a slow file holds up only its own worker. Each worker
// reports its files' failures on the standard error as they happen; the parent waits, passes a
// stop (Ctrl-C, SIGTERM, SIGHUP) on to every worker, and prints the summary line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file of a batch: its source as the user named it and its output.
struct batch_file {
    std::string source;
    std::string destination;
    int16_t refused = 0;  // non-zero: refused before the batch began, with this status
};

// The number of cores this process may run on (at least 1).
unsigned available_cores();

// Expands the files with `workers` processes (1: in this process); returns the status of the
// first file, in the batch's order, that failed or was not expanded, or 0. Prints the summary
// line unless `quiet`, and the failures' reports unless `quiet`.
int run_batch(const std::vector<batch_file>& files, unsigned workers, bool quiet);
