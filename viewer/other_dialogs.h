// The Path Preferences dialog ("PATHLOCK") and the About dialog ("ABOUTQZK").
#pragma once

#include "platform/types.h"

namespace qzk {

// Dialog procedure of "PATHLOCK": source and destination directories and their locks; ends 1.
BOOL PATHPREFDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Dialog procedure of "ABOUTQZK": the version, and the Photo CD credit under "More"; ends 1.
BOOL ABOUTDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qzk
