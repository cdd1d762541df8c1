// The Display dialog ("LOADFILE"): a file of any type the viewer shows, picked from the source
// directory by its type; in preferences mode only the directory and the type, saved with
// "Save Settings".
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

// The controls preferences mode disables: only the directory and the type are edited there.
constexpr int kPreferencesDisabled[] = {kIdNameLabel, kIdSourceName, kIdFilesLabel, kIdFileList};

void end_display_dialog(HWND dialog, int result) {
    remember_list_scroll(dialog, &viewer.display_list_scroll);
    EndDialog(dialog, result);
}

BOOL init_display_dialog(HWND dialog) {
    settings_record& settings = viewer.current_settings;
    file_name_record& source = viewer.source_name;
    lstrcpy(source.default_dir, settings.FileSrcDir);
    lstrcpy(viewer.dest_name.default_dir, settings.FileDstDir);
    list_source_directories(dialog, settings.FileSrcDir);
    apply_source_lock(dialog);
    set_type_extensions(dialog_kind::display, settings.DispSrcTyp, 0);
    refresh_file_list(dialog);
    zivo_wsnprintf(source.typed, kPathSize, "%s%s", source.name, source.ext);
    SetDlgItemText(dialog, kIdSourceName, source.typed);
    CheckRadioButton(dialog, kTypeBmp, kTypeJpg, settings.DispSrcTyp);
    if (viewer.preferences_mode) {
        begin_preferences_mode(dialog, kPreferencesDisabled,
                               sizeof kPreferencesDisabled / sizeof kPreferencesDisabled[0]);
    }
    post_list_scroll(dialog, viewer.display_list_scroll);
    clear_file_info(dialog);
    return TRUE;
}

// A file picked from the list: its name in 521, its header in the panel. Photo CD files are not
// read by this system, so a ".pcd" file gets no query and an empty panel.
void select_display_file(HWND dialog) {
    file_name_record& source = viewer.source_name;
    DlgDirSelectEx(dialog, source.typed, kPathSize, kIdFileList);
    split_file_name(&source);
    SetDlgItemText(dialog, kIdSourceName, source.name_ext);
    lstrcpy(viewer.current_file, source.full_path);
    if (is_photo_cd_name(source)) {
        clear_file_info(dialog);
        return;
    }
    query_header(0, viewer.current_file);
    show_file_info(dialog);
}

// A type button: the list shows that type and the name field only its extension.
void choose_display_type(HWND dialog, int type) {
    viewer.current_settings.DispSrcTyp = static_cast<int16_t>(type);
    set_type_extensions(dialog_kind::display, type, 0);
    file_name_record& source = viewer.source_name;
    source.name[0] = '\0';
    lstrcpy(source.typed, source.default_ext);
    lstrcpy(viewer.dest_name.typed, viewer.dest_name.default_ext);
    refresh_file_list(dialog);
}

void save_display_settings(HWND dialog) {
    settings_record& saved = viewer.saved_settings;
    lstrcpy(saved.FileSrcDir, viewer.current_settings.FileSrcDir);
    saved.DispSrcTyp = viewer.current_settings.DispSrcTyp;
    store_settings(dialog);
    end_display_dialog(dialog, 0);
}

// The file a query accepts and the viewer can show; a message says why not otherwise.
bool displayable(HWND dialog) {
    const jpeg_control& query = viewer.query_block;
    if (!query_header(dialog, viewer.current_file)) return false;
    if (query.status != JPEG_OK) {
        show_query_failure(dialog);
        return false;
    }
    if (query.image_kind == STREAM_TABLES_ONLY) {
        show_message(dialog, "Abbreviated Format - Table Data");
        return false;
    }
    if (!is_known_file_type(query.file_type) || !is_known_pixel_format(query.pixel_format)) {
        show_message(dialog, "Non-Supported Image/File Type (QZK:1459)");
        return false;
    }
    return true;
}

void accept_display_file(HWND dialog) {
    file_name_record& source = viewer.source_name;
    if (!read_name_field(dialog, kIdSourceName, &source)) return;
    if (!check_name(dialog, &source, name_mode::display_source)) return;
    lstrcpy(viewer.current_file, source.full_path);
    prepare_header_query(viewer.current_file);
    if (!is_photo_cd_name(source) && !displayable(dialog)) return;
    end_display_dialog(dialog, 1);
}

BOOL display_command(HWND dialog, int id, int notification) {
    switch (id) {
        case kIdFileList:
            if (notification == LBN_SELCHANGE) select_display_file(dialog);
            if (notification == LBN_DBLCLK) display_command(dialog, IDOK, BN_CLICKED);
            return TRUE;
        case kIdDirList:
            if (notification == LBN_DBLCLK) open_directory_entry(dialog);
            return TRUE;
        case kTypeBmp:
        case kTypeTif:
        case kTypeTga:
        case kTypePcd:
        case kTypeJpg:
            if (notification == BN_CLICKED) choose_display_type(dialog, id);
            return TRUE;
        case kIdSwapDirs:
            swap_directories(dialog);
            return TRUE;
        case IDCANCEL:
            end_display_dialog(dialog, 0);
            return TRUE;
        case IDOK:
            if (viewer.preferences_mode) {
                save_display_settings(dialog);
            } else {
                accept_display_file(dialog);
            }
            return TRUE;
        default:
            return FALSE;  // the name field's notifications, and ids this dialog does not have
    }
}

}  // namespace

BOOL LOADFILEDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return init_display_dialog(dialog);
        case WM_COMMAND:
            return display_command(dialog, static_cast<int>(wparam), HIWORD(lparam));
        default:
            return FALSE;
    }
}

}  // namespace qzk
