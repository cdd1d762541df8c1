// Start-up of the viewer: the main window class and the instance initialisation.
#pragma once

#include "platform/types.h"

namespace qzk {

// Registers the window class "QZK" (icon "QZKICON", menu "QZKMENU", grey background).
bool register_main_class(HINSTANCE instance);
// Reads the command line, creates and shows the main window, records the directories, normalises
// and reads the settings file and posts the first command (105 or 106); false when the window
// cannot be created.
bool init_instance(HINSTANCE instance, const char* command_line, int show_command);

}  // namespace qzk
