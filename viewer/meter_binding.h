// The progress meter of long expansions: the meter module gaugewin.dll, found beside the
// program (or through the search path), loaded for each metered expansion, checked with its
// compatibility text, and its meter, abort and advisory entries handed to the JPEG library.
#pragma once

#include "platform/types.h"

namespace qzk {

// Loads and binds the meter module, creates its dialog titled `title` owned by `owner` with the
// lines "File:  " and "Size:  ... bytes" of `file_name`, and registers the library's callbacks.
// Returns the meter window, or 0 without a meter (the missing module is reported once per run).
// Each call is paired with one unbind_meter_library; a binding made while one is in force gets
// no meter and leaves the outer binding's module alone.
HWND bind_meter_library(const char* title, HWND owner, HINSTANCE instance, const char* file_name);
// Shows the bound meter dialog.
void show_meter();
// Withdraws the callbacks, destroys the meter window (when not 0) and frees the module; the
// unbinding of a nested binding does nothing.
void unbind_meter_library(HWND meter);

}  // namespace qzk
