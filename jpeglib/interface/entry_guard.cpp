// The entry lock and the messages of the entry barrier.
#include "interface/entry_guard.h"

#include "state/messages.h"

namespace zj {

std::recursive_mutex& entry_lock() {
    // Made at its first use and never destroyed, so that an entry called while the process
    // ends (from another library's destructor) still finds it.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

void note_exception(bool out_of_memory) noexcept {
    fail(out_of_memory ? message::memory_allocation_query : message::unexpected_exception);
}

int16_t refuse_missing_control_block() noexcept {
    return fail(message::no_control_block);
}

}  // namespace zj
