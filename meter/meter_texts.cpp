// The meter's texts: its title, its three lines and its advisory line. Texts are copied into the
// module's own buffers; set while no dialog exists they are kept and applied when it appears.
#include "gaugewin_state.h"

namespace gaugewin {

void copy_meter_text(char* dest, int size, LPCSTR text) {
    dest[0] = '\0';
    if (!text) return;
    for (int i = 0; i < size; ++i) {
        dest[i] = text[i];
        if (text[i] == '\0') break;
    }
    dest[size - 1] = '\0';
}

void put_lines(HWND dialog) {
    SetDlgItemText(dialog, kLine1Id, g_meter.meter_line1);
    SetDlgItemText(dialog, kLine2Id, g_meter.meter_line2);
    SetDlgItemText(dialog, kLine3Id, g_meter.meter_line3);
}

}  // namespace gaugewin

using gaugewin::g_meter;

// The caption is applied at the next paint of the dialog.
extern "C" void ZMsetMeterTitle(LPCSTR title) {
    g_meter.meter_title[0] = '\0';
    if (!title) return;
    gaugewin::copy_meter_text(g_meter.meter_title, gaugewin::kTitleSize, title);
    g_meter.title_changed = true;
}

// A null text leaves its line as it was.
extern "C" void ZMsetMeterStrings(LPCSTR line1, LPCSTR line2, LPCSTR line3) {
    struct {
        LPCSTR text;
        char* line;
        int size;
        int id;
    } const lines[] = {
        {line1, g_meter.meter_line1, gaugewin::kLineSize, gaugewin::kLine1Id},
        {line2, g_meter.meter_line2, gaugewin::kLineSize, gaugewin::kLine2Id},
        {line3, g_meter.meter_line3, gaugewin::kLine3Size, gaugewin::kLine3Id},
    };
    for (const auto& l : lines) {
        if (!l.text) continue;
        gaugewin::copy_meter_text(l.line, l.size, l.text);
        if (g_meter.meter_dialog)
            SetDlgItemText(g_meter.meter_dialog, l.id, l.line);
        else
            g_meter.lines_pending = true;
    }
}

// The advisory line holds 39 characters; a longer text is cut rather than written past the
// buffer.
extern "C" void ZMmeterAdvisory(const char* text) {
    if (!text) return;
    gaugewin::copy_meter_text(g_meter.advisory_text, gaugewin::kAdvisorySize, text);
    if (g_meter.meter_dialog)
        SetDlgItemText(g_meter.meter_dialog, gaugewin::kAdvisoryId, g_meter.advisory_text);
    else
        g_meter.advisory_pending = true;
}
