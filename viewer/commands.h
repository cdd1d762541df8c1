// The menu commands of the main window and the two that start-up posts.
#pragma once

#include "platform/shell.h"
#include "platform/user.h"

namespace qzk {

// Runs command `command` (a menu item number, 105 or 106): 1 when handled, 0 for other numbers.
int dispatch_command(HWND window, int command);
// Loads and shows the named file in the main window (wait cursor meanwhile); nonzero on success.
// A file that cannot be shown gets its message and leaves the picture on show.
int display_file(HWND window, const char* name);
// WM_INITMENUPOPUP: greys the commands that are refused while an expansion runs, and enables
// them again afterwards.
void enable_menu_commands(HMENU popup);
// WM_DROPFILES: the first file dropped on the window is checked and displayed as a file named on
// the command line is; a later drop replaces it.
void open_dropped_file(HWND window, HDROP drop);
// True when an expansion is running; WM_CLOSE is then refused as Exit is.
bool closing_refused();
// Runs a modal dialog of the viewer's module with the main window as owner; its EndDialog value.
int run_dialog(HWND window, const char* template_name, DLGPROC procedure);

}  // namespace qzk
