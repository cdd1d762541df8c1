// DlgDirList and DlgDirSelect on POSIX: a list box of the subdirectories ("[name]", with "[..]"
// below the root) and of the ordinary files of a directory that match a pattern, and the
// selection read back as "name/" for a directory or the name of a file. There are no drives:
// DDL_DRIVES adds nothing. Names starting with '.' are the hidden files of POSIX and are listed
// only with DDL_HIDDEN. Patterns use '*' and '?' and compare without regard to letter case, so
// "*.jpg" finds PHOTO.JPG; "*.*" is every name, as it was on DOS.
#include <dirent.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dialog_internal.h"

namespace zivo {

namespace {

constexpr int kSelectBuffer = 80;  // the system's name buffers: 79 characters and the end

bool is_directory(const std::string& path) {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool matches(const std::string& pattern, const std::string& name) {
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

bool name_less(const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
}

// The entries of the working directory for the list, in the order they are shown: "[..]", the
// other directories, then the files, each part sorted without regard to case.
std::vector<std::string> entries(const std::string& pattern, UINT attributes) {
    std::vector<std::string> dirs, files;
    bool hidden = (attributes & DDL_HIDDEN) != 0;
    bool want_files = !(attributes & DDL_EXCLUSIVE);
    bool want_dirs = (attributes & DDL_DIRECTORY) != 0;
    DIR* d = opendir(".");
    if (!d) return {};
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (name[0] == '.' && !hidden) continue;
        struct stat st;
        if (stat(name.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (want_dirs) dirs.push_back(name);
        } else if (S_ISREG(st.st_mode)) {
            bool read_only = access(name.c_str(), W_OK) != 0;
            if (read_only && !(attributes & DDL_READONLY) && (attributes & DDL_EXCLUSIVE)) continue;
            if (want_files && matches(pattern, name)) files.push_back(name);
        }
    }
    closedir(d);
    std::sort(dirs.begin(), dirs.end(), name_less);
    std::sort(files.begin(), files.end(), name_less);
    std::vector<std::string> out;
    char cwd[4096];
    if (want_dirs && getcwd(cwd, sizeof cwd) && strcmp(cwd, "/") != 0) out.push_back("[..]");
    for (const std::string& n : dirs) out.push_back("[" + n + "]");
    for (const std::string& n : files) out.push_back(n);
    return out;
}

}  // namespace

}  // namespace zivo

using namespace zivo;

extern "C" int DlgDirList(HWND dialog, LPSTR path_spec, int list_id, int static_id,
                          UINT attributes) {
    std::string path_text = path_spec && *path_spec ? path_spec : "*";
    std::string dir, pattern;
    if (is_directory(path_text)) {
        dir = path_text;
        pattern = "*";
    } else {
        size_t slash = path_text.rfind('/');
        if (slash == std::string::npos) {
            pattern = path_text;
        } else {
            dir = slash == 0 ? "/" : path_text.substr(0, slash);
            pattern = path_text.substr(slash + 1);
            if (pattern.empty()) pattern = "*";
        }
    }
    if (!dir.empty()) {
        if (!is_directory(dir) || chdir(dir.c_str()) != 0) return FALSE;
    }
    // Only the pattern stays in the caller's buffer (never longer than what was there).
    if (path_spec && pattern.size() <= strlen(path_spec)) {
        memcpy(path_spec, pattern.c_str(), pattern.size() + 1);
    }
    if (static_id) {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) SetDlgItemText(dialog, static_id, cwd);
    }
    if (list_id) {
        HWND list = GetDlgItem(dialog, list_id);
        if (!list) return FALSE;
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const std::string& e : entries(pattern, attributes))
            SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1),
                        reinterpret_cast<LPARAM>(e.c_str()));
    }
    return TRUE;
}

extern "C" BOOL DlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int list_id) {
    if (!buffer || size <= 0) return FALSE;
    buffer[0] = 0;
    HWND list = GetDlgItem(dialog, list_id);
    if (!list) return FALSE;
    int sel = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
    if (sel < 0) return FALSE;
    int len = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
    if (len < 0) return FALSE;
    std::string item(static_cast<size_t>(len), '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(item.data()));
    bool directory = item.size() >= 2 && item.front() == '[' && item.back() == ']';
    std::string out = directory ? item.substr(1, item.size() - 2) + "/" : item;
    size_t n = std::min(out.size(), static_cast<size_t>(size) - 1);
    memcpy(buffer, out.data(), n);
    buffer[n] = 0;
    return directory ? TRUE : FALSE;
}

extern "C" BOOL DlgDirSelect(HWND dialog, LPSTR buffer, int list_id) {
    return DlgDirSelectEx(dialog, buffer, kSelectBuffer, list_id);
}
