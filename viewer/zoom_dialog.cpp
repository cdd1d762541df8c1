// The Zoom dialog ("ZOOM"): a scroll bar from 25 to 300 percent, "100 %", OK and Cancel. The
// value the scroll bar last set is kept for the next dialog even when Cancel ends this one.
#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "scrolling.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// These two bounds feed the scroll range, the two limit labels and clamp_zoom, so a change here
// moves all of them together.
constexpr int kZoomMinimum = 25;
constexpr int kZoomMaximum = 300;
constexpr int kZoomUnscaled = 100;
constexpr int kZoomLine = 1;
constexpr int kZoomPage = 5;

int clamp_zoom(int value) {
    return value < kZoomMinimum ? kZoomMinimum : value > kZoomMaximum ? kZoomMaximum : value;
}

void show_zoom_value(HWND dialog) {
    SetDlgItemInt(dialog, kIdZoomValue, static_cast<UINT>(viewer.zoom_working), FALSE);
}

// Starts from zoom_working, not zoom_percent. The range is set before the position because
// SetScrollPos limits a position to the range in force.
BOOL init_zoom_dialog(HWND dialog) {
    show_zoom_value(dialog);
    HWND bar = GetDlgItem(dialog, kIdZoomScrollBar);
    SetScrollRange(bar, SB_CTL, kZoomMinimum, kZoomMaximum, FALSE);
    SetScrollPos(bar, SB_CTL, viewer.zoom_working, FALSE);
    SetDlgItemInt(dialog, kIdZoomMinimum, kZoomMinimum, FALSE);
    SetDlgItemInt(dialog, kIdZoomMaximum, kZoomMaximum, FALSE);
    return TRUE;
}

// Turns a scroll code into a new zoom_working and leaves zoom_percent alone, so a scroll takes
// effect only through OK. The message carries the bar's handle in the high word of lparam and the
// thumb position in the low word.
BOOL scroll_zoom(HWND dialog, int code, LPARAM lparam) {
    HWND bar = static_cast<HWND>(HIWORD(lparam));
    if (GetWindowWord(bar, GWW_ID) != kIdZoomScrollBar) return FALSE;
    int value = viewer.zoom_working;
    switch (code) {
        case SB_LINEUP:
            value = clamp_zoom(value - kZoomLine);
            break;
        case SB_LINEDOWN:
            value = clamp_zoom(value + kZoomLine);
            break;
        // A page step near an end stops at the bound: from 27, 27 - 5 = 22 becomes 25.
        case SB_PAGEUP:
            value = clamp_zoom(value - kZoomPage);
            break;
        case SB_PAGEDOWN:
            value = clamp_zoom(value + kZoomPage);
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            value = clamp_zoom(LOWORD(lparam));
            break;
        case SB_TOP:
            value = kZoomMinimum;
            break;
        case SB_BOTTOM:
            value = kZoomMaximum;
            break;
        default:
            return FALSE;  // SB_ENDSCROLL
    }
    viewer.zoom_working = value;
    // Windows does not move the thumb by itself; without this call it would spring back when
    // released.
    SetScrollPos(bar, SB_CTL, value, TRUE);
    show_zoom_value(dialog);
    return TRUE;
}

BOOL zoom_command(HWND dialog, int id) {
    switch (id) {
        case IDOK:
            // OK takes the number shown in the dialog, not zoom_working. GetDlgItemInt gives 0 for
            // text it cannot convert, which the clamp turns into 25.
            viewer.zoom_working =
                clamp_zoom(static_cast<int>(GetDlgItemInt(dialog, kIdZoomValue, nullptr, FALSE)));
            viewer.zoom_percent = viewer.zoom_working;
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            // zoom_percent stays as it was. The dialog result is 1 here as for OK, so it does not
            // tell the two apart.
            EndDialog(dialog, 1);
            return TRUE;
        case kIdZoom100:
            viewer.zoom_working = kZoomUnscaled;
            viewer.zoom_percent = kZoomUnscaled;
            EndDialog(dialog, 1);
            return TRUE;
        default:
            EndDialog(dialog, 1);
            return FALSE;
    }
}

}  // namespace

BOOL ZOOMDLGP(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return init_zoom_dialog(dialog);
        case WM_HSCROLL:
            return scroll_zoom(dialog, static_cast<int>(wparam), lparam);
        case WM_COMMAND:
            return zoom_command(dialog, static_cast<int>(wparam));
        default:
            return FALSE;
    }
}

}  // namespace qzk
