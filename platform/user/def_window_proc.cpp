// DefWindowProc: the default behaviour of every window: its text, the frame (hit testing,
// painting, the system-menu box, the caption buttons and the menu bar), erasing with the class
// brush, the cursor, activation and focus, closing, the system commands and the keyboard
// interface of the menus (Alt alone, F10, Alt with a mnemonic, Alt+Space, Alt+F4).
#include <cstring>

#include "user_internal.h"

namespace zivo {
namespace {
// One flag serves all windows. A key-down of Alt or F10 sets it, other key-downs and WM_SYSCHAR
// clear it, and the key-up opens the menu bar if it is still set. So Alt, X, Alt released opens
// nothing.
bool g_alt_alone = false;  // Alt went down and no other key came since

// Menu and close keys may arrive at a child that has the focus, but the menus belong to the window
// at the top of its parent chain. Falls back to hwnd itself when no such window is found.
HWND top_of(HWND hwnd) {
    Window* t = top_level_of(win(hwnd));
    return t ? t->handle : hwnd;
}
}  // namespace

// DialogBoxParam raises this before its message loop and lowers it after, so it has to be visible
// outside this file.
int g_nesting = 0;
}  // namespace zivo

using namespace zivo;

extern "C" LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    if (!w) return 0;
    switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCT*>(lparam);
            if (cs && cs->lpszName) w->text = cs->lpszName;
            return TRUE;
        }
        case WM_NCHITTEST:
            // The casts to short keep the sign of coordinates left of or above the screen origin:
            // a low word of 65526 means x = -10.
            return frame_hit_test(
                w, POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
        case WM_NCPAINT:
            paint_frame(w);
            return 0;
        case WM_NCACTIVATE:
            // The state is recorded for a hidden window too; just the painting is skipped.
            w->nc_active = wparam != 0;
            if (really_visible(w)) paint_frame(w);
            return TRUE;
        case WM_NCLBUTTONDOWN:
            return default_nc_button_down(
                w, static_cast<int>(wparam),
                POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
        case WM_NCLBUTTONDBLCLK:
            // A quick second press on a window's scroll bar is one more press (one more line or
            // page), as with a single click.
            if (wparam == HTVSCROLL || wparam == HTHSCROLL)
                return default_nc_button_down(
                    w, static_cast<int>(wparam),
                    POINT{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))});
            // A double click on the system-menu box closes the window (the first press opened
            // the system menu, whose loop turns a quick second press into Close).
            if (wparam == HTSYSMENU) {
                // This send can destroy the window before it returns, by way of WM_CLOSE and
                // DestroyWindow, so w must not be used after it.
                send(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                return 0;
            }
            if (wparam == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
                send(hwnd, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
            return 0;
        case WM_SETTEXT: {
            const char* text = reinterpret_cast<const char*>(lparam);
            // A string cannot be assigned from a null pointer, so null text becomes the empty
            // title.
            w->text = text ? text : "";
            if (has_caption(w->style) && really_visible(w)) paint_frame(w);
            return TRUE;
        }
        case WM_GETTEXT: {
            char* buffer = reinterpret_cast<char*>(lparam);
            int size = static_cast<int>(wparam);
            if (!buffer || size <= 0) return 0;
            int n = static_cast<int>(w->text.size());
            // One byte is kept for the terminator: with size 5, "Options" gives "Opti" and the
            // result 4, which does not count the zero.
            if (n > size - 1) n = size - 1;
            memcpy(buffer, w->text.data(), static_cast<size_t>(n));
            buffer[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_ERASEBKGND: {
            HBRUSH brush = w->cls->background;
            if (!brush) return 0;
            // The client rectangle is shifted to start at 0,0, the client coordinates of the DC:
            // left 4 and right 204 become 0 and 200.
            RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
            // Erasing ignores the scroll origin a program may have set on its paint DC.
            DWORD org = GetWindowOrg(static_cast<HDC>(wparam));
            // With an origin of (0, 100) in one-to-one mapping the fill would land 100 pixels too
            // high and leave the bottom strip unerased.
            SetWindowOrg(static_cast<HDC>(wparam), 0, 0);
            FillRect(static_cast<HDC>(wparam), &r, brush);
            SetWindowOrg(static_cast<HDC>(wparam), static_cast<short>(LOWORD(org)),
                         static_cast<short>(HIWORD(org)));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // The pair marks the update region as painted; without it WM_PAINT would keep coming.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_SETCURSOR: {
            int hit = static_cast<short>(LOWORD(lparam));
            // The parent is asked first and a nonzero answer ends the search. If the parent also
            // uses this default, the question climbs on to its own parent.
            if (!is_top_level(w) && w->parent && win(w->parent) && w->parent != desktop_handle() &&
                send(w->parent, WM_SETCURSOR, wparam, lparam))
                return TRUE;
            if (hit == HTCLIENT && w->cls->cursor) {
                SetCursor(w->cls->cursor);
                return TRUE;
            }
            // Over the client area of a class with no cursor, the current one is left alone, so a
            // program can set its own.
            if (hit != HTCLIENT) SetCursor(LoadCursor(0, IDC_ARROW));
            return FALSE;
        }
        case WM_MOUSEACTIVATE:
            if (!is_top_level(w) && w->parent != desktop_handle()) {
                // Zero from the parent counts as no answer, and the window is then activated.
                LRESULT r = send(w->parent, WM_MOUSEACTIVATE, wparam, lparam);
                if (r) return r;
            }
            return MA_ACTIVATE;
        case WM_ACTIVATE:
            // A minimized window is activated without getting the focus.
            if (LOWORD(wparam) != WA_INACTIVE && !(w->style & WS_MINIMIZE)) SetFocus(hwnd);
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_QUERYENDSESSION:
        case WM_QUERYOPEN:
            return TRUE;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command, so they are masked off before
            // comparing.
            switch (wparam & 0xFFF0) {
                case SC_CLOSE:
                    // Closing goes through WM_CLOSE so that the window's own procedure can ask the
                    // user or refuse.
                    send(hwnd, WM_CLOSE, 0, 0);
                    return 0;
                case SC_MINIMIZE:
                    ShowWindow(hwnd, SW_MINIMIZE);
                    return 0;
                case SC_MAXIMIZE:
                    ShowWindow(hwnd, SW_SHOWMAXIMIZED);
                    return 0;
                case SC_RESTORE:
                    ShowWindow(hwnd, SW_RESTORE);
                    return 0;
                case SC_MOVE:
                    keyboard_move_size(w, false);
                    return 0;
                case SC_SIZE:
                    keyboard_move_size(w, true);
                    return 0;
                case SC_KEYMENU:
                    // Alt+Space opens the system menu; Alt alone or with a mnemonic, the bar.
                    if (lparam == ' ') {
                        // lparam holds the typed character, or 0 when Alt or F10 was pressed
                        // alone.
                        if ((w->style & WS_SYSMENU) && has_caption(w->style))
                            track_system_menu(w, false);
                    } else if (w->menu && !(w->style & WS_CHILD)) {
                        track_menu(w, false, POINT{0, 0}, static_cast<char>(lparam));
                    }
                    return 0;
                case SC_MOUSEMENU:
                    // Child windows are left out because the menu argument they are created with
                    // is a control id, as in create_dialog.
                    if (w->menu && !(w->style & WS_CHILD))
                        track_menu(w, true,
                                   POINT{static_cast<short>(LOWORD(lparam)),
                                         static_cast<short>(HIWORD(lparam))},
                                   0);
                    return 0;
                default:
                    return 0;
            }
        case WM_KEYDOWN:
            g_alt_alone = false;
            if (wparam == VK_F10) g_alt_alone = true;
            return 0;
        case WM_SYSKEYDOWN:
            if (wparam == VK_MENU || wparam == VK_F10) {
                // Bit 30 is set when the key was already down, so auto-repeat cannot set the flag
                // again after another key has cleared it.
                if (!(lparam & (1L << 30))) g_alt_alone = true;
                return 0;
            }
            g_alt_alone = false;
            if (wparam == VK_F4 && (lparam & (1L << 29))) {
                // Posted, not sent, so the window still exists while this key message is being
                // finished.
                PostMessage(top_of(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if ((wparam == VK_MENU || wparam == VK_F10) && g_alt_alone) {
                // Cleared before the send, since the menu is tracked inside it and a flag left set
                // could open the menu again on a later key-up.
                g_alt_alone = false;
                send(top_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        // A space takes this path too and becomes the system menu in SC_KEYMENU. IsDialogMessage
        // normally uses up the other Alt characters of a dialog itself, so from there it is mainly
        // the space that arrives.
        case WM_SYSCHAR:
            g_alt_alone = false;
            if (wparam != 27)
                send(top_of(hwnd), WM_SYSCOMMAND, SC_KEYMENU,
                     static_cast<LPARAM>(static_cast<BYTE>(wparam)));
            return 0;
        case WM_CTLCOLOR:
            SetTextColor(static_cast<HDC>(wparam), sys_color(COLOR_WINDOWTEXT));
            SetBkColor(static_cast<HDC>(wparam), sys_color(COLOR_WINDOW));
            // The colours on the DC serve the control's text, the returned brush its background.
            // It is a stock object, so nobody has to delete it.
            return static_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
        default:
            return 0;
    }
}
