// File names typed by the user or picked from a list: completed with a default directory and
// extension, checked against the types an operation allows, and the extensions and list pattern
// of the Display and Expand dialogs derived from their type buttons. On POSIX: '/' separates,
// there are no drives (the drive part is always empty), names keep their letter case, and
// extensions compare without regard to case.
#pragma once

#include "platform/kernel.h"
#include "viewer_limits.h"
#include "zivojpeg.h"

namespace qzk {

// A typed name and its parts. After a successful check `typed` holds the full path.
struct file_name_record {
    char typed[kPathSize] = "";           // the name as typed or selected
    char full_path[kPathSize] = "";       // directory, name and extension after completion
    char drive[_MAX_DRIVE] = "";          // always empty on POSIX
    char dir[kPathSize] = "";             // directory with its trailing '/', or empty
    char name[kPathSize] = "";            // file name without extension
    char ext[kPathSize] = "";             // extension with its dot
    char default_ext[kPathSize] = "";     // extension used when the name has none
    char default_dir[kPathSize] = "";     // directory used when the name has none
    char name_ext[kPathSize] = "";        // name followed by ext
    char message[kNameMessageSize] = "";  // reason of the last failed check, or empty
};

// Result flags of split_file_name: what the completed name has.
constexpr int kNameHasDrive = 16;
constexpr int kNameHasDir = 8;
constexpr int kNameHasName = 4;
constexpr int kNameHasExt = 2;
constexpr int kNameHasWildcard = 1;  // the full path holds '*' or '?'
// The completed name does not fit a kPathSize field; it is returned alone and the parts are left
// empty (nothing is cut).
constexpr int kNameTooLong = 32;

// What a checked name is for; each mode accepts its own extensions.
enum class name_mode {
    jpeg_file,       // source of an expansion with type ".&JPG": ".jpg"
    jpeg_dib,        // source of an expansion with type ".BM&P": ".bmp"
    output_image,    // output of an expansion: ".bmp", ".tif", ".tga"
    display_source,  // Display dialog and command line: ".bmp", ".tif", ".tga", ".jpg", ".pcd"
};

// The dialog whose type buttons set_type_extensions reads.
enum class dialog_kind { display, expand };

// Fills drive, dir, name, ext, full_path and name_ext from typed and the defaults; returns the
// kNameHas... flags of the completed name, or kNameTooLong when it does not fit.
int split_file_name(file_name_record* record);
// Completes and checks the name: 1 when usable (typed then holds the full path), else 0 with
// the reason in message ("Wildcard in File Name", "No filename specified", "Invalid File
// Extension", or "File name too long" when the completed name does not fit kPathSize).
int validate_file_name(file_name_record* record, name_mode mode);
// Sets list_pattern and the extensions of source_name and dest_name from the type codes of a
// dialog (the display dialog passes 0 as destination code).
void set_type_extensions(dialog_kind kind, int source_code, int destination_code);
// Whether the JPEG file described by query can be expanded into a file with dest's extension.
bool conversion_supported(const jpeg_control& query, const file_name_record& dest);
// True when ext (with its dot) equals wanted without regard to letter case.
bool extension_is(const char* ext, const char* wanted);

}  // namespace qzk
