// The main window procedure: display detection at creation, the keys, and the hand-off of
// scrolling, sizing, painting, palette messages and commands to the parts that handle them.
#include "main_window.h"

#include <cstring>

#include "commands.h"
#include "image_loading.h"
#include "image_palette.h"
#include "painting.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "scrolling.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// Room for a logical palette of 256 entries: version, count and 256 four-byte entries.
constexpr DWORD kLogPaletteBlockSize = 1032;
constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kPaletteRoom = 256;
// Exit code of a start whose default palette could not be set up.
constexpr int kExitNoPalette = 3;

// Reads what the display can do, puts the display suffix into the title in test mode, and
// fetches the library's default palette into default_logpalette.
void detect_display(HWND window) {
    HDC dc = GetDC(window);
    const int depth = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    const int raster = GetDeviceCaps(dc, RASTERCAPS);
    viewer.can_bitblt = (raster & RC_BITBLT) != 0;
    viewer.system_palette_size = (raster & RC_PALETTE) ? GetDeviceCaps(dc, SIZEPALETTE) : 0;

    char title[kTitleSize + 32];
    if (depth > 8) {
        viewer.hi_color = true;
        viewer.display_class = kDisplayHiColour;
        zivo_wsnprintf(title, sizeof title, "%s (Hi-Color Display)", viewer.window_title);
    } else if (depth == 4) {
        viewer.hi_color = false;
        viewer.display_class = kDisplay16Colour;
        zivo_wsnprintf(title, sizeof title, "%s (16-color Display)", viewer.window_title);
    } else {
        viewer.hi_color = false;
        viewer.display_class = kDisplayPalette;
        zivo_wsnprintf(title, sizeof title, "%s(%d-color Display)", viewer.window_title,
                       viewer.system_palette_size);
    }
    if (viewer.test_mode) SetWindowText(window, title);

    viewer.default_logpalette = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kLogPaletteBlockSize);
    auto* palette = static_cast<LOGPALETTE*>(GlobalLock(viewer.default_logpalette));
    if (!palette) {
        PostQuitMessage(kExitNoPalette);
    } else {
        palette->palVersion = kPaletteVersion;
        palette->palNumEntries = kPaletteRoom;
        if (jdll_GetZivoDefPal(palette) == 0) PostQuitMessage(kExitNoPalette);
        GlobalUnlock(viewer.default_logpalette);
    }
    // The viewer displays and expands progressive, multi-scan and any-sampling JPEG files too.
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    ReleaseDC(window, dc);
}

void destroy_main_window() {
    if (viewer.default_logpalette) {
        GlobalUnlock(viewer.default_logpalette);
        GlobalFree(viewer.default_logpalette);
        viewer.default_logpalette = 0;
    }
    release_image();
    _chdir(viewer.start_directory);
    PostQuitMessage(0);
}

// The scroll message a key posts: WM_VSCROLL or WM_HSCROLL and its code; false for other keys.
// Home and End page left and right.
bool key_scroll(WPARAM key, UINT* message, int* code) {
    switch (key) {
        case VK_UP:
            *message = WM_VSCROLL;
            *code = SB_LINEUP;
            return true;
        case VK_DOWN:
            *message = WM_VSCROLL;
            *code = SB_LINEDOWN;
            return true;
        case VK_PRIOR:
            *message = WM_VSCROLL;
            *code = SB_PAGEUP;
            return true;
        case VK_NEXT:
            *message = WM_VSCROLL;
            *code = SB_PAGEDOWN;
            return true;
        case VK_LEFT:
            *message = WM_HSCROLL;
            *code = SB_LINEUP;
            return true;
        case VK_RIGHT:
            *message = WM_HSCROLL;
            *code = SB_LINEDOWN;
            return true;
        case VK_HOME:
            *message = WM_HSCROLL;
            *code = SB_PAGEUP;
            return true;
        case VK_END:
            *message = WM_HSCROLL;
            *code = SB_PAGEDOWN;
            return true;
        default:
            return false;
    }
}

// Keys scroll the view; releasing one of them posts SB_ENDSCROLL, which scrolling ignores.
void post_key_scroll(HWND window, WPARAM key, bool released) {
    UINT message = 0;
    int code = 0;
    if (key_scroll(key, &message, &code)) {
        PostMessage(window, message, released ? SB_ENDSCROLL : code, 0);
    }
}

// Another program is about to change the system palette: the window is blanked to the
// background grey when that was asked for, so no picture is shown in wrong colours meanwhile.
void blank_before_palette_change(HWND window, HWND changer) {
    if (changer == window || !viewer.blank_on_palette_change) return;
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    ReleaseDC(window, dc);
}

}  // namespace

LRESULT MAINWNDPROC(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            detect_display(window);
            return 0;
        case WM_DESTROY:
            destroy_main_window();
            return 0;
        case WM_SIZE:
            set_scroll_ranges(window);
            return 0;
        case WM_ACTIVATE:
            return wparam == WA_INACTIVE ? 0 : realise_image_palette(window);
        case WM_QUERYNEWPALETTE:
            return realise_image_palette(window);
        case WM_PAINT:
            paint_window(window);
            return 0;
        case WM_KEYDOWN:
        case WM_KEYUP:
            post_key_scroll(window, wparam, message == WM_KEYUP);
            return 0;
        case WM_COMMAND:
            return dispatch_command(window, static_cast<int>(wparam));
        case WM_HSCROLL:
        case WM_VSCROLL:
            scroll_view(window, message == WM_HSCROLL ? SB_HORZ : SB_VERT, static_cast<int>(wparam),
                        LOWORD(lparam));
            return 0;
        case WM_PALETTEISCHANGING:
            blank_before_palette_change(window, static_cast<HWND>(wparam));
            return 0;
        case WM_PALETTECHANGED:
            follow_palette_change(window, static_cast<HWND>(wparam));
            return 0;
        case WM_INITMENUPOPUP:
            enable_menu_commands(static_cast<HMENU>(wparam));
            return 0;
        case WM_CLOSE:
            // Closing in the middle of an expansion would free what it decodes into; the meter's
            // Cancel ends the expansion first.
            if (closing_refused()) {
                MessageBeep(0);
                return 0;
            }
            return DefWindowProc(window, message, wparam, lparam);
        case WM_DROPFILES:
            open_dropped_file(window, static_cast<HDROP>(wparam));
            return 0;
        case WM_RENDERFORMAT:
        case WM_RENDERALLFORMATS:
            return 0;
        default:
            return DefWindowProc(window, message, wparam, lparam);
    }
}

}  // namespace qzk
