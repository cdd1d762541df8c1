// The settings file "qzk.ini": normalised at every start, read into current_settings and
// saved_settings, written by the Preferences dialogs' "Save Settings". Every write goes through
// WritePrivateProfileString, which replaces the file as a whole (a new file renamed over the
// old one), so a crash never leaves it half-written. Directory texts are kept as written: POSIX
// file names are case-sensitive.
#include "settings_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/kernel.h"
#include "type_codes.h"
#include "viewer_state.h"

namespace qzk {
namespace {

constexpr char kCopyrightNotice[] = "Copyright (c) 2026 the Zivo JPEG developers";

constexpr char kCopyrightKey[] = "Copyright.";
constexpr char kVersionKey[] = "VersionID.";
constexpr char kSourceDirKey[] = "FileSrcDir";
constexpr char kDestDirKey[] = "FileDstDir";

// A number key and its defaults at normalisation and when read. At normalisation a 0 (or no
// number) is replaced by the default, except in the two quantisation keys, where 0 is a value.
struct number_key {
    const char* key;
    int16_t settings_record::*field;
    int16_t normal_default;
    int16_t read_default;
    bool keeps_zero;
};

constexpr int16_t kQuantDefault = 8;
constexpr int16_t kSampleReadDefault = 8;

// The eight numbers in the order of the file.
constexpr number_key kNumberKeys[] = {
    {"DispSrcTyp", &settings_record::DispSrcTyp, kTypeJpg, kTypeJpg, false},
    {"CompSrcTyp", &settings_record::CompSrcTyp, kTypeBmp, kTypeBmp, false},
    {"CompDstTyp", &settings_record::CompDstTyp, kTypeJpg, kTypeJpg, false},
    {"ExpnSrcTyp", &settings_record::ExpnSrcTyp, kTypeJpg, kTypeJpg, false},
    {"ExpnDstTyp", &settings_record::ExpnDstTyp, kTypeBmp, kTypeBmp, false},
    {"CompSample", &settings_record::CompSample, kResolutionMedium, kSampleReadDefault, false},
    {"CompYQuant", &settings_record::CompYQuant, kQuantDefault, kQuantDefault, true},
    {"CompCQuant", &settings_record::CompCQuant, kQuantDefault, kQuantDefault, true},
};

// Writes one key; false when the file could not be written.
bool write_key(const char* key, const char* value, const char* settings_path) {
    return WritePrivateProfileString(kSettingsSection, key, value, settings_path) != FALSE;
}

bool write_number(const char* key, int value, const char* settings_path) {
    char text[16];
    wsprintf(text, "%d", value);
    return write_key(key, text, settings_path);
}

// A number key as the record holds it: a value beyond the 16-bit field reads as no number (0),
// as a text that is not a number does, instead of wrapping into another value.
int16_t read_number(const char* key, int default_value, const char* settings_path) {
    UINT value = GetPrivateProfileInt(kSettingsSection, key, default_value, settings_path);
    return value > UINT(INT16_MAX) ? 0 : int16_t(value);
}

// Reads a directory key into `out` (kPathSize bytes); false when the value does not fit, in
// which case `out` is left empty rather than holding a cut path that names another directory.
bool read_directory(const char* key, const char* default_value, char* out,
                    const char* settings_path) {
    char value[kPathSize + 1];
    int length = GetPrivateProfileString(kSettingsSection, key, default_value, value, sizeof value,
                                         settings_path);
    if (length >= kPathSize) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, value, size_t(length) + 1);
    return true;
}

// Copies the start directory into `out` (kPathSize bytes), or leaves it empty when it does not
// fit (it cannot be a usable directory then).
void copy_directory(const char* directory, char* out) {
    size_t length = directory ? strnlen(directory, kPathSize) : 0;
    if (length == size_t(kPathSize)) length = 0;
    std::memcpy(out, directory, length);
    out[length] = '\0';
}

// A text the kernel allocated with malloc (_getcwd with no buffer).
struct free_deleter {
    void operator()(char* text) const { std::free(text); }
};
using owned_text = std::unique_ptr<char, free_deleter>;

// Whether `directory` can be made the working directory; `home` is made the working directory
// again at once, so that a relative directory checked next is taken from the same place.
bool directory_usable(const char* directory, const char* home) {
    if (_chdir(directory) != 0) return false;
    _chdir(home);
    return true;
}

// Step of the normalisation for one directory key: the key written back as it is read (with
// the start directory for an absent key), or the start directory when it does not fit.
void normalise_directory(const char* key, const char* start_directory, const char* settings_path) {
    char value[kPathSize];
    if (!read_directory(key, start_directory, value, settings_path)) {
        copy_directory(start_directory, value);
    }
    write_key(key, value, settings_path);
}

// The directory check of one key: a directory that cannot be entered is replaced by the start
// directory.
void check_directory(const char* key, const char* start_directory, const char* home,
                     const char* settings_path) {
    char value[kPathSize];
    if (read_directory(key, "", value, settings_path) && directory_usable(value, home)) return;
    write_key(key, start_directory, settings_path);
}

bool settings_file_exists(const char* settings_path) {
    OFSTRUCT info;
    return OpenFile(settings_path, &info, OF_EXIST) != HFILE_ERROR;
}

}  // namespace

int init_settings_file(const char* start_directory, const char* settings_path) {
    // The working directory as it is now; null when it cannot be found (it was removed).
    owned_text remembered(_getcwd(nullptr, 0));
    const char* home = remembered ? remembered.get() : start_directory;

    write_key(kCopyrightKey, kCopyrightNotice, settings_path);
    write_key(kVersionKey, kVersionText, settings_path);
    normalise_directory(kSourceDirKey, start_directory, settings_path);
    normalise_directory(kDestDirKey, start_directory, settings_path);
    for (const number_key& n : kNumberKeys) {
        int value = read_number(n.key, n.normal_default, settings_path);
        if (value == 0 && !n.keeps_zero) value = n.normal_default;
        write_number(n.key, value, settings_path);
    }

    // An empty destination directory skips the checks of this start.
    char destination[kPathSize];
    if (read_directory(kDestDirKey, "", destination, settings_path) && destination[0] == '\0') {
        return settings_file_exists(settings_path) ? 1 : 0;
    }
    check_directory(kDestDirKey, start_directory, home, settings_path);
    check_directory(kSourceDirKey, start_directory, home, settings_path);

    // The checks leave the working directory where it was; the start directory stands in only
    // when that one has gone.
    _chdir(start_directory);
    if (remembered) _chdir(remembered.get());
    return settings_file_exists(settings_path) ? 1 : 0;
}

int read_settings(const char* start_directory, const char* settings_path) {
    settings_record& settings = viewer.current_settings;
    for (auto [key, field] : {std::pair{kSourceDirKey, &settings.FileSrcDir},
                              std::pair{kDestDirKey, &settings.FileDstDir}}) {
        if (!read_directory(key, start_directory, *field, settings_path)) {
            copy_directory(start_directory, *field);
        }
    }
    for (const number_key& n : kNumberKeys) {
        settings.*n.field = read_number(n.key, n.read_default, settings_path);
    }
    viewer.saved_settings = settings;
    return 1;
}

int write_settings(const char* settings_path) {
    const settings_record& saved = viewer.saved_settings;
    bool written = write_key(kSourceDirKey, saved.FileSrcDir, settings_path);
    written = write_key(kDestDirKey, saved.FileDstDir, settings_path) && written;
    for (const number_key& n : kNumberKeys) {
        written = write_number(n.key, saved.*n.field, settings_path) && written;
    }
    return written ? 1 : 0;
}

}  // namespace qzk
