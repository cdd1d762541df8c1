#include "batch.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <new>

#include "diagnosis.h"
#include "expansion.h"
#include "interruption.h"
#include "library_names.h"
#include "zivojpeg.h"

namespace {

// The progress of one file, in memory the workers share with the parent.
enum file_state : int32_t { file_waiting, file_taken, file_done };

struct file_slot {
    std::atomic<int32_t> state{file_waiting};
    int16_t status = 0;
    uint64_t pixels = 0;
};

// The shared board: the counter the workers take files by, and one slot per file.
struct batch_board {
    std::atomic<uint32_t> next{0};
    file_slot slots[1];  // in fact as many as the batch has files
};
static_assert(std::atomic<uint32_t>::is_always_lock_free &&
                  std::atomic<int32_t>::is_always_lock_free,
              "the board is shared between processes");

// The board in anonymous shared memory, which forked workers inherit.
class shared_board {
  public:
    explicit shared_board(size_t files)
        : size_(sizeof(batch_board) + (files ? files - 1 : 0) * sizeof(file_slot)) {
        void* memory =
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return;
        board_ = new (memory) batch_board;
        for (size_t i = 1; i < files; ++i) new (&board_->slots[i]) file_slot;
    }
    ~shared_board() {
        if (board_) munmap(board_, size_);
    }
    shared_board(const shared_board&) = delete;
    shared_board& operator=(const shared_board&) = delete;

    batch_board* operator->() const { return board_; }
    batch_board& operator*() const { return *board_; }
    explicit operator bool() const { return board_ != nullptr; }

  private:
    size_t size_;
    batch_board* board_ = nullptr;
};

// A worker's loop: the next file from the counter until none is left or a stop arrived.
void work(const std::vector<batch_file>& files, batch_board& board, bool quiet) {
    while (!interrupted()) {
        uint32_t i = board.next.fetch_add(1);
        if (i >= files.size()) return;
        file_slot& slot = board.slots[i];
        if (slot.state.load() == file_done) continue;  // refused before the batch began
        slot.state.store(file_taken);
        const batch_file& file = files[i];
        // Names longer than the library takes are handed over relative to their directories.
        library_names names({file.source, file.destination});
        expansion_result result = expand_one(names[0], names[1]);
        slot.status = result.status;
        slot.pixels = result.pixels;
        slot.state.store(file_done);
        if (result.status != JPEG_OK && !quiet)
            report_failure(names, file.source, file.destination, result);
    }
}

// Signals kept from the parent while it starts and waits for its workers: it takes them in
// sigsuspend only, so none slips between a check and the wait.
class parent_signals {
  public:
    parent_signals() {
        sigset_t blocked;
        sigemptyset(&blocked);
        add_stopping_signals(blocked);
        sigaddset(&blocked, SIGCHLD);
        sigprocmask(SIG_BLOCK, &blocked, &previous_mask_);
        // SIGCHLD's own disposition is to be ignored, which would not end sigsuspend.
        struct sigaction wake = {};
        wake.sa_handler = [](int) {};
        sigemptyset(&wake.sa_mask);
        sigaction(SIGCHLD, &wake, &previous_child_action_);
    }
    ~parent_signals() {
        sigaction(SIGCHLD, &previous_child_action_, nullptr);
        sigprocmask(SIG_SETMASK, &previous_mask_, nullptr);
    }
    parent_signals(const parent_signals&) = delete;
    parent_signals& operator=(const parent_signals&) = delete;

    // Waits until a signal arrives.
    void wait() const { sigsuspend(&previous_mask_); }
    // A worker takes the mask of the time before the batch.
    void release_in_worker() const { sigprocmask(SIG_SETMASK, &previous_mask_, nullptr); }

