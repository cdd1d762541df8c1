// GAUGEWIN, the meter dialog module: what a client needs to bind it at run time. The module is
// loaded by file name ("gaugewin.dll") and its entries are looked up by name with GetProcAddress
// (any letter case) or by the ordinals below. A client presents GAUGEWIN_VIEWER_COMPATIBILITY to
// ZMisMeterCompatible before it uses the other entries.
#pragma once

#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The compatibility text of the Zivo JPEG viewer (46 characters), compared without regard to
// letter case; ZMisMeterCompatible answers GAUGEWIN_COMPATIBLE for it.
#define GAUGEWIN_VIEWER_COMPATIBILITY "METERCLIENT=ZIVO JPEG VIEWER;PROTOCOL=GAUGE1.0"
#define GAUGEWIN_COMPATIBLE 0x00010000UL  // high word 1, low word 0

// Meter modes for ZMsetMeterMode: 1 hides the Cancel button, any other value shows it.
#define GAUGEWIN_MODE_CANCEL 0
#define GAUGEWIN_MODE_NO_CANCEL 1
#define GAUGEWIN_MAX_INTERVAL 200  // hundredths of a second
#define GAUGEWIN_SHOW 5            // show flag of ZMcreateGaugeWin that shows the dialog at once

// Export ordinals.
#define GAUGEWIN_ORD_WEP 1
#define GAUGEWIN_ORD_GAUGEWINPROC 2
#define GAUGEWIN_ORD_ZMISMETERCOMPATIBLE 3
#define GAUGEWIN_ORD_ZMREGISTERUPDATECALLBACK 4
#define GAUGEWIN_ORD_ZMSETMETERTITLE 5
#define GAUGEWIN_ORD_ZMSETMETERSTRINGS 6
#define GAUGEWIN_ORD_ZMSETMETERMODE 7
#define GAUGEWIN_ORD_ZMMETERPROC 8
#define GAUGEWIN_ORD_ZMMETERADVISORY 9
#define GAUGEWIN_ORD_ZMABORTPROC 10
#define GAUGEWIN_ORD_ZMHIDEMETER 11
#define GAUGEWIN_ORD_ZMSHOWMETER 12
#define GAUGEWIN_ORD_ZMDESTROYGAUGEWIN 13
#define GAUGEWIN_ORD_ZMCREATEGAUGEWIN 14

// The client's update callback: called on every meter call with the meter call's arguments; a
// non-zero answer asks for an abort.
typedef WORD (*ZMUPDATECALLBACK)(WORD position, WORD total, DWORD caller_value);

// The entries, as a client calls them through the addresses GetProcAddress returns. The meter,
// abort and advisory entries have exactly the JPEG library's callback types, so a client hands
// them over unchanged.
typedef DWORD (*ZMISMETERCOMPATIBLEPROC)(LPCSTR text);
typedef WORD (*ZMREGISTERUPDATECALLBACKPROC)(ZMUPDATECALLBACK callback);
typedef void (*ZMSETMETERTITLEPROC)(LPCSTR title);
typedef void (*ZMSETMETERSTRINGSPROC)(LPCSTR line1, LPCSTR line2, LPCSTR line3);
typedef WORD (*ZMSETMETERMODEPROC)(WORD mode, WORD interval);
typedef int16_t (*ZMMETERPROCPROC)(uint16_t position, uint16_t total, uint32_t caller_value);
typedef void (*ZMMETERADVISORYPROC)(const char* text);
typedef int16_t (*ZMABORTPROCPROC)(uint32_t caller_value);
typedef void (*ZMHIDEMETERPROC)(void);
typedef void (*ZMSHOWMETERPROC)(void);
typedef WORD (*ZMDESTROYGAUGEWINPROC)(HWND window);
typedef HWND (*ZMCREATEGAUGEWINPROC)(HWND owner, WORD unused, WORD show_flag);

#ifdef __cplusplus
}
#endif
