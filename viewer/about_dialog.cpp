// The About dialog ("ABOUTQZK"): the product, its version and its maker; "More" tells where
// Photo CD images would come from.
#include "other_dialogs.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "settings_file.h"

namespace qzk {
namespace {

// The Photo CD credit: this system has no Photo CD reader of its own and includes none.
constexpr char kPhotoCdCredit[] =
    "Photo CD images would be read through the PCDLIB.DLL module,\n"
    "supplied by the owner of the Photo CD format and not included with this system.";

BOOL init_about_dialog(HWND dialog) {
    SetDlgItemText(dialog, kIdAboutVersion, kVersionText);
    return TRUE;
}

BOOL about_command(HWND dialog, int id) {
    if (id == kIdAboutMore) {
        MessageBox(dialog, kPhotoCdCredit, kSettingsSection, MB_OK);
        return TRUE;
    }
    EndDialog(dialog, 1);  // OK, Escape, and anything else
    return TRUE;
}

}  // namespace

BOOL ABOUTDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return init_about_dialog(dialog);
        case WM_COMMAND:
            return about_command(dialog, static_cast<int>(wparam));
        default:
            return FALSE;
    }
}

}  // namespace qzk
