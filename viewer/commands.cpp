// The command dispatcher of the main window: the menu commands, and the two commands start-up
// posts (display the file named on the command line, or show the start-up image).
#include "commands.h"

#include "expand_file.h"
#include "file_dialogs.h"
#include "file_names.h"
#include "image_loading.h"
#include "other_dialogs.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "scrolling.h"
#include "show_message.h"
#include "startup_image.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

constexpr char kLoadFileTemplate[] = "LOADFILE";
constexpr char kExpandTemplate[] = "EXPD2IMG";
constexpr char kZoomTemplate[] = "ZOOM";
constexpr char kPathLockTemplate[] = "PATHLOCK";
constexpr char kAboutTemplate[] = "ABOUTQZK";

// The commands that load, clear, expand or use the control block: while an expansion runs under
// the meter (whose message pump dispatches the window's messages), they would reuse the control
// block, the buffers or the DIB the expansion is still using, so they are refused then.
constexpr int kCommandsRefusedWhileExpanding[] = {
    kCmdDisplay,     kCmdExpand,       kCmdExpandAndShow, kCmdDisplayCurrent, kCmdStartupImage,
    kCmdClearWindow, kCmdPrefsDisplay, kCmdPrefsExpand,   kCmdExit,
};

bool refused_while_expanding(int command) {
    if (!viewer.expansion_running) return false;
    for (int refused : kCommandsRefusedWhileExpanding) {
        if (refused == command) return true;
    }
    return false;
}

// The start-up picture is drawn once, outside painting; the first command erases it.
void remove_startup_image(HWND window) {
    if (!viewer.startup_image_shown) return;
    viewer.startup_image_shown = false;
    InvalidateRect(window, nullptr, TRUE);
}

void display_current_file(HWND window) {
    display_file(window, viewer.current_file);
    viewer.window_cleared = false;
}

void show_startup(HWND window) {
    if (viewer.bad_argument) show_message(window, "Invalid Command Parameter");
    show_startup_image(window);
    viewer.metering_threshold = kStartupMeteringThreshold;
}

// Expands current_file into expand_destination; 1 on success.
int expand_to_destination(HWND window) {
    return expand_file(window, viewer.current_file, SourceFile, viewer.expand_destination, DestFile,
                       nullptr);
}

void clear_window(HWND window) {
    viewer.blank_on_palette_change = !viewer.blank_on_palette_change;
    viewer.window_cleared = true;
    release_image();
    viewer.displayed_file[0] = '\0';
    viewer.source_name.typed[0] = '\0';
    // The last image's size goes too, so that no later WM_SIZE brings its scroll bars back.
    viewer.zoomed_width = 0;
    viewer.zoomed_height = 0;
    SetWindowPos(window, 0, 0, 0, viewer.screen_width / 2, viewer.screen_height / 2,
                 SWP_NOMOVE | SWP_NOZORDER);
    SetScrollRange(window, SB_VERT, 0, 0, TRUE);
    SetScrollRange(window, SB_HORZ, 0, 0, TRUE);
    InvalidateRect(window, nullptr, TRUE);
    SetWindowText(window, viewer.window_title);
}

void toggle_mirror(HWND window, bool* mirror, int item) {
    *mirror = !*mirror;
    CheckMenuItem(GetMenu(window), item, MF_BYCOMMAND | (*mirror ? MF_CHECKED : MF_UNCHECKED));
    if (viewer.image_dib) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
}

void zoom(HWND window) {
    run_dialog(window, kZoomTemplate, ZOOMDLGP);
    // A completely loaded image has its memory DC; a tables-only file or a failed load has not.
    if (!viewer.window_cleared && viewer.image_present && viewer.memory_dc) {
        fit_window_to_image(window);
        UpdateWindow(window);
    }
}

}  // namespace

int run_dialog(HWND window, const char* template_name, DLGPROC procedure) {
    FARPROC thunk = MakeProcInstance(reinterpret_cast<FARPROC>(procedure), viewer.instance);
    const int result =
        DialogBox(viewer.instance, template_name, window, reinterpret_cast<DLGPROC>(thunk));
    FreeProcInstance(thunk);
    return result;
}

