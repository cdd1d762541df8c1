// jdll_GetLastMessage: the message of the calling thread's last failing call.
#include "interface/entry_guard.h"
#include "state/library_state.h"
#include "zivojpeg.h"

extern "C" const char* jdll_GetLastMessage(void) {
    return zj::guarded(static_cast<const char*>(""), [] { return zj::message_text(); });
}
