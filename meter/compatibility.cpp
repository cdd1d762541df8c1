// ZMisMeterCompatible: the handshake. A client is served when it presents one of the two accepted
// texts, compared without regard to letter case.
#include "gaugewin_state.h"

namespace {

// The Zivo JPEG viewer's text (also in gaugewin.h for clients) and the Photo CD access client's.
constexpr char kViewerText[] = GAUGEWIN_VIEWER_COMPATIBILITY;
constexpr char kPhotoCdText[] = "METERCLIENT=PHOTO CD ACCESS KIT;PROTOCOL=GAUGE1.0";
static_assert(sizeof kViewerText - 1 == 46, "the viewer's compatibility text has 46 characters");
static_assert(sizeof kPhotoCdText - 1 == 49, "the Photo CD compatibility text has 49 characters");

}  // namespace

extern "C" DWORD ZMisMeterCompatible(LPCSTR text) {
    if (!text) return 0;
    if (lstrcmpi(text, kViewerText) == 0 || lstrcmpi(text, kPhotoCdText) == 0)
        return GAUGEWIN_COMPATIBLE;
    return 0;
}
