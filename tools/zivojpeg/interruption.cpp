/*
 * Turns a stop signal into one flag, which the handler sets, the library's abort procedure polls
 * and callers read. Nothing here clears it, so a stop outlasts the scope that caught it.
 */
#include "interruption.h"

#include <csignal>
#include <iterator>

#include "zivojpeg.h"

namespace {

constexpr int stopping_signals[] = {SIGINT, SIGTERM, SIGHUP};
volatile std::sig_atomic_t received = 0;                 // the signal that asked to stop, or 0
// One set for the process, so scopes must not nest: an inner one would save on_signal here over
// the original handlers.
struct sigaction previous[std::size(stopping_signals)];  // the handlers the scope replaced

void on_signal(int number) {
    // The first signal is kept: SIGTERM after SIGINT still reports SIGINT.
    if (received == 0) received = number;
}

int16_t abort_when_interrupted(uint32_t) {
    return received != 0 ? 1 : 0;
}

}  // namespace

interruption_scope::interruption_scope() {
    struct sigaction action = {};
    // Zeroed flags mean no SA_RESTART, so a signal can end a blocking call early with EINTR.
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(stopping_signals); ++i)
        sigaction(stopping_signals[i], &action, &previous[i]);
    jdll_RegisterAbortProc(abort_when_interrupted, 0);
}

interruption_scope::~interruption_scope() {
    jdll_RegisterAbortProc(nullptr, 0);
    for (size_t i = 0; i < std::size(stopping_signals); ++i)
        sigaction(stopping_signals[i], &previous[i], nullptr);
}

bool interrupted() {
    return received != 0;
}

const char* interrupting_signal() {
    switch (received) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP";
        default:
            return nullptr;
    }
}

int interrupting_signal_number() {
    return received;
}

void add_stopping_signals(sigset_t& set) {
    for (int number : stopping_signals) sigaddset(&set, number);
}
