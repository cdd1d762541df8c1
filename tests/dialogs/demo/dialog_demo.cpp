// A program on the platform layer that the dialog tests drive with automation scripts: a main
// window that opens the test dialog modal (command 1) or modeless (command 2), the directory
// dialog (command 3) and a dialog like the viewer's Zoom dialog (command 5). It logs what the
// dialog procedures receive to the file named by DIALOG_DEMO_LOG, and the directory dialog starts
// in the directory named by DIALOG_DEMO_DIR. Not part of the product.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_log.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace {

// Identifies the timer that main starts at 10 milliseconds. Its ticks are counted in main_proc and
// reported by command 9.
constexpr UINT kTickTimer = 7;

// The state shared by the main window and the dialog procedures, which are plain functions with no
// data of their own. The modeless handle is 0 while no such dialog is open, and finish_test_dialog
// uses it to tell the two ways of closing apart.
struct DemoState {
    HINSTANCE instance = 0;
    HWND main = 0;
    HWND modeless = 0;
    int ticks = 0;
    int zoom = 50;           // the scroll bar's value, kept between dialogs
    int zoom_percent = 100;  // the Zoom dialog's value
    char pattern[80] = "*.jpg";
} g;

using zivo_test::log_line;

// Joins the list box entries with single spaces, so that a whole list fits on one log line. An
// empty list gives an empty string.
std::string list_items(HWND dialog, int id) {
    std::string out;
    int n = (int)SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char item[128];
        SendDlgItemMessage(dialog, id, LB_GETTEXT, (WPARAM)i, (LPARAM)item);
        out += (i ? " " : "") + std::string(item);
    }
    return out;
}

// Returns the control id as text, or 0 when nothing has the focus. The buffer is static, so the
// next call overwrites it.
const char* focus_name() {
    static char text[32];
    HWND f = GetFocus();
    snprintf(text, sizeof text, "%d", f ? GetDlgCtrlID(f) : 0);
    return text;
}

// ---- The test dialog ----------------------------------------------------------------------------
const char* const kItems[] = {"alpha", "bravo", "charlie", "delta",  "echo", "foxtrot",
                              "golf",  "hotel", "india",   "juliet", "kilo"};

void init_test_dialog(HWND dialog) {
    CheckRadioButton(dialog, 111, 113, 112);
    // The same limit of eight is named in the message box that answers EN_MAXTEXT.
    SendDlgItemMessage(dialog, 102, EM_LIMITTEXT, 8, 0);
    for (const char* item : kItems) SendDlgItemMessage(dialog, 131, LB_ADDSTRING, 0, (LPARAM)item);
    HWND bar = GetDlgItem(dialog, 140);
    SetScrollRange(bar, SB_CTL, 0, 100, FALSE);
    // The bar starts at the value left by the last dialog, not at a fixed one.
    SetScrollPos(bar, SB_CTL, g.zoom, FALSE);
    SetDlgItemInt(dialog, 141, (UINT)g.zoom, FALSE);
    // Dialog units are a quarter of the average character width and an eighth of its height, so
    // mapping 4 by 8 logs the size of one character cell in pixels.
    RECT r{0, 0, 4, 8};
    MapDialogRect(dialog, &r);
    log_line("init units %d %d owner-enabled %d", (int)r.right, (int)r.bottom,
             IsWindowEnabled(g.main) ? 1 : 0);
}

// The scroll bar moves as the Zoom dialog's does: a line is 1, a page 10, the ends 0 and 100.
BOOL scroll_test_dialog(HWND dialog, WPARAM code, LPARAM lparam) {
    // The messages use the 16-bit packing: the scroll code is in wparam, the thumb position in the
    // low word of lparam and the bar's handle in its high word.
    HWND bar = (HWND)HIWORD(lparam);
    if (GetWindowWord(bar, GWW_ID) != 140) return FALSE;
    int v = g.zoom;
    switch (code) {
        case SB_LINEUP:
            v = v - 1;
            break;
        case SB_LINEDOWN:
            v = v + 1;
            break;
        case SB_PAGEUP:
            v = v - 10;
            break;
        case SB_PAGEDOWN:
            v = v + 10;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            // The position is read just for the two thumb codes; the others work from the stored
            // value.
            v = (int)LOWORD(lparam);
            break;
        case SB_TOP:
            v = 0;
            break;
        case SB_BOTTOM:
            v = 100;
            break;
        default:
            // Codes that move nothing, such as SB_ENDSCROLL, are logged with the code alone and
            // leave the value as it is.
            log_line("hscroll %d", (int)code);
            return FALSE;
    }
    // Steps may run past the ends: a page up from 5 gives -5, which becomes 0.
    v = v < 0 ? 0 : v > 100 ? 100 : v;
    log_line("hscroll %d %d", (int)code, v);
    g.zoom = v;
    // A scroll bar does not keep a new position by itself, so the program has to set it after each
    // message, or the thumb goes back to where it was.
    SetScrollPos(bar, SB_CTL, v, TRUE);
    SetDlgItemInt(dialog, 141, (UINT)v, FALSE);
    return TRUE;
}

