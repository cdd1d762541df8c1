// File names typed by the user or picked from a list: split into their parts, completed with the
// record's default directory and extension, checked against the extensions an operation allows;
// and the extensions and list pattern that the dialogs' type buttons stand for.
#include "file_names.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "type_codes.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// The fixed reasons of a failed check, shown by the dialogs as they are.
constexpr char kWildcardMessage[] = "Wildcard in File Name";
constexpr char kNoNameMessage[] = "No filename specified";
constexpr char kBadExtensionMessage[] = "Invalid File Extension";
constexpr char kTooLongMessage[] = "File name too long";

// The low byte of pixel_format holds the pixel format code; the high byte holds flags.
constexpr uint16_t kPixelFormatCodeMask = 0x00FF;

// The parts of one path: the directory up to and including its last '/', the name, and the
// extension from the last '.' of the final element (so ".tif" alone is an extension with an
// empty name). "." and ".." are names: they are directories, not extensions.
struct path_parts {
    std::string_view dir;
    std::string_view name;
    std::string_view ext;
};

path_parts split_path(std::string_view path) {
    size_t slash = path.rfind('/');
    size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
    std::string_view base = path.substr(base_start);
    size_t dot = base.rfind('.');
    if (dot == std::string_view::npos || base == "." || base == "..") dot = base.size();
    return {path.substr(0, base_start), base.substr(0, dot), base.substr(dot)};
}

// The text of a record field, or nothing when it has no terminator within the field (a field
// filled past its end by a caller is refused as too long rather than read beyond).
bool field_text(const char (&field)[kPathSize], std::string_view* text) {
    size_t length = strnlen(field, kPathSize);
    if (length == kPathSize) return false;
    *text = std::string_view(field, length);
    return true;
}

void store(char (&field)[kPathSize], std::string_view text) {
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
}

void set_message(file_name_record* record, const char* text) {
    lstrcpy(record->message, text);
}

// The extensions each check accepts.
bool mode_accepts(name_mode mode, const char* ext) {
    auto any_of = [ext](std::initializer_list<const char*> wanted) {
        for (const char* w : wanted) {
            if (extension_is(ext, w)) return true;
        }
        return false;
    };
    switch (mode) {
        case name_mode::jpeg_file:
            return any_of({".jpg"});
        case name_mode::jpeg_dib:
            return any_of({".bmp"});
        case name_mode::output_image:
            return any_of({".bmp", ".tif", ".tga"});
        case name_mode::display_source:
            return any_of({".bmp", ".tif", ".tga", ".jpg", ".pcd"});
    }
    return false;
}

// The extension of a source type button; 701 and 706 (the JPEG DIB) are both BMP files.
const char* source_extension(int code) {
    switch (code) {
        case kTypeTif:
            return ".tif";
        case kTypeTga:
            return ".tga";
        case kTypePcd:
            return ".pcd";
        case kTypeJpg:
            return ".jpg";
        default:
            return ".bmp";
    }
}

// The extension of an output type button; there is no Photo CD output.
const char* destination_extension(int code) {
    switch (code) {
        case kTypeTif:
            return ".tif";
        case kTypeTga:
            return ".tga";
        case kTypeJpg:
            return ".jpg";
        default:
            return ".bmp";
    }
}

void set_extensions(file_name_record* record, const char* ext) {
    lstrcpy(record->ext, ext);
    lstrcpy(record->default_ext, ext);
}

}  // namespace

int split_file_name(file_name_record* record) {
    std::string_view typed, default_ext, default_dir;
    bool readable = field_text(record->typed, &typed) &&
                    field_text(record->default_ext, &default_ext) &&
                    field_text(record->default_dir, &default_dir);
    path_parts parts = split_path(readable ? typed : std::string_view());
    if (parts.ext.empty()) parts.ext = split_path(default_ext).ext;
    // There are no drives: a name without a directory takes the default directory's, and a name
    // with one (absolute or relative) keeps its own.
    std::string dir(parts.dir);
    if (dir.empty() && !default_dir.empty()) {
        dir = default_dir;
        if (dir.back() != '/') dir += '/';
    }
    std::string full_path = dir;
    full_path.append(parts.name).append(parts.ext);

    record->drive[0] = '\0';
    if (!readable || full_path.size() >= size_t(kPathSize)) {
        // Nothing is cut: the parts stay empty and the check refuses the name.
        for (char* field :
             {record->full_path, record->dir, record->name, record->ext, record->name_ext}) {
            field[0] = '\0';
        }
        return kNameTooLong;
    }
    store(record->dir, dir);
    store(record->name, parts.name);
    store(record->ext, parts.ext);
    store(record->full_path, full_path);
    store(record->name_ext, full_path.substr(dir.size()));

    int flags = 0;
    if (!dir.empty()) flags |= kNameHasDir;
    if (!parts.name.empty()) flags |= kNameHasName;
    if (!parts.ext.empty()) flags |= kNameHasExt;
    if (full_path.find_first_of("*?") != std::string::npos) flags |= kNameHasWildcard;
    return flags;
}

int validate_file_name(file_name_record* record, name_mode mode) {
    record->message[0] = '\0';
    int flags = split_file_name(record);
    if (flags & kNameTooLong) {
        set_message(record, kTooLongMessage);
        return 0;
    }
    if (flags & kNameHasWildcard) {
        set_message(record, kWildcardMessage);
        return 0;
    }
    if (flags == 0) {
        set_message(record, kNoNameMessage);
        return 0;
    }
    if (!mode_accepts(mode, record->ext)) {
        set_message(record, kBadExtensionMessage);
        return 0;
    }
    lstrcpy(record->typed, record->full_path);
    return 1;
}

void set_type_extensions(dialog_kind kind, int source_code, int destination_code) {
    // The Expand dialog reads only JPEG sources and writes no JPEG output; the codes are mapped
    // for the extensions only, the stored codes stay as they are.
    if (kind == dialog_kind::expand) {
        if (source_code != kTypeJpg && source_code != kTypeJpegDib) source_code = kTypeJpg;
        if (destination_code == kTypeJpg || destination_code == kTypeJpegDib) {
            destination_code = kTypeBmp;
        }
    }
    const char* source_ext = source_extension(source_code);
    lstrcpy(viewer.list_pattern, "*");
    lstrcat(viewer.list_pattern, source_ext);
    set_extensions(&viewer.source_name, source_ext);
    set_extensions(&viewer.dest_name, destination_extension(destination_code));
}

bool conversion_supported(const jpeg_control& query, const file_name_record& dest) {
    // Each extension is compared whole and without regard to case, as the library writes ".TGA"
    // as a Targa file: a substring test would let ".t" or "." through.
    const char* ext = dest.ext;
    switch (query.pixel_format & kPixelFormatCodeMask) {
        case JPG_8:  // a grey JPEG image
        case JPG_24:
        case RGB_888:
            return extension_is(ext, ".tga") || extension_is(ext, ".tif") ||
                   extension_is(ext, ".bmp");
        default:
            return false;
    }
}

bool extension_is(const char* ext, const char* wanted) {
    return ext && wanted && lstrcmpi(ext, wanted) == 0;
}

}  // namespace qzk
