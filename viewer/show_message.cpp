// The viewer's message box: one formatted text, the caption "Zivo JPEG", the exclamation icon.
#include "show_message.h"

#include <cstdarg>

#include "platform/kernel.h"
#include "platform/user.h"
#include "settings_file.h"
#include "viewer_limits.h"

namespace qzk {

void show_message(HWND owner, const char* format, ...) {
    char text[kMessageSize];
    va_list args;
    va_start(args, format);
    zivo_wvsnprintf(text, sizeof text, format, args);
    va_end(args);
    MessageBox(owner, text, kSettingsSection, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace qzk