// Reads and logs the controls before closing, because they are destroyed with the dialog. It
// serves both the modal and the modeless form.
void finish_test_dialog(HWND dialog, int result) {
    char name[64];
    GetDlgItemText(dialog, 102, name, sizeof name);
    // Stays 0 when no button of the group is checked.
    int radio = 0;
    for (int id = 111; id <= 113; ++id)
        if (IsDlgButtonChecked(dialog, id)) radio = id;
    int sel = (int)SendDlgItemMessage(dialog, 131, LB_GETCURSEL, 0, 0);
    log_line("end %d name \"%s\" radio %d lock %u list %d top %d value %d", result, name, radio,
             IsDlgButtonChecked(dialog, 120), sel, GetScrollPos(GetDlgItem(dialog, 131), SB_VERT),
             g.zoom);
    // EndDialog is for dialogs run by DialogBox, so the modeless one is destroyed directly.
    // Clearing the handle lets command 2 open another and stops the main loop from offering
    // messages to a dialog that is gone.
    if (dialog == g.modeless) {
        DestroyWindow(dialog);
        g.modeless = 0;
    } else {
        EndDialog(dialog, result);
    }
}

// Returning TRUE means the message was handled, and for WM_INITDIALOG it also lets the system set
// the initial focus.
BOOL test_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            init_test_dialog(dialog);
            return TRUE;
        case WM_HSCROLL:
            return scroll_test_dialog(dialog, wparam, lparam);
        case WM_COMMAND: {
            int code = (int)HIWORD(lparam);
            // Logged ahead of the handling, so the line shows the focus and the owner's state
            // before a button closes the dialog.
            log_line("command %d %d focus %s owner-enabled %d", (int)wparam, code, focus_name(),
                     IsWindowEnabled(g.main) ? 1 : 0);
            switch (wparam) {
                // These are IDOK and IDCANCEL, which the dialog manager also sends for the Enter
                // and Escape keys.
                case 1:
                case 2:
                    finish_test_dialog(dialog, (int)wparam);
                    return TRUE;
                case 150: {
                    // Apply: the typed name goes into the centred text.
                    char name[64];
                    GetDlgItemText(dialog, 102, name, sizeof name);
                    SetDlgItemText(dialog, 122, name);
                    return TRUE;
                }
                case 102:
                    // With Lock checked, typing past the limit is answered with a message box
                    // owned by the dialog.
                    if (code == EN_MAXTEXT && IsDlgButtonChecked(dialog, 120))
                        MessageBox(dialog, "Eight characters at most", "Test Dialog",
                                   MB_OK | MB_ICONEXCLAMATION);
                    return TRUE;
                case 131:
                    if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
                        // Starts empty so that the log line has a valid string even if no text is
                        // fetched.
                        char item[64] = "";
                        int sel = (int)SendDlgItemMessage(dialog, 131, LB_GETCURSEL, 0, 0);
                        SendDlgItemMessage(dialog, 131, LB_GETTEXT, (WPARAM)sel, (LPARAM)item);
                        log_line("%s %s", code == LBN_SELCHANGE ? "selchange" : "dblclk", item);
                    }
                    return TRUE;
                default:
                    return FALSE;
            }
        }
        default:
            return FALSE;
    }
}

