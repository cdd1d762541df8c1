// The parts the Display and Expand dialogs share, and the status texts of the library's codes.
#include "file_dialogs.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "directory_lists.h"
#include "file_dialog_parts.h"
#include "file_info_panel.h"
#include "library_names.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "settings_file.h"
#include "show_message.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

// The file list holds the ordinary files that match the pattern.
constexpr UINT kFileAttributes = DDL_ARCHIVE;

constexpr char kOverwriteQuestion[] = "Save file exists.  Overwrite?";

}  // namespace

const char* status_text(int status) {
    // The library's table of texts; the dialogs' queries have no abort, so 10 has no text here.
    const char* text = status == JPEG_ABORTED ? nullptr : jpeg_status_text(status);
    return text ? text : "Unknown Status";
}

void store_settings(HWND dialog) {
    if (!write_settings(viewer.settings_path)) {
        show_message(dialog, "The settings could not be saved in %s", viewer.settings_path);
    }
}

void list_source_directories(HWND dialog, const char* path) {
    settings_record& settings = viewer.current_settings;
    list_directories(dialog, path, kIdDirList, kIdSourceDirText, settings.FileSrcDir);
    lstrcpy(viewer.source_name.default_dir, settings.FileSrcDir);
}

void refresh_file_list(HWND dialog) {
    // The pattern is given inside the source directory, so the list does not depend on where
    // the working directory was left; a directory that has gone lists the working one.
    std::string pattern_path = entry_path(viewer.current_settings.FileSrcDir, viewer.list_pattern);
    if (!DlgDirList(dialog, pattern_path.data(), kIdFileList, 0, kFileAttributes)) {
        std::string pattern = viewer.list_pattern;
        DlgDirList(dialog, pattern.data(), kIdFileList, 0, kFileAttributes);
    }
    SetDlgItemText(dialog, kIdSourceName, viewer.source_name.typed);
    clear_file_info(dialog);
}

void list_source_directory(HWND dialog, const char* path) {
    list_source_directories(dialog, path);
    refresh_file_list(dialog);
}

void open_directory_entry(HWND dialog) {
    // The entry keeps its letter case: POSIX names are case-sensitive.
    char entry[kPathSize];
    DlgDirSelectEx(dialog, entry, sizeof entry, kIdDirList);
    if (!entry[0]) return;
    std::string path = entry_path(viewer.current_settings.FileSrcDir, entry);
    list_source_directory(dialog, path.c_str());
}

void swap_directories(HWND dialog) {
    settings_record& settings = viewer.current_settings;
    char source[kPathSize];
    lstrcpy(source, settings.FileSrcDir);
    lstrcpy(settings.FileSrcDir, settings.FileDstDir);
    lstrcpy(settings.FileDstDir, source);
    lstrcpy(viewer.source_name.default_dir, settings.FileSrcDir);
    lstrcpy(viewer.dest_name.default_dir, settings.FileDstDir);
    char path[kPathSize];
    lstrcpy(path, settings.FileSrcDir);
    list_source_directory(dialog, path);
}

void apply_source_lock(HWND dialog) {
    if (!viewer.lock_source) return;
    EnableWindow(GetDlgItem(dialog, kIdDirList), FALSE);
    EnableWindow(GetDlgItem(dialog, kIdDirsLabel), FALSE);
}

void show_query_failure(HWND dialog) {
    show_message(dialog, "%s:  %s", status_text(viewer.query_block.status), viewer.current_file);
}

bool read_name_field(HWND dialog, int id, file_name_record* record) {
    if (read_control_text(dialog, id, record->typed)) return true;
    show_message(dialog, "File name too long");
    return false;
}

bool check_name(HWND dialog, file_name_record* record, name_mode mode) {
    if (validate_file_name(record, mode)) return true;
    show_message(dialog, "%s", record->message);
    return false;
}

bool is_photo_cd_name(const file_name_record& record) {
    return extension_is(record.ext, ".pcd");
}

bool same_file(const char* a, const char* b) {
    if (lstrcmpi(a, b) == 0) return true;
    struct stat first, second;
    return stat(a, &first) == 0 && stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

bool may_replace(HWND dialog, const char* path) {
    // Existence is asked of the file system itself: a file that cannot be opened for reading
    // (OpenFile's test) may still be replaced, so it gets the question too.
    struct stat st;
    if (lstat(path, &st) != 0) return true;
    return MessageBox(dialog, kOverwriteQuestion, kSettingsSection, MB_ICONSTOP | MB_YESNO) ==
           IDYES;
}

void begin_preferences_mode(HWND dialog, const int* disabled_ids, int count) {
    SetDlgItemText(dialog, IDOK, "Save Settings");
    for (int i = 0; i < count; ++i) EnableWindow(GetDlgItem(dialog, disabled_ids[i]), FALSE);
}

void post_list_scroll(HWND dialog, int position) {
    PostMessage(GetDlgItem(dialog, kIdFileList), WM_VSCROLL, SB_THUMBPOSITION,
                MAKELPARAM(position, 0));
}

void remember_list_scroll(HWND dialog, int* position) {
    *position = GetScrollPos(GetDlgItem(dialog, kIdFileList), SB_VERT);
}

}  // namespace qzk
