// System metrics and system colours. The frame metrics are those AdjustWindowRect and the frame
// layout use; the colours are the Windows 3.1 default scheme (all of them are among the 16 fixed
// colours, so frames look the same in every display depth).
#include "user_internal.h"

using namespace zivo;

extern "C" int GetSystemMetrics(int index) {
    screen_init();
    const screen_config& sc = screen_get_config();
    switch (index) {
        case SM_CXSCREEN:
            return sc.width;
        case SM_CYSCREEN:
            return sc.height;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
            return 17;
        case SM_CYCAPTION:
            return 20;  // includes the line under the caption
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 4;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CYMENU:
            return 18;  // one row of the menu bar, without the line under it
        case SM_CXFULLSCREEN:
            return sc.width;
        case SM_CYFULLSCREEN:
            return sc.height - 20;
        case SM_MOUSEPRESENT:
            return 1;
        case SM_DEBUG:
        case SM_SWAPBUTTON:
            return 0;
        case SM_CXMIN:
            return 100;
        case SM_CYMIN:
            return 28;
        case SM_CXSIZE:
        case SM_CYSIZE:
            return 19;
        case SM_CXMINTRACK:
            return 100;
        case SM_CYMINTRACK:
            return 28;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
            return kDoubleClickSize;
        default:
            return 0;
    }
}

namespace zivo {
COLORREF sys_color(int index) {
    static const COLORREF colours[] = {
        RGB(192, 192, 192),  // COLOR_SCROLLBAR
        RGB(0, 128, 128),    // COLOR_BACKGROUND
        RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
        RGB(255, 255, 255),  // COLOR_MENU
        RGB(255, 255, 255),  // COLOR_WINDOW
        RGB(0, 0, 0),        // COLOR_WINDOWFRAME
        RGB(0, 0, 0),        // COLOR_MENUTEXT
        RGB(0, 0, 0),        // COLOR_WINDOWTEXT
        RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
        RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
        RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
        RGB(255, 255, 255),  // COLOR_APPWORKSPACE
        RGB(0, 0, 128),      // COLOR_HIGHLIGHT
        RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
        RGB(192, 192, 192),  // COLOR_BTNFACE
        RGB(128, 128, 128),  // COLOR_BTNSHADOW
        RGB(128, 128, 128),  // COLOR_GRAYTEXT
        RGB(0, 0, 0),        // COLOR_BTNTEXT
        RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
        RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    };
    if (index < 0 || index >= static_cast<int>(sizeof colours / sizeof colours[0])) return 0;
    return colours[index];
}
}  // namespace zivo

extern "C" DWORD GetSysColor(int index) {
    return sys_color(index);
}
