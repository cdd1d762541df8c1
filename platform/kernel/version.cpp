// GetVersion and UnlockSegment.
#include "platform/kernel.h"

// Reports Windows 3.10 (major 3 in the low byte, minor 10 in the next), so the paths the system
// keeps for Windows 3.0 are not taken; tests reach them by other means.
extern "C" DWORD GetVersion(void) { return 0x0A03; }

// Segments do not move on flat memory: nothing to unlock.
extern "C" void UnlockSegment(UINT) {}
