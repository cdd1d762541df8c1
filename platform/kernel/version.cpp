// GetVersion and UnlockSegment.
#include <atomic>

#include "platform/kernel.h"

namespace {
std::atomic<DWORD> test_version{0};
}

// Reports Windows 3.10 (major 3 in the low byte, minor 10 in the next), so the paths the system
// keeps for Windows 3.0 are not taken; a test reaches them with zivo_set_test_version(0x0003).
extern "C" DWORD GetVersion(void) {
    DWORD fixed = test_version.load();
    return fixed ? fixed : 0x0A03;
}

extern "C" void zivo_set_test_version(DWORD version) {
    test_version.store(version);
}

// Segments do not move on flat memory: nothing to unlock.
extern "C" void UnlockSegment(UINT) {}
