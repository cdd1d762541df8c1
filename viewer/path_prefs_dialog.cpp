// The Path Preferences dialog ("PATHLOCK"): the source and destination directories of the file
// dialogs, each chosen in its own directory list, and the locks on them. The directories reach
// current_settings on OK; the locks take effect at once and stay for the run.
#include <string>

#include "directory_lists.h"
#include "other_dialogs.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// The directories chosen while the dialog is open; OK stores them.
struct path_prefs_state {
    char pending_source[kPathSize] = "";
    char pending_destination[kPathSize] = "";
};
path_prefs_state prefs;

// One side of the dialog: its list, the static text of its directory, its lock.
struct path_side {
    int list_id;
    int static_id;
    int lock_id;
    bool* locked;
    char* pending;
};

path_side source_side() {
    return {kIdSourceDirList, kIdSourcePathText, kIdLockSource, &viewer.lock_source,
            prefs.pending_source};
}

path_side destination_side() {
    return {kIdDestDirList, kIdDestPathText, kIdLockDestination, &viewer.lock_destination,
            prefs.pending_destination};
}

// Lists `path` on one side and keeps the directory shown in `directory`.
void list_side(HWND dialog, const path_side& side, const char* path, char (&directory)[kPathSize]) {
    list_directories(dialog, path, side.list_id, side.static_id, directory);
}

void show_lock(HWND dialog, const path_side& side) {
    CheckDlgButton(dialog, side.lock_id, *side.locked ? 1 : 0);
    EnableWindow(GetDlgItem(dialog, side.list_id), *side.locked ? FALSE : TRUE);
}

BOOL init_path_prefs(HWND dialog) {
    settings_record& settings = viewer.current_settings;
    list_side(dialog, source_side(), settings.FileSrcDir, settings.FileSrcDir);
    list_side(dialog, destination_side(), settings.FileDstDir, settings.FileDstDir);
    lstrcpy(prefs.pending_source, settings.FileSrcDir);
    lstrcpy(prefs.pending_destination, settings.FileDstDir);
    show_lock(dialog, source_side());
    show_lock(dialog, destination_side());
    return TRUE;
}

void toggle_lock(HWND dialog, const path_side& side) {
    *side.locked = IsDlgButtonChecked(dialog, side.lock_id) != 0;
    EnableWindow(GetDlgItem(dialog, side.list_id), *side.locked ? FALSE : TRUE);
}

// A double-clicked entry is relative to this side's directory; the other list may have moved
// the working directory, so the entry is taken inside this side's pending directory. The entry
// keeps its letter case (POSIX names are case-sensitive).
void open_side_entry(HWND dialog, const path_side& side) {
    char entry[kPathSize];
    DlgDirSelectEx(dialog, entry, sizeof entry, side.list_id);
    if (!entry[0]) return;
    char directory[kPathSize];
    lstrcpy(directory, side.pending);
    std::string path = entry_path(directory, entry);
    list_side(dialog, side, path.c_str(), directory);
    lstrcpy(side.pending, directory);
}

void store_pending_directories(HWND dialog) {
    settings_record& settings = viewer.current_settings;
    lstrcpy(settings.FileSrcDir, prefs.pending_source);
    lstrcpy(settings.FileDstDir, prefs.pending_destination);
    EndDialog(dialog, 1);
}

BOOL path_prefs_command(HWND dialog, int id, int notification) {
    switch (id) {
        case IDOK:
            store_pending_directories(dialog);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 1);
            return TRUE;
        case kIdLockSource:
            toggle_lock(dialog, source_side());
            return TRUE;
        case kIdLockDestination:
            toggle_lock(dialog, destination_side());
            return TRUE;
        case kIdSourceDirList:
            if (notification == LBN_DBLCLK) open_side_entry(dialog, source_side());
            return TRUE;
        case kIdDestDirList:
            if (notification == LBN_DBLCLK) open_side_entry(dialog, destination_side());
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

BOOL PATHPREFDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return init_path_prefs(dialog);
        case WM_COMMAND:
            return path_prefs_command(dialog, static_cast<int>(wparam), HIWORD(lparam));
        default:
            return FALSE;
    }
}

}  // namespace qzk
