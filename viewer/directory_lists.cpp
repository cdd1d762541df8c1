// The directory lists of the file and path dialogs, over DlgDirList and the static text it fills.
#include "directory_lists.h"

#include "platform/kernel.h"
#include "platform/user.h"
#include "show_message.h"

namespace qzk {
namespace {

// Subdirectories only, each as "[name]", with "[..]" first below the root (there are no drives).
constexpr UINT kDirectoryAttributes = DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY;

// DlgDirList leaves the file pattern in its buffer, so it works on a copy of the path.
bool list_path(HWND dialog, const char* path, int list_id, int static_id) {
    std::string scratch = path ? path : "";
    return DlgDirList(dialog, scratch.data(), list_id, static_id, kDirectoryAttributes) != 0;
}

}  // namespace

bool list_directories(HWND dialog, const char* path, int list_id, int static_id,
                      char (&directory)[kPathSize]) {
    if (!list_path(dialog, path, list_id, static_id)) list_path(dialog, ".", list_id, static_id);
    char shown[kPathSize];
    if (read_control_text(dialog, static_id, shown)) {
        lstrcpy(directory, shown);
        return true;
    }
    show_message(dialog, "Directory path too long:  %s", path ? path : "");
    if (!list_path(dialog, directory, list_id, static_id) ||
        !read_control_text(dialog, static_id, shown)) {
        // The previous directory has gone as well: the root is always there and short.
        list_path(dialog, "/", list_id, static_id);
        lstrcpy(directory, "/");
    }
    return false;
}

std::string entry_path(const char* directory, const char* entry) {
    std::string path = directory ? directory : "";
    if (!path.empty() && path.back() != '/') path += '/';
    return path + (entry ? entry : "");
}

bool read_control_text(HWND dialog, int id, char (&text)[kPathSize]) {
    text[0] = '\0';
    HWND control = GetDlgItem(dialog, id);
    if (!control || GetWindowTextLength(control) >= kPathSize) return false;
    GetDlgItemText(dialog, id, text, kPathSize);
    return true;
}

}  // namespace qzk
