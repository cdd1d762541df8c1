// The library-wide state of ZIVOJPEG: one instance per loaded library, shared by every caller.
// The entries take turns (interface/entry_guard.h): only one call of one thread runs at a time,
// and callbacks made during an expansion may call other entries on that thread, which is why the
// busy and keep-locked flags exist.
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

struct library_state {
    HINSTANCE instance = 0;
    int init_result = 0;         // non-zero once initialisation succeeded
    bool tables_built = false;   // the table memory is allocated and filled
    bool init_complete = false;  // read by the palette entries
    DWORD version = 0;           // GetVersion() saved at initialisation
    bool busy = false;           // an expansion is running
    bool keep_locked = false;    // callbacks of a running expansion must not unlock the tables

    // Registered procedures (progress, abort and advisory callbacks).
    jpeg_meter_proc meter = nullptr;
    uint32_t meter_data = 0;
    jpeg_meter_proc relay_meter = nullptr;  // the copy SHELL_METERPROC forwards to
    jpeg_abort_proc abort_proc = nullptr;
    uint32_t abort_data = 0;
    jpeg_advisory_proc advisory = nullptr;
    uint16_t meter_finished = 0;
    uint16_t pass_number = 0;
    uint16_t pass_count = 0;

    // EXTENDED_DECODING_OFF, _ON or _ALL (jdll_SetExtendedDecoding).
    int16_t extended_decoding = EXTENDED_DECODING_OFF;
};

extern library_state lib;

// The message buffer (one per thread): each failure composes one text here; the library never
// shows it.
constexpr int message_capacity = 256;
void message_clear();
void message_set(const char* text);                        // replaces the text
void message_compose(const char* text, const char* name);  // text, then name and "\n"
const char* message_text();

}  // namespace zj
