// The Expand dialog ("EXPD2IMG"): a JPEG file (a JFIF file or a JPEG DIB) from the source
// directory and the BMP, TIFF or Targa file it is expanded into in the destination directory;
// in preferences mode only the directories and types, saved with "Save Settings". The dialog
// only chooses and checks: the expansion that follows writes the file.
#include "file_dialog_parts.h"
#include "file_dialogs.h"
#include "file_info_panel.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "settings_file.h"
#include "show_message.h"
#include "type_codes.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

// The controls preferences mode disables: only the directories and the types are edited there.
constexpr int kPreferencesDisabled[] = {kIdNameLabel, kIdSourceName, kIdSaveAsLabel,
                                        kIdDestName,  kIdFilesLabel, kIdFileList};

void end_expand_dialog(HWND dialog, int result) {
    remember_list_scroll(dialog, &viewer.expand_list_scroll);
    EndDialog(dialog, result);
}

void set_extensions_from_buttons() {
    const settings_record& settings = viewer.current_settings;
    set_type_extensions(dialog_kind::expand, settings.ExpnSrcTyp, settings.ExpnDstTyp);
}

// Puts the name and extension of both records into 521 and 522.
void show_names(HWND dialog) {
    SetDlgItemText(dialog, kIdSourceName, viewer.source_name.name_ext);
    SetDlgItemText(dialog, kIdDestName, viewer.dest_name.name_ext);
}

BOOL init_expand_dialog(HWND dialog) {
    settings_record& settings = viewer.current_settings;
    file_name_record& source = viewer.source_name;
    file_name_record& dest = viewer.dest_name;
    lstrcpy(source.default_dir, settings.FileSrcDir);
    lstrcpy(dest.default_dir, settings.FileDstDir);
    list_source_directories(dialog, settings.FileSrcDir);
    apply_source_lock(dialog);
    set_extensions_from_buttons();
    refresh_file_list(dialog);
    lstrcpy(dest.name, source.name);
    zivo_wsnprintf(source.typed, kPathSize, "%s%s", source.name, source.ext);
    zivo_wsnprintf(dest.typed, kPathSize, "%s%s", dest.name, dest.ext);
    SetDlgItemText(dialog, kIdSourceName, source.typed);
    SetDlgItemText(dialog, kIdDestName, dest.typed);
    SetDlgItemText(dialog, kIdDestDirText, dest.default_dir);
    CheckRadioButton(dialog, kTypeJpg, kTypeJpegDib, settings.ExpnSrcTyp);
    CheckRadioButton(dialog, kTypeBmp, kTypeTga, settings.ExpnDstTyp);
    if (viewer.preferences_mode) {
        begin_preferences_mode(dialog, kPreferencesDisabled,
                               sizeof kPreferencesDisabled / sizeof kPreferencesDisabled[0]);
    }
    post_list_scroll(dialog, viewer.expand_list_scroll);
    clear_file_info(dialog);
    return TRUE;
}

// A JPEG file picked from the list: the output takes its name, the output type's extension and
// the destination directory; the panel shows the JPEG file's header.
void select_expand_file(HWND dialog) {
    file_name_record& source = viewer.source_name;
    file_name_record& dest = viewer.dest_name;
    DlgDirSelectEx(dialog, source.typed, kPathSize, kIdFileList);
    split_file_name(&source);
    lstrcpy(dest.typed, source.name);
    split_file_name(&dest);
    show_names(dialog);
    lstrcpy(viewer.expand_destination, dest.full_path);
    lstrcpy(viewer.current_file, source.full_path);
    query_header(0, viewer.current_file);
    show_file_info(dialog);
}

// ".&JPG" or ".BM&P": both name fields start again from their extensions.
void choose_jpeg_type(HWND dialog, int type) {
    viewer.current_settings.ExpnSrcTyp = static_cast<int16_t>(type);
    set_extensions_from_buttons();
    file_name_record& source = viewer.source_name;
    file_name_record& dest = viewer.dest_name;
    lstrcpy(source.typed, source.default_ext);
    split_file_name(&source);
    lstrcpy(dest.typed, dest.default_ext);
    split_file_name(&dest);
    show_names(dialog);
    refresh_file_list(dialog);
}

// An output type: the output keeps its name with the new extension.
void choose_output_type(HWND dialog, int type) {
    viewer.current_settings.ExpnDstTyp = static_cast<int16_t>(type);
    set_extensions_from_buttons();
    file_name_record& dest = viewer.dest_name;
    zivo_wsnprintf(dest.typed, kPathSize, "%s%s", dest.name, dest.default_ext);
    split_file_name(&dest);
    SetDlgItemText(dialog, kIdDestName, dest.name_ext);
}

