// The guard every exported entry runs under: the process-wide lock that serialises calls from
// several threads, so that each call gives the result it would give alone, and the barrier that
// turns a C++ exception (no memory, or one thrown by a caller's callback) into the entry's
// failure value, so that none ever leaves through the C interface. The lock is recursive: a
// callback of a running expansion may call entries on its own thread, as it always could.
#pragma once

#include <mutex>
#include <new>

#include "zivojpeg.h"

namespace zj {

// The lock every entry holds while it runs.
std::recursive_mutex& entry_lock();

// Composes the message of an exception caught at an entry: the memory message when it was the
// lack of memory, else the unexpected-exception one.
void note_exception(bool out_of_memory) noexcept;

// Runs `body` under the entry lock and returns its result; an exception gives `on_exception()`
// instead, with its message composed.
template <typename Body, typename OnException>
auto guarded_call(Body&& body, OnException&& on_exception) noexcept -> decltype(body()) {
    try {
        std::lock_guard<std::recursive_mutex> hold(entry_lock());
        return body();
    } catch (const std::bad_alloc&) {
        note_exception(true);
    } catch (...) {
        note_exception(false);
    }
    return on_exception();
}

// An entry that returns `failure` when an exception ends it.
template <typename Result, typename Body>
Result guarded(Result failure, Body&& body) noexcept {
    return guarded_call([&]() -> Result { return body(); }, [&] { return failure; });
}

// An entry that takes a control block: a null block is refused with JPEG_SYSTEM_ERROR (message
// composed), and an exception sets the block's status to JPEG_SYSTEM_ERROR and returns it.
int16_t refuse_missing_control_block() noexcept;
template <typename Body>
int16_t guarded_request(jpeg_control* ctl, Body&& body) noexcept {
    if (!ctl) return refuse_missing_control_block();
    return guarded_call([&]() -> int16_t { return body(ctl); },
                        [ctl] { return ctl->status = JPEG_SYSTEM_ERROR; });
}

}  // namespace zj