  private:
    sigset_t previous_mask_;
    struct sigaction previous_child_action_ = {};
};

struct worker {
    pid_t pid;
    int end_status = 0;  // as waitpid gives it
    bool running = true;
};

// Starts the workers and waits for all of them, passing a stop on to each; none when not one
// could be started.
std::vector<worker> run_workers(const std::vector<batch_file>& files, batch_board& board,
                                unsigned count, bool quiet) {
    parent_signals signals;
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<worker> workers;
    pid_t parent = getpid();
    for (unsigned i = 0; i < count && !interrupted(); ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            // A worker whose parent is gone (killed outright) stops as on SIGTERM rather than
            // going on with the batch unseen.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) raise(SIGTERM);
            signals.release_in_worker();
            work(files, board, quiet);
            std::fflush(stderr);
            _exit(0);
        }
        if (pid < 0) {
            std::perror("zivojpeg expand: a worker process could not be started");
            break;
        }
        workers.push_back({pid});
    }
    bool passed_on = false;
    for (size_t running = workers.size(); running > 0;) {
        int status;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) > 0) {
            for (worker& w : workers)
                if (w.pid == pid && w.running) {
                    w.running = false;
                    w.end_status = status;
                    --running;
                }
        }
        if (interrupted() && !passed_on) {
            // A stop sent to the parent alone (a terminal's Ctrl-C reaches the whole group).
            for (const worker& w : workers)
                if (w.running) kill(w.pid, interrupting_signal_number());
            passed_on = true;
        }
        if (running > 0) signals.wait();
    }
    return workers;
}

// The account of files the batch did not finish; the status each of them counts with.
void account_for_unfinished(const std::vector<batch_file>& files, batch_board& board,
                            const std::vector<worker>& workers, bool quiet) {
    size_t not_started = 0;
    const char* first_not_started = nullptr;
    for (size_t i = 0; i < files.size(); ++i) {
        file_slot& slot = board.slots[i];
        if (slot.state.load() == file_done) continue;
        if (slot.state.load() == file_taken) {
            // Its worker ended without finishing it: killed, or a crash.
            slot.status = JPEG_SYSTEM_ERROR;
            if (!quiet)
                std::fprintf(stderr,
                             "zivojpeg expand: %s: %s (status %d)\n"
                             "  the worker process expanding it ended abnormally\n",
                             files[i].source.c_str(), status_text(slot.status), slot.status);
        } else {
            slot.status = interrupted() ? JPEG_ABORTED : JPEG_SYSTEM_ERROR;
            if (!first_not_started) first_not_started = files[i].source.c_str();
            ++not_started;
        }
    }
    if (not_started == 0 || quiet) return;
    if (interrupted())
        std::fprintf(stderr, "zivojpeg expand: stopped by %s before %s (%zu files not expanded)\n",
                     interrupting_signal(), first_not_started, not_started);
    else
        std::fprintf(stderr,
                     "zivojpeg expand: %zu files not expanded, from %s on: no worker "
                     "process was left\n",
                     not_started, first_not_started);
    for (const worker& w : workers)
        if (WIFSIGNALED(w.end_status))
            std::fprintf(stderr, "  worker process %d ended by signal %d\n", int(w.pid),
                         WTERMSIG(w.end_status));
}

}  // namespace

unsigned available_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? unsigned(online) : 1u;
}

int run_batch(const std::vector<batch_file>& files, unsigned workers, bool quiet) {
    shared_board board(files.size());
    if (!board) {
        std::perror("zivojpeg expand: no memory for the batch");
        return JPEG_SYSTEM_ERROR;
    }
    for (size_t i = 0; i < files.size(); ++i)
        if (files[i].refused) {
            board->slots[i].status = files[i].refused;
            board->slots[i].state.store(file_done);
        }
    if (workers > files.size()) workers = unsigned(files.size());
    auto start = std::chrono::steady_clock::now();
    std::vector<worker> started;
    if (workers <= 1)
        work(files, *board, quiet);
    else
        started = run_workers(files, *board, workers, quiet);
    if (workers > 1 && started.empty()) work(files, *board, quiet);  // in this process then
    unsigned used = started.empty() ? 1u : unsigned(started.size());
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    account_for_unfinished(files, *board, started, quiet);

    int first_failure = 0;
    size_t failures = 0;
    uint64_t pixels = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const file_slot& slot = board->slots[i];
        pixels += slot.pixels;
        if (slot.status == JPEG_OK) continue;
        ++failures;
        if (first_failure == 0) first_failure = slot.status;
    }
    if (!quiet) {
        double megapixels = double(pixels) / 1e6;
        std::fprintf(stderr,
                     "zivojpeg expand: %zu files, %zu failed, %.1f megapixels in %.2f s: %.1f "
                     "megapixels per second (%u worker%s)\n",
                     files.size(), failures, megapixels, seconds,
                     seconds > 0 ? megapixels / seconds : 0.0, used, used == 1 ? "" : "s");
    }
    return first_failure;
}
