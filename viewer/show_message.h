// The viewer's message box.
#pragma once

#include "platform/types.h"

namespace qzk {

// Formats the text (wsprintf conversions) and shows it in a message box owned by `owner` with
// the caption "Zivo JPEG", the exclamation icon and an OK button. A long text is shown whole: the
// buffer holds a message with two quoted paths, and anything beyond it is cut, never overrun.
// Pass a text that holds a file name as an argument ("%s"), so that it is not formatted again.
void show_message(HWND owner, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace qzk