// ---- The directory dialog -----------------------------------------------------------------------
void list_directory(HWND dialog, const char* dir) {
    // DlgDirList writes to the path it is given, so it gets a copy. What it leaves there is logged
    // as pattern-left.
    char path_text[80];
    snprintf(path_text, sizeof path_text, "%s", dir);
    // This call has to come first: it makes the directory current, and the file list below is
    // filled from a bare pattern with no path. DDL_EXCLUSIVE keeps ordinary files out of this
    // list.
    BOOL ok = DlgDirList(dialog, path_text, 202, 201, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
    char pattern[80];
    // A copy again, so that the stored pattern survives for the next listing.
    snprintf(pattern, sizeof pattern, "%s", g.pattern);
    // The 0 means that no path text is set here; control 201 keeps the path from the first call.
    DlgDirList(dialog, pattern, 203, 0, DDL_ARCHIVE);
    char path[256];
    GetDlgItemText(dialog, 201, path, sizeof path);
    log_line("list %d pattern-left \"%s\" path %s", ok, path_text, path);
    log_line("dirs %s", list_items(dialog, 202).c_str());
    log_line("files %s", list_items(dialog, 203).c_str());
}

BOOL dir_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_INITDIALOG) {
        const char* start = getenv("DIALOG_DEMO_DIR");
        CheckRadioButton(dialog, 206, 207, 206);
        list_directory(dialog, start ? start : ".");
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    int code = (int)HIWORD(lparam);
    char chosen[80];
    switch (wparam) {
        case 202:
            if (code == LBN_DBLCLK) {
                // DlgDirSelect returns non-zero for a directory or drive and gives its name
                // without the brackets the list shows, so the result can be passed straight on as
                // the next directory.
                BOOL is_dir = DlgDirSelect(dialog, chosen, 202);
                log_line("select-dir %d \"%s\"", is_dir, chosen);
                list_directory(dialog, chosen);
            }
            return TRUE;
        case 203:
            if (code == LBN_SELCHANGE) {
                BOOL is_dir = DlgDirSelect(dialog, chosen, 203);
                log_line("select-file %d \"%s\"", is_dir, chosen);
                SetDlgItemText(dialog, 205, chosen);
            }
            return TRUE;
        case 206:
        case 207:
            // The new pattern must be stored before listing, since list_directory reads it from
            // the shared state. The directory stays the same.
            snprintf(g.pattern, sizeof g.pattern, "%s", wparam == 206 ? "*.jpg" : "*.bmp");
            list_directory(dialog, ".");
            return TRUE;
        case 1:
        case 2:
            EndDialog(dialog, (int)wparam);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- The Zoom dialog ---------------------------------------------------------------------------
constexpr int kZoomBar = 222;
constexpr int kZoomText = 223;
// These bounds serve as the bar's range, as the limits in set_zoom and as the targets of SB_TOP
// and SB_BOTTOM, so the three stay in agreement.
constexpr int kZoomMin = 25;
constexpr int kZoomMax = 300;

// Limits the value and keeps the stored number, the bar and the text in step; changes to the zoom
// go through here. A page down from 295 gives 305, which is stored as 300.
void set_zoom(HWND dialog, int value) {
    g.zoom_percent = value < kZoomMin ? kZoomMin : value > kZoomMax ? kZoomMax : value;
    SetScrollPos(GetDlgItem(dialog, kZoomBar), SB_CTL, g.zoom_percent, TRUE);
    SetDlgItemInt(dialog, kZoomText, (UINT)g.zoom_percent, FALSE);
}

// The bar moves as the viewer's Zoom dialog's does: a line is 1 percent, a page 10.
BOOL scroll_zoom(HWND dialog, WPARAM code, LPARAM lparam) {
    // Messages from any other scroll bar are left unhandled.
    if ((HWND)HIWORD(lparam) != GetDlgItem(dialog, kZoomBar)) return FALSE;
    int v = g.zoom_percent;
    switch (code) {
        case SB_LINEUP:
            v -= 1;
            break;
        case SB_LINEDOWN:
            v += 1;
            break;
        case SB_PAGEUP:
            v -= 10;
            break;
        case SB_PAGEDOWN:
            v += 10;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            v = (int)LOWORD(lparam);
            break;
        case SB_TOP:
            v = kZoomMin;
            break;
        case SB_BOTTOM:
            v = kZoomMax;
            break;
        default:
            log_line("zoom %d", (int)code);
            // Other codes count as handled here, though they change nothing.
            return TRUE;
    }
    set_zoom(dialog, v);
    // Logs the stored value, that is, after the limits were applied.
    log_line("zoom %d %d", (int)code, g.zoom_percent);
    return TRUE;
}

BOOL zoom_dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            // The range is set before the position, so that 100 already lies inside it. Each
            // opening starts at 100, whatever the last dialog left.
            SetScrollRange(GetDlgItem(dialog, kZoomBar), SB_CTL, kZoomMin, kZoomMax, FALSE);
            set_zoom(dialog, 100);
            return TRUE;
        case WM_HSCROLL:
            return scroll_zoom(dialog, wparam, lparam);
        case WM_COMMAND:
            // OK and Cancel differ just in the result: the chosen value stays in the shared state
            // either way.
            if (wparam != IDOK && wparam != IDCANCEL) return FALSE;
            log_line("zoom end %d value %d", (int)wparam, g.zoom_percent);
            EndDialog(dialog, (int)wparam);
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- The main window
// ------------------------------------------------------------------------------
LRESULT main_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_COMMAND:
            switch (wparam) {
                case 1: {
                    // DialogBox returns after the dialog has closed, so the next line shows
                    // whether the owner was enabled and active again by then.
                    int r = DialogBox(g.instance, "TESTDLG", hwnd, test_dialog_proc);
                    log_line("dialog returned %d owner-enabled %d active-main %d", r,
                             IsWindowEnabled(hwnd) ? 1 : 0, GetActiveWindow() == hwnd ? 1 : 0);
                    return 0;
                }
                case 2:
                    // One modeless dialog at a time: a repeated command logs the state of the one
                    // already open.
                    if (!g.modeless)
                        g.modeless = CreateDialog(g.instance, "TESTDLG", hwnd, test_dialog_proc);
                    log_line("modeless %d owner-enabled %d", g.modeless ? 1 : 0,
                             IsWindowEnabled(hwnd) ? 1 : 0);
                    return 0;
                case 3:
                    log_line("dir dialog returned %d",
                             DialogBox(g.instance, "DIRDLG", hwnd, dir_dialog_proc));
                    return 0;
                case 4:
                    // Asks for a template name that is meant not to exist, to log what DialogBox
                    // returns on failure.
                    log_line("missing dialog returned %d",
                             DialogBox(g.instance, "NOSUCHDLG", hwnd, test_dialog_proc));
                    return 0;
                case 5:
                    DialogBox(g.instance, "ZOOMDLG", hwnd, zoom_dialog_proc);
                    return 0;
                case 9:
                    // Logs whether any tick has arrived instead of the count, which would vary
                    // with timing from run to run.
                    log_line("main command 9 ticks %s", g.ticks > 0 ? "running" : "none");
                    return 0;
                default:
                    return 0;
            }
        case WM_TIMER:
            ++g.ticks;
            return 0;
        case WM_DESTROY:
            // Destroying the main window ends the message loop in main, with exit code 0.
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main() {
    // The log is opened before anything that may write to it.
    zivo_test::open_demo_log("DIALOG_DEMO_LOG");
    g.instance = zivo_program_instance();
    WNDCLASS wc{};
    wc.lpfnWndProc = main_proc;
    wc.hInstance = g.instance;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    // A system colour can stand in for a brush when 1 is added to its index, which keeps colour 0
    // distinct from no brush.
    wc.hbrBackground = (HBRUSH)(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = "DialogDemo";
    // The exit codes 1 and 2 tell a failed registration from a failed window creation.
    if (!RegisterClass(&wc)) return 1;
    g.main = CreateWindow("DialogDemo", "Dialog Demo", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, 0, 0,
                          g.instance, nullptr);
    if (!g.main) return 2;
    ShowWindow(g.main, SW_SHOWNORMAL);
    UpdateWindow(g.main);
    SetTimer(g.main, kTickTimer, 10, nullptr);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        // The modeless dialog gets each message first, for its keyboard handling. A message that
        // IsDialogMessage took has been dealt with and must not be dispatched a second time. Modal
        // dialogs do not depend on this loop, as DialogBox runs its own.
        if (g.modeless && IsDialogMessage(g.modeless, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // After WM_QUIT, wParam holds the code given to PostQuitMessage; the value that close_demo_log
    // returns becomes the exit code.
    return zivo_test::close_demo_log((int)msg.wParam);
}
