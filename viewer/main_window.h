// The main window of class "QZK": the hub of the viewer.
#pragma once

#include "platform/types.h"

namespace qzk {

inline constexpr const char kMainClassName[] = "QZK";

// The window procedure of class "QZK".
LRESULT MAINWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qzk
