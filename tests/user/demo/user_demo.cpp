// A small program on the platform layer that the USER tests drive with automation scripts. It
// logs what its window procedure receives (to the file named by USER_DEMO_LOG) so the tests can
// check the messages, their order and their parameters. Not part of the product.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_log.h"
#include "demo_palette.h"
#include "platform/automation.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "platform/user.h"

namespace {

constexpr int kButtonId = 50;
// Ends the loop of command 204 when nobody presses the button; 20 seconds stays below the 60 after
// which run_demo stops a program.
constexpr int kLoopLimitMs = 20000;

// State shared by the window procedures. The command handler changes it, paint_main reads grid,
// and stop_loop carries the button press into long_loop while that function is still running.
struct DemoState {
    HINSTANCE instance = 0;
    HWND main = 0;
    HWND button = 0;
    HWND cover = 0;
    bool grid = false;
    bool marks = true;
    bool stop_loop = false;
} g;

using zivo_test::log_line;

// Shows the flags in the title, for example "Demo grid=1 marks=1 answer=yes". A null or empty
// extra adds neither text nor a trailing space.
void show_state_in_title(const char* extra) {
    char title[120];
    snprintf(title, sizeof title, "Demo grid=%d marks=%d%s%s", g.grid ? 1 : 0, g.marks ? 1 : 0,
             extra && *extra ? " " : "", extra ? extra : "");
    SetWindowText(g.main, title);
}

// The button: a child window of our own class (press, release inside, WM_COMMAND to the parent).
LRESULT button_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_LBUTTONDOWN:
            SetCapture(hwnd);
            // The pressed state lives in the window's own extra bytes, the two that main reserves
            // with cbWndExtra, so WM_PAINT can read it back without a global.
            SetWindowWord(hwnd, 0, 1);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_LBUTTONUP:
            // Only a release that ends this button's own capture counts; a button-up without an
            // earlier press here sends no command.
            if (GetCapture() == hwnd) {
                ReleaseCapture();
                SetWindowWord(hwnd, 0, 0);
                InvalidateRect(hwnd, nullptr, TRUE);
                // Sent, not posted: the parent has handled the command when this returns. The id
                // travels in wparam, the handle in the low word of lparam and notification code 0
                // in the high word.
                SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
                            MAKELPARAM(hwnd, 0));
            }
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            bool down = GetWindowWord(hwnd, 0) != 0;
            HBRUSH face = CreateSolidBrush(down ? RGB(128, 128, 128) : RGB(192, 192, 192));
            FillRect(dc, &r, face);
            DeleteObject(face);
            FrameRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
            char text[40];
            GetWindowText(hwnd, text, sizeof text);
            SetBkMode(dc, TRANSPARENT);
            DrawText(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

// A text field: typed characters append to its text.
LRESULT field_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CHAR) {
        char text[80];
        // At most 78 characters come back for a size of 79, so the new character lands at index 78
        // at the latest and the terminator at 79, the last byte. Once the field is that full, each
        // further character replaces the last one.
        int n = GetWindowText(hwnd, text, sizeof text - 1);
        text[n] = (char)wparam;
        text[n + 1] = 0;
        SetWindowText(hwnd, text);
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        SetFocus(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

// A list with two items that answers the automation's select and double-click.
LRESULT list_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == ZIVO_AM_SELECT || message == ZIVO_AM_DBLCLICK) {
        const char* item = reinterpret_cast<const char*>(lparam);
        // An unknown item returns 0 and leaves text and parent alone; a known one returns 1 after
        // the parent has been told.
        if (strcmp(item, "alpha") != 0 && strcmp(item, "beta") != 0) return 0;
        // The text is set before the parent is notified, so a handler that reads it finds the new
        // item.
        SetWindowText(hwnd, item);
        WORD code = message == ZIVO_AM_SELECT ? 1 : 2;  // as LBN_SELCHANGE, LBN_DBLCLK
        SendMessage(GetParent(hwnd), WM_COMMAND, (WPARAM)GetDlgCtrlID(hwnd),
                    MAKELPARAM(hwnd, code));
        return 1;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

// Fills the cover with magenta, which none of the squares in paint_main use, so a screenshot shows
// plainly where the cover lies over them.
LRESULT cover_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH b = CreateSolidBrush(RGB(255, 0, 255));
        FillRect(dc, &r, b);
        DeleteObject(b);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

void paint_main(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // The update rectangle is logged in client coordinates, before the origin moves, so a test can
    // see how much each step made the window repaint.
    log_line("paint %d %d %d %d", ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right,
             ps.rcPaint.bottom);
    int h = GetScrollPos(hwnd, SB_HORZ), v = GetScrollPos(hwnd, SB_VERT);
    // From here on drawing uses document coordinates, and the scroll position becomes the top left
    // corner: with h = 10 the first square, at x = 20, appears at client x = 10.
    SetWindowOrg(dc, h, v);
    static const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),
                                       RGB(255, 255, 0), RGB(0, 255, 255), RGB(128, 0, 128)};
    for (int i = 0; i < 6; ++i) {
        HBRUSH b = CreateSolidBrush(colours[i]);
        // Squares are 40 wide and start every 50 pixels, so the last one (i = 5) covers x from 270
        // to 310.
        RECT r{20 + i * 50, 60, 60 + i * 50, 120};
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
    if (g.grid) {
        for (int x = 0; x < 400; x += 40) {
            MoveTo(dc, x, 0);
            LineTo(dc, x, 300);
        }
    }
    SetBkMode(dc, TRANSPARENT);
    const char* text = "Zivo USER demo";
    TextOut(dc, 20, 20, text, (int)strlen(text));
    HICON icon = LoadIcon(g.instance, "DEMOICON");
    if (icon) DrawIcon(dc, 20, 140, icon);
    DrawIcon(dc, 70, 140, LoadIcon(0, IDI_EXCLAMATION));
    DrawIcon(dc, 120, 140, LoadIcon(0, IDI_HAND));
    EndPaint(hwnd, &ps);
}

// Like the viewer: keys post scroll messages to the window itself.
void key_to_scroll(HWND hwnd, WPARAM key, bool up) {
    // Key down and key up share this table, so a release goes to the same scroll bar as its press.
    // Keys not listed post nothing.
    UINT message = 0;
    WPARAM code = 0;
    switch (key) {
        case VK_UP:
            message = WM_VSCROLL, code = SB_LINEUP;
            break;
        case VK_DOWN:
            message = WM_VSCROLL, code = SB_LINEDOWN;
            break;
        case VK_PRIOR:
            message = WM_VSCROLL, code = SB_PAGEUP;
            break;
        case VK_NEXT:
            message = WM_VSCROLL, code = SB_PAGEDOWN;
            break;
        case VK_LEFT:
            // The horizontal bar takes the same codes as the vertical one, with line up meaning
            // left. Home and End page sideways here and do not jump to the ends.
            message = WM_HSCROLL, code = SB_LINEUP;
            break;
        case VK_RIGHT:
            message = WM_HSCROLL, code = SB_LINEDOWN;
            break;
        case VK_HOME:
            message = WM_HSCROLL, code = SB_PAGEUP;
            break;
        case VK_END:
            message = WM_HSCROLL, code = SB_PAGEDOWN;
            break;
        default:
            return;
    }
    // Posting lets the key message finish first; the scroll follows through the queue. A release
    // posts SB_ENDSCROLL, which scroll logs without moving anything.
    PostMessage(hwnd, message, up ? SB_ENDSCROLL : code, 0);
}

// Works out the wanted position, clamps it to the bar's range, logs it, and moves the picture only
// if the position really changes. With a range of 0 to 100, a page down from 95 asks for 105 and
// gets 100; with a range of 0 to 0 it stays at 0.
void scroll(HWND hwnd, int bar, WPARAM code, LPARAM lparam) {
    int pos = GetScrollPos(hwnd, bar), min = 0, max = 0;
    GetScrollRange(hwnd, bar, &min, &max);
    int next = pos;
    switch (code) {
        case SB_LINEUP:
            next = pos - 1;
            break;
        case SB_LINEDOWN:
            next = pos + 1;
            break;
        case SB_PAGEUP:
            next = pos - 10;
            break;
        case SB_PAGEDOWN:
            next = pos + 10;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The thumb position comes in the low word of lparam; the cast to short keeps negative
            // positions negative.
            next = (short)LOWORD(lparam);
            break;
        default:
            break;
    }
    if (next < min) next = min;
    if (next > max) next = max;
    // Logged even when nothing moves, with the position after clamping, so a test also sees
    // requests made at the end of the range.
    log_line("%s %d %d %d", bar == SB_VERT ? "vscroll" : "hscroll", (int)code,
             (int)(short)LOWORD(lparam), next);
    if (next != pos) {
        // The picture moves against the position: going from 10 to 11 shifts it by -1. The
        // position must be stored before the uncovered strip is painted, because paint_main takes
        // its origin from it.
        ScrollWindow(hwnd, bar == SB_HORZ ? pos - next : 0, bar == SB_VERT ? pos - next : 0,
                     nullptr, nullptr);
        SetScrollPos(hwnd, bar, next, TRUE);
    }
}

// Files dropped from a file manager: each name, then the point and whether it is in the client
// area.
void dropped_files(HDROP drop) {
    UINT count = DragQueryFile(drop, DRAG_QUERY_COUNT, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        char name[256];
        DragQueryFile(drop, i, name, sizeof name);
        log_line("dropped %s", name);
    }
    POINT p{0, 0};
    BOOL in_client = DragQueryPoint(drop, &p);
    log_line("drop %u %d %d %d", count, p.x, p.y, in_client);
    // This frees the drop handle, so the names and the point have to be read before it.
    DragFinish(drop);
}

// Keeps command 204 busy while pumping messages itself. The button's command therefore arrives
// nested inside this call and sets stop_loop, which the outer condition then sees.
void long_loop(HWND hwnd) {
    // An earlier press leaves the flag set, which would end this loop at once.
    g.stop_loop = false;
    DWORD start = GetTickCount();
    long rounds = 0;
    log_line("loop start");
    // The unsigned difference stays right even when the tick count wraps round to zero between the
    // two readings.
    while (!g.stop_loop && GetTickCount() - start < (DWORD)kLoopLimitMs) {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        ++rounds;
    }
    log_line("loop end %s", g.stop_loop ? "button" : "timeout");
    show_state_in_title(g.stop_loop ? "loop stopped by button" : "loop ran out");
    (void)hwnd;
}

// Sizes the window for a client area of exactly w x h, as the viewer sizes its window.
void set_client_size(HWND hwnd, int w, int h) {
    RECT r{0, 0, w - 1, h};
    // The last argument makes room for the menu bar when the window has one.
    AdjustWindowRect(&r, (DWORD)GetWindowLong(hwnd, GWL_STYLE), GetMenu(hwnd) != 0);
    // The position arguments of 0, 0 are ignored because of SWP_NOMOVE; only the size changes.
    SetWindowPos(hwnd, 0, 0, 0, r.right - r.left + 1, r.bottom - r.top + 1,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// With its own palette on, the window realises it when it gets the activation and when another
// window changed the system palette (then as a background palette while it is not active).
LRESULT query_new_palette(HWND hwnd) {
    if (!demo_palette_used()) {
        log_line("querynewpalette");
        return FALSE;
    }
    // The realisation runs before the line is written, so anything logged during it comes first.
    // TRUE reports that the window realised a palette, FALSE above that it did not.
    log_line("querynewpalette %s", demo_realise(hwnd).c_str());
    return TRUE;
}

void palette_changed(HWND hwnd, HWND changer) {
    // A window must not realise again in answer to its own change, or each realisation could set
    // off the next one.
    if (changer == hwnd) {
        log_line("palettechanged self");
    } else if (demo_palette_used()) {
        log_line("palettechanged other %s", demo_realise(hwnd).c_str());
    } else {
        log_line("palettechanged other");
    }
}

// Handles commands from the menu and from the child windows, returning 1 for a known id and 0
// otherwise. The first log line is written before the action, so "command" precedes whatever the
// action logs.
LRESULT command(HWND hwnd, WPARAM id, LPARAM lparam) {
    log_line("command %d %d %d", (int)id, (int)LOWORD(lparam), (int)HIWORD(lparam));
    HMENU menu = GetMenu(hwnd);
    switch (id) {
        case 101: {
            // MessageBox runs its own message loop until it is answered, so other messages may be
            // logged between "command" and "answer".
            int answer =
                MessageBox(hwnd, "Save the changes?", "Zivo demo", MB_YESNO | MB_ICONQUESTION);
            log_line("answer %d", answer);
            show_state_in_title(answer == IDYES  ? "answer=yes"
                                : answer == IDNO ? "answer=no"
                                                 : "answer=?");
            return 1;
        }
        case 102: {
            int answer =
                MessageBox(hwnd, "Line one\n\rLine two", "Zivo demo", MB_OK | MB_ICONEXCLAMATION);
            log_line("answer %d", answer);
            return 1;
        }
        case 199:
            // Leads to WM_DESTROY in main_proc, which posts the quit message that ends the loop in
            // main.
            DestroyWindow(hwnd);
            return 1;
        case 201:
            g.grid = !g.grid;
            // CheckMenuItem returns the state the item had before the call, so the first use logs
            // the old mark, not the new one.
            log_line("check 201 was %d",
                     CheckMenuItem(menu, 201, g.grid ? MF_CHECKED : MF_UNCHECKED));
            InvalidateRect(hwnd, nullptr, TRUE);
            show_state_in_title(nullptr);
            return 1;
        case 202:
            // This flag shows only in the menu and the title, so unlike the grid it needs no
            // repaint.
            g.marks = !g.marks;
            log_line("check 202 was %d",
                     CheckMenuItem(menu, 202, g.marks ? MF_CHECKED : MF_UNCHECKED));
            show_state_in_title(nullptr);
            return 1;
        case 203:
            // A range that is not empty brings a bar into view, and the range of 0 to 0 in command
            // 208 takes it away again.
            SetScrollRange(hwnd, SB_VERT, 0, 100, TRUE);
            SetScrollRange(hwnd, SB_HORZ, 0, 50, TRUE);
            return 1;
        case 208:
            SetScrollRange(hwnd, SB_VERT, 0, 0, TRUE);
            SetScrollRange(hwnd, SB_HORZ, 0, 0, TRUE);
            return 1;
        case 204:
            long_loop(hwnd);
            return 1;
        case 205:
            if (!g.cover) {
                // A popup is placed in screen coordinates, hence the conversion. The cover lies
                // over client x 50 to 150 and y 50 to 120, across parts of the first three
                // squares.
                POINT p{50, 50};
                ClientToScreen(hwnd, &p);
                g.cover = CreateWindow("DemoCover", "", WS_POPUP | WS_VISIBLE, p.x, p.y, 100, 70,
                                       hwnd, 0, g.instance, nullptr);
            }
            return 1;
        case 206:
            if (g.cover) {
                log_line("uncover");
                DestroyWindow(g.cover);
                // Clearing the handle lets command 205 make a new cover.
                g.cover = 0;
            }
            return 1;
        case 207:
            InvalidateRect(hwnd, nullptr, TRUE);
            // Paints wait until no posted message is left, so the log should read "posted", then
            // user 1, 2 and 3, then the paint, although the window was invalidated first.
            for (int i = 1; i <= 3; ++i) PostMessage(hwnd, WM_USER + i, (WPARAM)i, 0);
            log_line("posted");
            return 1;
        case 210:
            log_line("palette on %s", demo_palette_on(hwnd).c_str());
            return 1;
        case 211:
            set_client_size(hwnd, 400, 300);
            return 1;
        case 212:
            // Hides both bars and keeps their ranges.
            ShowScrollBar(hwnd, SB_BOTH, FALSE);
            return 1;
        case 60:
            return 1;
        case 61:
            log_line("list %d", (int)HIWORD(lparam));
            return 1;
        case kButtonId:
            // Also reached from inside long_loop, whose next check of the flag ends it.
            g.stop_loop = true;
            log_line("button %d", (int)HIWORD(lparam));
            return 1;
        case 999:
            log_line("answer %d", MessageBox(hwnd, "Zivo USER demo", "About", MB_OK));
            return 1;
        default:
            return 0;
    }
}

LRESULT main_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_CREATE:
            log_line("create");
            return 0;
        case WM_SIZE:
            log_line("size %d %d %d", (int)wparam, (int)LOWORD(lparam), (int)HIWORD(lparam));
            return 0;
        case WM_PAINT:
            paint_main(hwnd);
            return 0;
        case WM_COMMAND:
            return command(hwnd, wparam, lparam);
        case WM_KEYDOWN:
            key_to_scroll(hwnd, wparam, false);
            return 0;
        case WM_KEYUP:
            key_to_scroll(hwnd, wparam, true);
            return 0;
        case WM_VSCROLL:
            scroll(hwnd, SB_VERT, wparam, lparam);
            return 0;
        case WM_HSCROLL:
            scroll(hwnd, SB_HORZ, wparam, lparam);
            return 0;
        case WM_PARENTNOTIFY:
            log_line("parentnotify %d", (int)wparam);
            return 0;
        case WM_DROPFILES:
            dropped_files((HDROP)wparam);
            return 0;
        case WM_ACTIVATE:
            // The low word of lparam names the other window in the change of activation and is 0
            // when there is none.
            log_line("activate %d %s", (int)LOWORD(wparam),
                     LOWORD(lparam) == 0            ? "none"
                     : (HWND)LOWORD(lparam) == hwnd ? "self"
                                                    : "other");
            return 0;
        case WM_NCACTIVATE:
            log_line("ncactivate %d", wparam ? 1 : 0);
            // Default handling still has to run, as it redraws the title bar in its active or
            // inactive look.
            return DefWindowProc(hwnd, message, wparam, lparam);
        case WM_QUERYNEWPALETTE:
            return query_new_palette(hwnd);
        case WM_PALETTEISCHANGING:
            log_line("paletteischanging %s", wparam == (WPARAM)hwnd ? "self" : "other");
            return 0;
        case WM_PALETTECHANGED:
            palette_changed(hwnd, (HWND)wparam);
            return 0;
        case WM_DESTROY:
            log_line("destroy");
            // The 7 comes back as wParam of WM_QUIT, is logged as "quit 7" and becomes the exit
            // code. It differs from the 1 and 2 that main returns when set-up fails.
            PostQuitMessage(7);
            return 0;
        default:
            // Takes just the three messages command 207 posts, logging WM_USER + 2 as "user 2";
            // others go to the default procedure.
            if (message > WM_USER && message <= WM_USER + 3) {
                log_line("user %d", (int)(message - WM_USER));
                return 0;
            }
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

}  // namespace

int main() {
    // Opened before any window exists, because WM_CREATE is already logged while CreateWindow
    // runs.
    zivo_test::open_demo_log("USER_DEMO_LOG");
    g.instance = zivo_program_instance();

    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = main_proc;
    wc.hInstance = g.instance;
    wc.hIcon = LoadIcon(g.instance, "DEMOICON");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "DEMOMENU";
    wc.lpszClassName = "ZivoDemo";
    if (!RegisterClass(&wc)) return 1;
    WNDCLASS bc{};
    bc.lpfnWndProc = button_proc;
    // Two extra bytes hold the one word in which button_proc keeps its pressed state; without them
    // its word at offset 0 would not exist.
    bc.cbWndExtra = 2;
    bc.hInstance = g.instance;
    bc.hCursor = LoadCursor(0, IDC_ARROW);
    bc.lpszClassName = "DemoButton";
    if (!RegisterClass(&bc)) return 1;
    WNDCLASS cc{};
    cc.lpfnWndProc = cover_proc;
    cc.hInstance = g.instance;
    cc.lpszClassName = "DemoCover";
    if (!RegisterClass(&cc)) return 1;

    WNDCLASS fc{};
    fc.lpfnWndProc = field_proc;
    fc.hInstance = g.instance;
    fc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    fc.lpszClassName = "DemoField";
    if (!RegisterClass(&fc)) return 1;
    WNDCLASS lc{};
    lc.lpfnWndProc = list_proc;
    lc.hInstance = g.instance;
    lc.hbrBackground = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    lc.lpszClassName = "DemoList";
    if (!RegisterClass(&lc)) return 1;

    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Three quarters of the screen each way: 480 x 360 on a screen of 640 x 480.
    g.main = CreateWindow("ZivoDemo", "Demo", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL,
                          CW_USEDEFAULT, CW_USEDEFAULT, sw * 3 / 4, sh * 3 / 4, 0, 0, g.instance,
                          nullptr);
    if (!g.main) return 2;
    DragAcceptFiles(g.main, TRUE);
    // No bars until the View menu asks for them.
    SetScrollRange(g.main, SB_VERT, 0, 0, FALSE);
    SetScrollRange(g.main, SB_HORZ, 0, 0, FALSE);
    // For a child window the menu argument is its id, which comes back as wparam of WM_COMMAND.
    g.button = CreateWindow("DemoButton", "Stop", WS_CHILD | WS_VISIBLE, 20, 220, 80, 28, g.main,
                            (HMENU)kButtonId, g.instance, nullptr);
    CreateWindow("DemoField", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 120, 220, 120, 24, g.main,
                 (HMENU)60, g.instance, nullptr);
    CreateWindow("DemoList", "", WS_CHILD | WS_VISIBLE, 260, 220, 60, 24, g.main, (HMENU)61,
                 g.instance, nullptr);
    ShowWindow(g.main, SW_SHOWNORMAL);
    // Paints at once instead of waiting for the message loop, so the first "paint" line is logged
    // before any queued message is dispatched here.
    UpdateWindow(g.main);
    show_state_in_title(nullptr);

    MSG msg;
    // GetMessage returns 0 on WM_QUIT, leaving the exit code in msg.wParam for the last line.
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return zivo_test::close_demo_log((int)msg.wParam);
}
