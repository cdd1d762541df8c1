// Start-up of the viewer: the main window class, and the instance initialisation that creates and
// shows the main window, records the start and program directories, brings the settings file up
// to date and reads it, and posts the first command.
#include "startup.h"

#include <cstring>

#include "command_line.h"
#include "main_window.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "show_message.h"
#include "viewer_state.h"

namespace qzk {
namespace {

constexpr char kIconName[] = "QZKICON";
constexpr char kMenuName[] = "QZKMENU";
constexpr char kDefaultSourceExtension[] = ".bmp";
constexpr char kDefaultDestExtension[] = ".jpg";

// Copies `text` into a buffer of `size` bytes, cutting it to fit.
void copy_text(char* buffer, int size, const char* text) {
    zivo_wsnprintf(buffer, size, "%s", text);
}

// The directory of the program's own file, ending in one '/': the meter module is looked for
// there.
void find_program_directory(HINSTANCE instance) {
    char module[kPathSize];
    if (GetModuleFileName(instance, module, sizeof module) <= 0) module[0] = '\0';
    char* last = std::strrchr(module, '/');
    if (last)
        last[1] = '\0';
    else
        module[0] = '\0';
    copy_text(viewer.program_directory, kPathSize, module);
}

// start_directory (the working directory as it is, letter case kept: POSIX names are
// case-sensitive) and the settings file in it.
void record_start_directory() {
    if (!_getcwd(viewer.start_directory, kPathSize)) viewer.start_directory[0] = '\0';
    const size_t length = std::strlen(viewer.start_directory);
    const bool has_slash = length > 0 && viewer.start_directory[length - 1] == '/';
    zivo_wsnprintf(viewer.settings_path, kPathSize, "%s%s%s", viewer.start_directory,
                   has_slash ? "" : "/", kSettingsFileName);
}

void warn_16_colour_display() {
    show_message(viewer.main_window, "%s%s%s", "Windows 16-Color Mode\n\r",
                 "not suitable for viewing\n\r", "true color images.");
}

// Both mirrors start cleared (the menu resource gives Vertical Mirror a check mark).
void clear_mirrors() {
    HMENU menu = GetMenu(viewer.main_window);
    viewer.vertical_mirror = false;
    CheckMenuItem(menu, kCmdVerticalMirror, MF_BYCOMMAND | MF_UNCHECKED);
    viewer.horizontal_mirror = false;
    CheckMenuItem(menu, kCmdHorizontalMirror, MF_BYCOMMAND | MF_UNCHECKED);
}

}  // namespace

bool register_main_class(HINSTANCE instance) {
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, kIconName);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszMenuName = kMenuName;
    wc.lpszClassName = kMainClassName;
    return RegisterClass(&wc) != 0;
}

bool init_instance(HINSTANCE instance, const char* command_line, int show_command) {
    viewer.instance = instance;
    viewer.screen_width = GetSystemMetrics(SM_CXSCREEN);
    viewer.screen_height = GetSystemMetrics(SM_CYSCREEN);
    parse_command_line(command_line);
    if (viewer.test_mode) {
        zivo_wsnprintf(viewer.window_title, kTitleSize, "Test Version hInst: %u",
                       static_cast<unsigned>(instance));
    }
    viewer.main_window =
        CreateWindow(kMainClassName, viewer.window_title,
                     WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL, CW_USEDEFAULT, CW_USEDEFAULT,
                     viewer.screen_width / 2, viewer.screen_height / 2, 0, 0, instance, nullptr);
    if (!viewer.main_window) return false;
    // Files dragged from a file manager onto the window are displayed.
    DragAcceptFiles(viewer.main_window, TRUE);
    ShowWindow(viewer.main_window, show_command);
    UpdateWindow(viewer.main_window);
    RECT client;
    GetClientRect(viewer.main_window, &client);
    viewer.start_client_width = client.right;
    viewer.start_client_height = client.bottom;
    if (viewer.display_class == kDisplay16Colour) warn_16_colour_display();

    record_start_directory();
    find_program_directory(instance);
    init_settings_file(viewer.start_directory, viewer.settings_path);
    read_settings(viewer.start_directory, viewer.settings_path);

    copy_text(viewer.source_name.ext, kPathSize, kDefaultSourceExtension);
    copy_text(viewer.source_name.default_ext, kPathSize, kDefaultSourceExtension);
    copy_text(viewer.dest_name.ext, kPathSize, kDefaultDestExtension);
    copy_text(viewer.dest_name.default_ext, kPathSize, kDefaultDestExtension);
    clear_mirrors();
    copy_text(viewer.source_name.default_dir, kPathSize, viewer.current_settings.FileSrcDir);
    copy_text(viewer.dest_name.default_dir, kPathSize, viewer.current_settings.FileDstDir);

    const bool display = viewer.current_file[0] != '\0' && !viewer.bad_argument;
    PostMessage(viewer.main_window, WM_COMMAND, display ? kCmdDisplayCurrent : kCmdStartupImage, 0);
    return true;
}

}  // namespace qzk
