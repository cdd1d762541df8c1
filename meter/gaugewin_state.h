// The module's state: one record in the module's one data segment, shared by every client, so
// there is one meter dialog at a time.
#pragma once

#include "gaugewin.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace gaugewin {

// Text buffer sizes, terminator included.
constexpr int kTitleSize = 40;
constexpr int kLineSize = 40;
constexpr int kLine3Size = 120;
constexpr int kAdvisorySize = 40;

// Control ids of the dialog GAUGEWINBOX.
constexpr int kCancelId = 2;
constexpr int kLine1Id = 103;
constexpr int kLine2Id = 104;
constexpr int kLine3Id = 105;
constexpr int kPercentId = 106;
constexpr int kAdvisoryId = 107;

struct meter_state {
    HINSTANCE instance = 0;  // the module's own instance, for creating the dialog
    HWND meter_dialog = 0;
    WORD meter_mode = 0;  // 1: no Cancel button
    bool mode_changed = false;
    WORD update_interval = 0;  // hundredths of a second between bar updates, at most 200
    char meter_title[kTitleSize] = {};
    bool title_changed = false;
    char meter_line1[kLineSize] = {};
    char meter_line2[kLineSize] = {};
    char meter_line3[kLine3Size] = {};
    bool lines_pending = false;
    char advisory_text[kAdvisorySize] = {};
    bool advisory_pending = false;
    WORD abort_flag = 0;
    ZMUPDATECALLBACK update_callback = nullptr;
    RECT bar_rect = {};
    WORD meter_position = 0;
    WORD meter_total = 0;
    WORD last_painted = 0;
    bool repaint_background = false;
    ZIVO_TIME_OF_DAY last_update_time = {};
};

extern meter_state g_meter;

// Copies `text` into `dest` of `size` bytes: at most size bytes, stopping after the terminator,
// and a terminator forced into the last byte, so at most size - 1 characters are kept.
void copy_meter_text(char* dest, int size, LPCSTR text);

// Whether a bar update is due now (always with `force`); when it is, the time is remembered.
bool update_due(bool force);

// Puts the three lines into their controls.
void put_lines(HWND dialog);

}  // namespace gaugewin

extern "C" {
BOOL GAUGEWINPROC(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
DWORD ZMisMeterCompatible(LPCSTR text);
WORD ZMregisterUpdateCallback(ZMUPDATECALLBACK callback);
void ZMsetMeterTitle(LPCSTR title);
void ZMsetMeterStrings(LPCSTR line1, LPCSTR line2, LPCSTR line3);
WORD ZMsetMeterMode(WORD mode, WORD interval);
int16_t ZMmeterProc(uint16_t position, uint16_t total, uint32_t caller_value);
void ZMmeterAdvisory(const char* text);
int16_t ZMabortProc(uint32_t caller_value);
void ZMhideMeter(void);
void ZMshowMeter(void);
WORD ZMdestroyGaugeWin(HWND window);
HWND ZMcreateGaugeWin(HWND owner, WORD unused, WORD show_flag);
}
