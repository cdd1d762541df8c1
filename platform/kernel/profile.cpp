// Profile (INI) files: GetPrivateProfileString, GetPrivateProfileInt, WritePrivateProfileString.
//
// The file is read afresh at every call (no cache, so another program's change is seen at
// once). A write builds the whole new text and writes it as a new version of the file
// (files_replacement.cpp): a new file beside the old one, flushed to disk and renamed over it
// with the old file's owner and mode, so that a crash at any moment leaves either the old file
// or the new one, never a mixture. Only regular files are read or replaced: a FIFO would block
// the reader, a device would feed it without end or be replaced by the writer.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "kernel_internal.h"
#include "platform/kernel.h"

namespace zivo {
namespace {

// Test control: when >= 0, the next write stops after this many bytes of the new file and the
// process is killed, as a crash or power loss would.
std::atomic<long> crash_after_bytes{-1};

// A settings file holds a few hundred bytes; a larger file than this is not read (a call then
// gives its defaults and a write fails), so that no file can make the reader take all memory.
constexpr size_t kLargestProfileFile = 1 << 20;

struct ProfileText {
    std::vector<std::string> lines;  // without their '\n'; a '\r' before it stays in the line
    std::string newline = "\n";      // the file's own line ending, used for new lines
    std::string original;            // the file's bytes as read
    bool existed = false;
};

std::string trim(const std::string& text) {
    size_t start = text.find_first_not_of(" \t\r");
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(start, end - start + 1);
}

bool same_name(const std::string& a, const char* b) {
    return lstrcmpi(a.c_str(), b) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string> section_of(const std::string& line) {
    std::string t = trim(line);
    if (t.size() < 2 || t[0] != '[') return std::nullopt;
    size_t close = t.find(']');
    if (close == std::string::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; comments (';') and other lines have none.
std::optional<std::string> key_of(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

std::string value_of(const std::string& line) {
    return trim(line.substr(line.find('=') + 1));
}

// Reads the file; false when it cannot be read, is no regular file or is larger than a settings
// file can be (an absent file reads as empty).
bool load(const char* file, ProfileText& text) {
    int fd = open_regular(file, O_RDONLY);
    if (fd < 0) return errno == ENOENT;
    std::string all;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || all.size() + size_t(n) > kLargestProfileFile) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        all.append(buffer, size_t(n));
    }
    ::close(fd);
    text.existed = true;
    text.original = all;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        text.lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    if (!text.lines.empty() && !text.lines[0].empty() && text.lines[0].back() == '\r') {
        text.newline = "\r\n";
    }
    return true;
}

// Where a section's lines lie: its header line and one past its last line.
struct SectionRange {
    size_t header;
    size_t end;
};

std::optional<SectionRange> find_section(const ProfileText& text, const char* section) {
    for (size_t i = 0; i < text.lines.size(); ++i) {
        std::optional<std::string> name = section_of(text.lines[i]);
        if (!name || !same_name(*name, section)) continue;
        size_t end = i + 1;
        while (end < text.lines.size() && !section_of(text.lines[end])) ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> find_key(const ProfileText& text, const SectionRange& range,
                               const char* key) {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        std::optional<std::string> name = key_of(text.lines[i]);
        if (name && same_name(*name, key)) return i;
    }
    return std::nullopt;
}

// Copies a list of texts, each ending in '\0', with one more '\0' after the last, cut to fit.
int copy_list(const std::vector<std::string>& items, char* buffer, int size) {
    if (size < 2) return copy_cut("", buffer, size);
    int used = 0;
    for (const std::string& item : items) {
        int room = size - 1 - used;  // keep one byte for the closing '\0'
        if (room <= 1) break;
        used += copy_cut(item, buffer + used, room) + 1;
    }
    buffer[used] = '\0';
    return used > 0 ? used - 1 : 0;
}

bool write_all(int fd, const std::string& data) {
    size_t done = 0;
    long crash_at = crash_after_bytes.load();
    while (done < data.size()) {
        size_t chunk = data.size() - done;
        if (crash_at >= 0) {
            if (size_t(crash_at) <= done) ::kill(::getpid(), SIGKILL);
            chunk = std::min(chunk, size_t(crash_at) - done);
        }
        ssize_t n = ::write(fd, data.data() + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    if (crash_at >= 0) ::kill(::getpid(), SIGKILL);
    return true;
}

// Replaces the file with the text as a new version of it (owner and mode kept; through a
// symbolic link the file it points at is replaced, not the link). On any failure the old file
// is untouched and the new one removed; a read-only file, or one that is no regular file, is
// refused before anything is written.
bool store(const char* name, const ProfileText& text) {
    std::string data;
    for (const std::string& line : text.lines) data += line + "\n";
    if (text.existed && data == text.original) return true;  // nothing changes: no rewrite
    Replacement r;
    if (!begin_replacement(name, r)) return false;
    if (!write_all(r.fd, data)) {
        abandon_replacement(r);
        return false;
    }
    return commit_replacement(r);
}

// Runs a profile call; an exception (no memory) gives the call's failure instead of leaving
// through the C interface.
template <typename Result, typename Body>
Result without_exceptions(Result failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

bool has_line_break(const char* text) {
    return text && std::strpbrk(text, "\r\n");
}

// The three entries' work, below their checks of the arguments.
int read_string(LPCSTR section, LPCSTR key, LPCSTR default_value, LPSTR buffer, int size,
                LPCSTR file) {
    std::string fallback = trim(default_value ? default_value : "");
    ProfileText text;
    if (!file || !load(file, text)) return copy_cut(fallback, buffer, size);
    if (!section) {
        std::vector<std::string> names;
        for (const std::string& line : text.lines) {
            if (auto name = section_of(line)) names.push_back(*name);
        }
        return copy_list(names, buffer, size);
    }
    auto range = find_section(text, section);
    if (!key) {
        std::vector<std::string> keys;
        for (size_t i = range ? range->header + 1 : 0; range && i < range->end; ++i) {
            if (auto name = key_of(text.lines[i])) keys.push_back(*name);
        }
        return copy_list(keys, buffer, size);
    }
    std::optional<size_t> line = range ? find_key(text, *range, key) : std::nullopt;
    if (!line) return copy_cut(fallback, buffer, size);
    return copy_cut(value_of(text.lines[*line]), buffer, size);
}

UINT read_number(LPCSTR section, LPCSTR key, int default_value, LPCSTR file) {
    ProfileText text;
    if (!file || !load(file, text)) return UINT(default_value);
    auto range = find_section(text, section);
    std::optional<size_t> line = range ? find_key(text, *range, key) : std::nullopt;
    if (!line) return UINT(default_value);
    std::string value = value_of(text.lines[*line]);
    uint64_t number = 0;
    for (char c : value) {
        if (c < '0' || c > '9') break;
        number = number * 10 + unsigned(c - '0');
        if (number > 0xFFFFFFFFu) number = 0xFFFFFFFFu;
    }
    return UINT(number);
}

BOOL write_string(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    ProfileText text;
    if (!load(file, text)) return FALSE;
    auto range = find_section(text, section);
    auto& lines = text.lines;
    if (!key) {
        if (!range) return TRUE;
        lines.erase(lines.begin() + long(range->header), lines.begin() + long(range->end));
        return store(file, text);
    }
    const std::string cr = text.newline == "\r\n" ? "\r" : "";
    std::optional<size_t> line = range ? find_key(text, *range, key) : std::nullopt;
    if (!value) {
        if (!line) return TRUE;
        lines.erase(lines.begin() + long(*line));
        return store(file, text);
    }
    if (line) {
        lines[*line] = *key_of(lines[*line]) + "=" + value + cr;
        return store(file, text);
    }
    std::string entry = std::string(key) + "=" + value + cr;
    if (!range) {
        if (!lines.empty() && !trim(lines.back()).empty()) lines.push_back(cr);
        lines.push_back("[" + std::string(section) + "]" + cr);
        lines.push_back(entry);
        return store(file, text);
    }
    // After the section's last entry, before the blank lines that separate it from the next.
    size_t at = range->end;
    while (at > range->header + 1 && trim(lines[at - 1]).empty()) --at;
    lines.insert(lines.begin() + long(at), entry);
    return store(file, text);
}

}  // namespace
}  // namespace zivo

// Copies the key's value (spaces around it removed), or the default when the file, the section
// or the key is absent, cut to size - 1 characters; returns the characters copied. Section and
// key are compared without regard to case. A null key lists the section's keys, a null section
// the file's sections, each ending in '\0' with one more '\0' after the last. A name without a
// directory is taken in the working directory (Windows would look in its own directory). A name
// that leads to no regular file, or a file larger than 1 MiB, reads as unreadable (defaults).
extern "C" int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR default_value,
                                       LPSTR buffer, int size, LPCSTR file) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    return zivo::without_exceptions(
        0, [&] { return zivo::read_string(section, key, default_value, buffer, size, file); });
}

// The default when the key is absent; otherwise the value's leading decimal digits (0 when it
// does not start with one, also for a negative number, as Windows returns). Saturates at the
// largest UINT instead of wrapping.
extern "C" UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int default_value, LPCSTR file) {
    if (!section || !key) return UINT(default_value);
    return zivo::without_exceptions(
        UINT(default_value), [&] { return zivo::read_number(section, key, default_value, file); });
}

// Sets a key, creating the file, the section ("[section]" after a blank line at the end) and the
// key (after the section's last entry) as needed; an existing key's line is rewritten in place
// with its own spelling of the key. A null value removes the key, a null key the whole section.
// Every other line is kept as it was. Returns FALSE, leaving the file as it was, when it cannot
// be read or replaced (also a read-only file, and a name that leads to no regular file: a
// device behind a link is never replaced) or when a name or value holds a line break (it would
// corrupt the file). The file's owner and mode are kept.
extern "C" BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (!section && !key && !value) return TRUE;  // flushing a cache: there is none
    if (!section || !*section || !file || !*file) return FALSE;
    if (zivo::has_line_break(section) || zivo::has_line_break(key) || zivo::has_line_break(value) ||
        std::strchr(section, ']') || (key && (std::strchr(key, '=') || !*key))) {
        return FALSE;
    }
    return zivo::without_exceptions(BOOL(FALSE),
                                    [&] { return zivo::write_string(section, key, value, file); });
}

extern "C" void zivo_set_profile_crash_point(long bytes) {
    zivo::crash_after_bytes.store(bytes);
}