int display_file(HWND window, const char* name) {
    // A file that cannot be shown leaves the picture on show, and its name in the title.
    char previous[kPathSize];
    zivo_wsnprintf(previous, kPathSize, "%s", viewer.displayed_file);
    zivo_wsnprintf(viewer.displayed_file, kPathSize, "%s", name);
    SetCursor(LoadCursor(0, IDC_WAIT));
    const int loaded = load_image(window);
    if (loaded) {
        InvalidateRect(window, nullptr, FALSE);
        viewer.blank_on_palette_change = !viewer.blank_on_palette_change;
    } else {
        zivo_wsnprintf(viewer.displayed_file, kPathSize, "%s", previous);
    }
    SetCursor(LoadCursor(0, IDC_ARROW));
    return loaded;
}

int dispatch_command(HWND window, int command) {
    remove_startup_image(window);
    if (refused_while_expanding(command)) {
        MessageBeep(0);
        return 1;
    }
    switch (command) {
        case kCmdDisplay:
            viewer.preferences_mode = false;
            if (run_dialog(window, kLoadFileTemplate, LOADFILEDLGP) == 1) {
                display_current_file(window);
            }
            return 1;
        case kCmdCompress:
        case kCmdPrefsCompress:
            return 1;
        case kCmdExpand:
            viewer.preferences_mode = false;
            if (run_dialog(window, kExpandTemplate, SAVEIMGDLGP) == 1) {
                expand_to_destination(window);
            }
            return 1;
        case kCmdExpandAndShow:
            viewer.preferences_mode = false;
            if (run_dialog(window, kExpandTemplate, SAVEIMGDLGP) == 1 &&
                expand_to_destination(window)) {
                zivo_wsnprintf(viewer.current_file, kPathSize, "%s", viewer.expand_destination);
                display_current_file(window);
            }
            return 1;
        case kCmdDisplayCurrent: {
            const int shown = display_file(window, viewer.current_file);
            viewer.window_cleared = false;
            if (!shown) show_startup(window);
            return 1;
        }
        case kCmdStartupImage:
            show_startup(window);
            return 1;
        case kCmdExit:
            DestroyWindow(window);
            return 1;
        case kCmdClearWindow:
            clear_window(window);
            return 1;
        case kCmdVerticalMirror:
            toggle_mirror(window, &viewer.vertical_mirror, kCmdVerticalMirror);
            return 1;
        case kCmdHorizontalMirror:
            toggle_mirror(window, &viewer.horizontal_mirror, kCmdHorizontalMirror);
            return 1;
        case kCmdZoom:
            zoom(window);
            return 1;
        case kCmdPathPrefs:
            run_dialog(window, kPathLockTemplate, PATHPREFDLGP);
            return 1;
        case kCmdPrefsDisplay:
            viewer.preferences_mode = true;
            run_dialog(window, kLoadFileTemplate, LOADFILEDLGP);
            return 1;
        case kCmdPrefsExpand:
            viewer.preferences_mode = true;
            run_dialog(window, kExpandTemplate, SAVEIMGDLGP);
            return 1;
        case kCmdAbout:
            run_dialog(window, kAboutTemplate, ABOUTDLGP);
            return 1;
        default:
            return 0;
    }
}

void open_dropped_file(HWND window, HDROP drop) {
    char name[kPathSize] = "";
    const bool fits = DragQueryFile(drop, 0, nullptr, 0) < kPathSize;
    if (fits) DragQueryFile(drop, 0, name, sizeof name);
    DragFinish(drop);
    if (refused_while_expanding(kCmdDisplayCurrent)) {
        MessageBeep(0);
        return;
    }
    remove_startup_image(window);
    // Checked as a file named on the command line is: a name the viewer can show.
    file_name_record& record = viewer.source_name;
    zivo_wsnprintf(record.typed, kPathSize, "%s", fits ? name : "");
    if (!fits || !validate_file_name(&record, name_mode::display_source)) {
        show_message(window, "%s: \"%s\"", fits ? record.message : "File name too long", name);
        return;
    }
    zivo_wsnprintf(viewer.current_file, kPathSize, "%s", record.typed);
    display_current_file(window);
}

bool closing_refused() {
    return refused_while_expanding(kCmdExit);
}

// Greys the commands refused while an expansion runs, in a popup opened meanwhile.
void enable_menu_commands(HMENU popup) {
    for (int command : kCommandsRefusedWhileExpanding) {
        EnableMenuItem(popup, command,
                       MF_BYCOMMAND | (viewer.expansion_running ? MF_GRAYED : MF_ENABLED));
    }
}

}  // namespace qzk
