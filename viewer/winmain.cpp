// The viewer's entry: registers the main window class (first instance only), initialises the
// instance, and runs the message loop until the main window is destroyed; the exit code is the
// one WM_QUIT carries (0, or 3 when the default palette could not be set up).
#include "platform/entry.h"
#include "platform/user.h"
#include "startup.h"

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show_command) {
    if (!previous && !qzk::register_main_class(instance)) return 0;
    if (!qzk::init_instance(instance, command_line ? command_line : "", show_command)) return 0;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
