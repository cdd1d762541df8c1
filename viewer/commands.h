// The menu commands of the main window and the two that start-up posts.
#pragma once

#include "platform/types.h"

namespace qzk {

// Runs command `command` (a menu item number, 105 or 106): 1 when handled, 0 for other numbers.
int dispatch_command(HWND window, int command);
// Loads and shows the named file in the main window (wait cursor meanwhile); nonzero on success.
int display_file(HWND window, const char* name);
// Runs a modal dialog of the viewer's module with the main window as owner; its EndDialog value.
int run_dialog(HWND window, const char* template_name, DLGPROC procedure);

}  // namespace qzk
