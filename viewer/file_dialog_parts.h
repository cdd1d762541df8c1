// What the Display dialog and the Expand dialog share: the source directory and its file list,
// the header query of the chosen file, the name fields, the remembered scroll position of the
// file list, preferences mode and the question before an existing file is replaced.
#pragma once

#include "file_names.h"
#include "header_query.h"
#include "platform/types.h"

namespace qzk {

// Lists the subdirectories of `path` (list 532, static 523) and takes the directory shown as the
// source directory (FileSrcDir and the default directory of source_name).
void list_source_directories(HWND dialog, const char* path);
// Lists the files of the source directory that match list_pattern (list 531), puts the typed
// text of source_name into 521 and empties the information panel.
void refresh_file_list(HWND dialog);
// Both of the above: the whole listing of a new source directory.
void list_source_directory(HWND dialog, const char* path);
// Lists the directory of a double-clicked entry of list 532.
void open_directory_entry(HWND dialog);
// Exchanges the source and destination directories and lists the new source directory.
void swap_directories(HWND dialog);
// Disables the directory list and its label while the source directory is locked.
void apply_source_lock(HWND dialog);

// Shows the status text of a failed query with the file: "Invalid File Header:  /photos/a.jpg".
void show_query_failure(HWND dialog);

// Reads name field `id` into record->typed; a text that does not fit is refused with a message.
bool read_name_field(HWND dialog, int id, file_name_record* record);
// Checks record in `mode`; shows the reason and returns false when the name is not usable.
bool check_name(HWND dialog, file_name_record* record, name_mode mode);
// True when the record's extension is ".pcd" (no code of this system reads Photo CD images).
bool is_photo_cd_name(const file_name_record& record);
// True when the two paths name the same file: equal without regard to letter case, or one file
// reached by two paths.
bool same_file(const char* a, const char* b);
// Asks before an existing output file would be replaced; true when it does not exist or the
// user answers Yes. Nothing is written or opened for writing here.
bool may_replace(HWND dialog, const char* path);

// Writes saved_settings to the settings file; a write that could not be made (a read-only file,
// a full disk) is reported with the file's path, so no preference is lost without a word.
void store_settings(HWND dialog);
// Preferences mode: button 1 becomes "Save Settings" and the name controls are disabled.
void begin_preferences_mode(HWND dialog, const int* disabled_ids, int count);
// Posts the remembered scroll position to list 531, to take effect once it is filled.
void post_list_scroll(HWND dialog, int position);
// Stores the scroll position of list 531 in `position`.
void remember_list_scroll(HWND dialog, int* position);

}  // namespace qzk
