// The module GAUGEWIN: its export table (names in upper case with their ordinals), its start-up
// entry, which keeps the instance and clears the update callback, and its exit entry WEP.
#include "gaugewin_state.h"

namespace gaugewin {

meter_state g_meter;

namespace {

int lib_main(HINSTANCE instance, WORD, WORD, LPSTR) {
    g_meter.instance = instance;
    g_meter.update_callback = nullptr;
    return 1;
}

}  // namespace

}  // namespace gaugewin

// The exit entry: nothing to release (the dialog belongs to its owner's task).
extern "C" int WEP(int) {
    return 1;
}

namespace {

const ZIVO_EXPORT kExports[] = {
    {"WEP", GAUGEWIN_ORD_WEP, FARPROC(WEP)},
    {"GAUGEWINPROC", GAUGEWIN_ORD_GAUGEWINPROC, FARPROC(GAUGEWINPROC)},
    {"ZMISMETERCOMPATIBLE", GAUGEWIN_ORD_ZMISMETERCOMPATIBLE, FARPROC(ZMisMeterCompatible)},
    {"ZMREGISTERUPDATECALLBACK", GAUGEWIN_ORD_ZMREGISTERUPDATECALLBACK,
     FARPROC(ZMregisterUpdateCallback)},
    {"ZMSETMETERTITLE", GAUGEWIN_ORD_ZMSETMETERTITLE, FARPROC(ZMsetMeterTitle)},
    {"ZMSETMETERSTRINGS", GAUGEWIN_ORD_ZMSETMETERSTRINGS, FARPROC(ZMsetMeterStrings)},
    {"ZMSETMETERMODE", GAUGEWIN_ORD_ZMSETMETERMODE, FARPROC(ZMsetMeterMode)},
    {"ZMMETERPROC", GAUGEWIN_ORD_ZMMETERPROC, FARPROC(ZMmeterProc)},
    {"ZMMETERADVISORY", GAUGEWIN_ORD_ZMMETERADVISORY, FARPROC(ZMmeterAdvisory)},
    {"ZMABORTPROC", GAUGEWIN_ORD_ZMABORTPROC, FARPROC(ZMabortProc)},
    {"ZMHIDEMETER", GAUGEWIN_ORD_ZMHIDEMETER, FARPROC(ZMhideMeter)},
    {"ZMSHOWMETER", GAUGEWIN_ORD_ZMSHOWMETER, FARPROC(ZMshowMeter)},
    {"ZMDESTROYGAUGEWIN", GAUGEWIN_ORD_ZMDESTROYGAUGEWIN, FARPROC(ZMdestroyGaugeWin)},
    {"ZMCREATEGAUGEWIN", GAUGEWIN_ORD_ZMCREATEGAUGEWIN, FARPROC(ZMcreateGaugeWin)},
};

const ZIVO_MODULE kModule = {"GAUGEWIN", kExports, sizeof kExports / sizeof kExports[0],
                             gaugewin::lib_main, WEP};

}  // namespace

ZIVO_DECLARE_MODULE(kModule)
