// The Display dialog ("LOADFILE") and the Expand dialog ("EXPD2IMG"): pick a file to display, or
// a JPEG file and the image file it is expanded into; in preferences mode they edit only the
// directories and types and save them with "Save Settings".
#pragma once

#include "platform/types.h"

namespace qzk {

// The status texts of the library's status codes 0 to 9 ("" for 0, "Invalid Source File", ...).
const char* status_text(int status);

// Dialog procedure of "LOADFILE": ends with 1 when a file was chosen and checked (current_file),
// 0 on Cancel and after "Save Settings".
BOOL LOADFILEDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Dialog procedure of "EXPD2IMG": ends with 1 when a JPEG file and its output were chosen and
// checked (current_file, expand_destination), 0 on Cancel and after "Save Settings".
BOOL SAVEIMGDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qzk
