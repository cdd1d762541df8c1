// jdll_SetExtendedDecoding: the caller's opt-in to the decoding of progressive, extended
// sequential and multi-scan frames of any sampling (see the public header).
#include "interface/entry_guard.h"
#include "state/library_state.h"
#include "zivojpeg.h"

extern "C" int16_t jdll_SetExtendedDecoding(int16_t setting) {
    return zj::guarded(int16_t(EXTENDED_DECODING_OFF), [&]() -> int16_t {
        int16_t previous = zj::lib.extended_decoding;
        // A value the header does not name turns the extension on, as any non-zero flag would.
        zj::lib.extended_decoding =
            setting == EXTENDED_DECODING_OFF || setting == EXTENDED_DECODING_ALL
                ? setting
                : int16_t(EXTENDED_DECODING_ON);
        return previous;
    });
}
