// ZMmeterProc, the meter procedure a worker calls with its progress: moves the bar when an update
// is due and then dispatches every pending message of the task, so the user interface (and the
// Cancel button) stays alive during long work. ZMabortProc answers whether the user asked to
// stop; ZMregisterUpdateCallback lets a client see every meter call; ZMsetMeterMode sets the
// Cancel button's visibility and the update interval.
#include "gaugewin_state.h"

using gaugewin::g_meter;

namespace {

// Takes every pending message from the queue; those for the dialog go through the dialog
// keyboard. A WM_QUIT is put back for the client's own loop, which must still see it.
void pump_messages() {
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            return;
        }
        if (g_meter.meter_dialog && IsDialogMessage(g_meter.meter_dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace

// The result is always 0; it is there so that the entry has the JPEG library's meter type.
extern "C" int16_t ZMmeterProc(uint16_t position, uint16_t total, uint32_t caller_value) {
    HWND dialog = g_meter.meter_dialog;
    if (!dialog) return 0;
    bool force = false;
    if (position == 0) {
        g_meter.abort_flag = 0;
        force = true;
    }
    if (gaugewin::update_due(force)) {
        SendMessage(dialog, WM_USER, total, 0);
        SendMessage(dialog, WM_USER + 1, position, 0);
        pump_messages();
    }
    if (g_meter.update_callback && g_meter.update_callback(position, total, caller_value))
        g_meter.abort_flag = 1;
    return 0;
}

extern "C" int16_t ZMabortProc(uint32_t) {
    return (int16_t)g_meter.abort_flag;
}

extern "C" WORD ZMregisterUpdateCallback(ZMUPDATECALLBACK callback) {
    g_meter.update_callback = callback;
    return callback ? 1 : 0;
}

extern "C" WORD ZMsetMeterMode(WORD mode, WORD interval) {
    if (mode != g_meter.meter_mode) g_meter.mode_changed = true;
    g_meter.meter_mode = mode;
    g_meter.update_interval = interval > GAUGEWIN_MAX_INTERVAL ? GAUGEWIN_MAX_INTERVAL : interval;
    return g_meter.update_interval;
}
