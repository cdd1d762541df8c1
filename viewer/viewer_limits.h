// Sizes of the viewer's texts, terminator included.
#pragma once

#include "platform/kernel.h"

namespace qzk {

// Paths and file names hold what POSIX users type: the system's own 80-byte buffers would cut a
// path of 80 characters or more. The library's 79-character name limit is met through
// library_names.h, so the library's own limits stay as they are.
constexpr int kPathSize = _MAX_PATH;
// The library's longest file name (its 80-byte name buffers).
constexpr int kLibraryNameLength = 79;
constexpr int kTitleSize = 60;
// The message buffer of show_message: room for a text and two paths quoted in it.
constexpr int kMessageSize = 3 * kPathSize;
// The reason of a failed name check.
constexpr int kNameMessageSize = 64;

}  // namespace qzk