void swap_expand_directories(HWND dialog) {
    swap_directories(dialog);
    SetDlgItemText(dialog, kIdDestDirText, viewer.dest_name.default_dir);
}

void save_expand_settings(HWND dialog) {
    const settings_record& current = viewer.current_settings;
    settings_record& saved = viewer.saved_settings;
    lstrcpy(saved.FileSrcDir, current.FileSrcDir);
    lstrcpy(saved.FileDstDir, current.FileDstDir);
    saved.ExpnSrcTyp = current.ExpnSrcTyp;
    saved.ExpnDstTyp = current.ExpnDstTyp;
    store_settings(dialog);
    end_expand_dialog(dialog, 0);
}

// The source name by its JPEG type: a JPEG DIB is a ".bmp" file, anything else is taken as
// the JFIF file that set_type_extensions shows for it, so the name is always completed and
// checked before it is used.
bool check_source_name(HWND dialog) {
    const name_mode mode = viewer.current_settings.ExpnSrcTyp == kTypeJpegDib
                               ? name_mode::jpeg_dib
                               : name_mode::jpeg_file;
    return check_name(dialog, &viewer.source_name, mode);
}

// The chosen JPEG file as the query sees it: a JPEG image that can become the output's type.
bool expandable(HWND dialog) {
    const jpeg_control& query = viewer.query_block;
    if (!query_header(dialog, viewer.current_file)) return false;
    if (query.status != JPEG_OK) {
        show_query_failure(dialog);
        return false;
    }
    if (query.file_type != FILE_JPEG) {
        show_message(dialog, "File has no JPEG image");
        return false;
    }
    if (query.image_kind == STREAM_TABLES_ONLY) {
        show_message(dialog, "Abbreviated Format - Table Data");
        return false;
    }
    if (!conversion_supported(query, viewer.dest_name)) {
        show_message(dialog, "Non-Supported Conversion!");
        return false;
    }
    return true;
}

void accept_expansion(HWND dialog) {
    file_name_record& source = viewer.source_name;
    file_name_record& dest = viewer.dest_name;
    if (!read_name_field(dialog, kIdSourceName, &source) ||
        !read_name_field(dialog, kIdDestName, &dest)) {
        return;
    }
    if (!check_source_name(dialog)) return;
    if (!check_name(dialog, &dest, name_mode::output_image)) return;
    if (same_file(source.full_path, dest.full_path)) {
        show_message(dialog, "Output file name must be different");
        return;
    }
    lstrcpy(viewer.current_file, source.full_path);
    lstrcpy(viewer.expand_destination, dest.full_path);
    if (!expandable(dialog)) return;
    if (!read_name_field(dialog, kIdDestName, &dest)) return;
    if (!check_name(dialog, &dest, name_mode::output_image)) return;
    if (!may_replace(dialog, viewer.expand_destination)) return;
    end_expand_dialog(dialog, 1);
}

BOOL expand_command(HWND dialog, int id, int notification) {
    switch (id) {
        case kIdFileList:
            if (notification == LBN_SELCHANGE) select_expand_file(dialog);
            if (notification == LBN_DBLCLK) expand_command(dialog, IDOK, BN_CLICKED);
            return TRUE;
        case kIdDirList:
            if (notification == LBN_DBLCLK) open_directory_entry(dialog);
            return TRUE;
        case kTypeJpg:
        case kTypeJpegDib:
            if (notification == BN_CLICKED) choose_jpeg_type(dialog, id);
            return TRUE;
        case kTypeBmp:
        case kTypeTif:
        case kTypeTga:
            if (notification == BN_CLICKED) choose_output_type(dialog, id);
            return TRUE;
        case kIdSwapDirs:
            swap_expand_directories(dialog);
            return TRUE;
        case IDCANCEL:
            end_expand_dialog(dialog, 0);
            return TRUE;
        case IDOK:
            if (viewer.preferences_mode) {
                save_expand_settings(dialog);
            } else {
                accept_expansion(dialog);
            }
            return TRUE;
        default:
            return FALSE;  // the name fields' notifications, and ids this dialog does not have
    }
}

}  // namespace

BOOL SAVEIMGDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return init_expand_dialog(dialog);
        case WM_COMMAND:
            return expand_command(dialog, static_cast<int>(wparam), HIWORD(lparam));
        default:
            return FALSE;
    }
}

}  // namespace qzk
