// GAUGEWINPROC, the meter dialog's procedure: fills the dialog from the module's texts, takes the
// total and position the meter procedure sends, paints the bar with its percentage, and turns
// Cancel, Enter and a click on any control into an abort request.
#include "gaugewin_state.h"

using gaugewin::g_meter;

namespace {

constexpr COLORREF kBarBackground = RGB(164, 200, 240);  // light blue, with a frame of the pen
constexpr COLORREF kBarColour = RGB(0, 0, 128);          // dark blue
constexpr int kBarWidth = 200;                           // pixels: 2 per percent

void init_dialog(HWND dialog) {
    g_meter.abort_flag = 0;
    SetWindowText(dialog, g_meter.meter_title);
    gaugewin::put_lines(dialog);
    // The bar lies left of the percentage: 6, 59 to 106, 69 in dialog units, 200 pixels wide.
    RECT bar;
    SetRect(&bar, 6, 59, 106, 69);
    MapDialogRect(dialog, &bar);
    bar.right = bar.left + kBarWidth;
    g_meter.bar_rect = bar;
    g_meter.meter_position = 0;
    g_meter.meter_total = 0;
    g_meter.last_painted = 0;
    g_meter.mode_changed = true;
}

// Texts changed since the last paint reach the dialog now.
void apply_pending_texts(HWND dialog) {
    if (g_meter.title_changed) {
        SetWindowText(dialog, g_meter.meter_title);
        g_meter.title_changed = false;
    }
    if (g_meter.lines_pending) {
        gaugewin::put_lines(dialog);
        g_meter.lines_pending = false;
    }
    if (g_meter.advisory_pending) {
        SetDlgItemText(dialog, gaugewin::kAdvisoryId, g_meter.advisory_text);
        g_meter.advisory_pending = false;
    }
}

void fill_bar_background(HDC dc) {
    const RECT& r = g_meter.bar_rect;
    HBRUSH brush = CreateSolidBrush(kBarBackground);
    HGDIOBJ old = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old);
    DeleteObject(brush);
}

// The bar covers its whole height, 2 pixels per percent from the left edge.
void draw_bar(HDC dc, DWORD percent) {
    RECT bar = g_meter.bar_rect;
    bar.right = bar.left + (int)(2 * percent);
    if (bar.right <= bar.left) return;
    HBRUSH brush = CreateSolidBrush(kBarColour);
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

void paint_meter(HWND dialog) {
    if (g_meter.meter_position == 0) {
        g_meter.repaint_background = true;
        g_meter.meter_total = 1;
    } else if (g_meter.meter_position > g_meter.meter_total) {
        g_meter.meter_position = 1;
        g_meter.meter_total = 1;
    }
    // 32-bit unsigned, so that every 16-bit position times 100 fits.
    DWORD percent = (DWORD)g_meter.meter_position * 100u / (DWORD)g_meter.meter_total;
    char text[16];
    wsprintf(text, "%d %%", (int)percent);

    apply_pending_texts(dialog);
    SetDlgItemText(dialog, gaugewin::kPercentId, text);

    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    if (g_meter.meter_position < g_meter.last_painted) g_meter.repaint_background = true;
    g_meter.last_painted = g_meter.meter_position;
    if (g_meter.repaint_background) {
        fill_bar_background(dc);
        g_meter.repaint_background = false;
    }
    draw_bar(dc, percent);
    EndPaint(dialog, &ps);
}

// The Cancel button is hidden in mode 1 and shown in every other mode.
void apply_mode(HWND dialog) {
    if (!g_meter.mode_changed) return;
    g_meter.mode_changed = false;
    HWND cancel = GetDlgItem(dialog, gaugewin::kCancelId);
    if (cancel)
        ShowWindow(cancel, g_meter.meter_mode == GAUGEWIN_MODE_NO_CANCEL ? SW_HIDE : SW_SHOW);
}

BOOL handle_message(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            init_dialog(dialog);
            return TRUE;
        case WM_PAINT:
            paint_meter(dialog);
            return TRUE;
        case WM_NCPAINT:
            g_meter.repaint_background = true;
            return FALSE;
        case WM_KEYDOWN:
            if (wparam == VK_RETURN) g_meter.abort_flag = 1;
            return FALSE;
        case WM_COMMAND:
            if (wparam == gaugewin::kCancelId) {
                g_meter.abort_flag = 1;
                return TRUE;
            }
            return FALSE;
        case WM_PARENTNOTIFY:
            // A press of the left button on any control of the dialog.
            if (LOWORD(wparam) == WM_LBUTTONDOWN) g_meter.abort_flag = 1;
            return FALSE;
        case WM_USER:
            g_meter.meter_total = (WORD)wparam;
            return TRUE;
        case WM_USER + 1:
            g_meter.meter_position = (WORD)wparam;
            InvalidateRect(dialog, &g_meter.bar_rect, FALSE);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

extern "C" BOOL GAUGEWINPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    BOOL result = handle_message(dialog, message, wparam, lparam);
    apply_mode(dialog);
    return result;
}
