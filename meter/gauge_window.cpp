// The meter dialog's life: ZMcreateGaugeWin, ZMdestroyGaugeWin, ZMshowMeter and ZMhideMeter.
// There is one dialog for all clients; creating it again hands back the one that exists.
#include "gaugewin_state.h"

using gaugewin::g_meter;

extern "C" void ZMshowMeter(void) {
    HWND dialog = g_meter.meter_dialog;
    if (!dialog) return;
    ShowWindow(dialog, SW_SHOW);
    InvalidateRect(dialog, nullptr, TRUE);
    UpdateWindow(dialog);
}

extern "C" void ZMhideMeter(void) {
    if (g_meter.meter_dialog) ShowWindow(g_meter.meter_dialog, SW_HIDE);
}

// A dialog that went with its owner (destroying a window destroys the windows it owns) no longer
// counts as existing, so a new one can be made.
extern "C" HWND ZMcreateGaugeWin(HWND owner, WORD, WORD show_flag) {
    g_meter.abort_flag = 0;
    if (g_meter.meter_dialog && IsWindow(g_meter.meter_dialog)) return g_meter.meter_dialog;
    g_meter.meter_dialog = CreateDialog(g_meter.instance, "GAUGEWINBOX", owner, GAUGEWINPROC);
    if (g_meter.meter_dialog && show_flag == SW_SHOW) ZMshowMeter();
    return g_meter.meter_dialog;
}

extern "C" WORD ZMdestroyGaugeWin(HWND window) {
    if (window != g_meter.meter_dialog) return 0;
    if (!window) return 1;
    WORD result = DestroyWindow(window) ? 1 : 0;
    g_meter.meter_dialog = 0;
    return result;
}
