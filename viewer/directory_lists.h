// The directory lists of the Display, Expand and Path Preferences dialogs: a list box of the
// subdirectories of one directory with that directory's full path in a static text beside it.
#pragma once

#include <string>

#include "platform/types.h"
#include "viewer_limits.h"

namespace qzk {

// Lists the subdirectories of `path` in list `list_id` and writes the directory's full path into
// static `static_id` (DlgDirList: the directory becomes the working directory); a directory that
// no longer exists lists the working directory instead. Copies the path now shown into
// `directory`. A full path that does not fit kPathSize is refused with a message and
// `directory`, as it was, is listed again; returns false then.
bool list_directories(HWND dialog, const char* path, int list_id, int static_id,
                      char (&directory)[kPathSize]);
// The path of a list entry ("name/" or "../" from DlgDirSelectEx) inside `directory`; the entry
// alone when `directory` is empty.
std::string entry_path(const char* directory, const char* entry);
// Copies the whole text of control `id` into `text`; false, leaving `text` empty, when it does
// not fit kPathSize (a cut path would name another file or directory).
bool read_control_text(HWND dialog, int id, char (&text)[kPathSize]);

}  // namespace qzk
