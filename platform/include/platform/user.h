// USER operations of the Win16-style platform layer: window classes, windows, the message queue
// and loop, painting and update regions, the window frame with its menu bar and scroll bars,
// menus, message boxes, cursors, icons and system metrics. Each function behaves as Windows 3.1
// would for the uses this system makes of it; where the layer differs, the comment says so.
//
// Messages keep their Win16 numbers and parameter packing: WM_COMMAND carries the item or control
// id in wParam and MAKELONG(control window, notification code) in lParam; WM_HSCROLL and
// WM_VSCROLL carry the scroll code in wParam and MAKELONG(thumb position, scroll-bar control) in
// lParam; WM_ACTIVATE carries the state in wParam and MAKELONG(other window, minimised) in lParam.
#pragma once

#include "platform/kernel.h"
#include "platform/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Messages ---------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_QUERYOPEN 0x0013
#define WM_ERASEBKGND 0x0014
#define WM_SYSCOLORCHANGE 0x0015
#define WM_SHOWWINDOW 0x0018
#define WM_CTLCOLOR 0x0019
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_MOUSEACTIVATE 0x0021
#define WM_GETMINMAXINFO 0x0024
#define WM_NEXTDLGCTL 0x0028
#define WM_DRAWITEM 0x002B
#define WM_MEASUREITEM 0x002C
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_NCPAINT 0x0085
#define WM_NCACTIVATE 0x0086
#define WM_GETDLGCODE 0x0087
#define WM_NCMOUSEMOVE 0x00A0
#define WM_NCLBUTTONDOWN 0x00A1
#define WM_NCLBUTTONUP 0x00A2
#define WM_NCLBUTTONDBLCLK 0x00A3
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0108
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_MENUSELECT 0x011F
#define WM_MENUCHAR 0x0120
#define WM_ENTERIDLE 0x0121
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSELAST 0x0209
#define WM_PARENTNOTIFY 0x0210
#define WM_DROPFILES 0x0233  // files dropped from another program; wParam: the HDROP (shell.h)
#define WM_RENDERFORMAT 0x0305
#define WM_RENDERALLFORMATS 0x0306
#define WM_QUERYNEWPALETTE 0x030F
#define WM_PALETTEISCHANGING 0x0310
#define WM_PALETTECHANGED 0x0311
#define WM_USER 0x0400

// WM_ACTIVATE states, WM_SIZE kinds, mouse key flags.
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3

// WM_SYSCOMMAND codes.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_MOUSEMENU 0xF090
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

// WM_NCHITTEST results.
#define HTERROR (-2)
#define HTTRANSPARENT (-1)
#define HTNOWHERE 0
#define HTCLIENT 1
#define HTCAPTION 2
#define HTSYSMENU 3
#define HTSIZE 4
#define HTMENU 5
#define HTHSCROLL 6
#define HTVSCROLL 7
#define HTMINBUTTON 8
#define HTMAXBUTTON 9
#define HTLEFT 10
#define HTRIGHT 11
#define HTTOP 12
#define HTTOPLEFT 13
#define HTTOPRIGHT 14
#define HTBOTTOM 15
#define HTBOTTOMLEFT 16
#define HTBOTTOMRIGHT 17
#define HTBORDER 18

// ---- Window classes and styles ----------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_CHILDWINDOW WS_CHILD
#define WS_TILEDWINDOW WS_OVERLAPPEDWINDOW

#define WS_EX_DLGMODALFRAME 0x00000001L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_ACCEPTFILES 0x00000010L  // takes WM_DROPFILES (DragAcceptFiles in shell.h)

#define CW_USEDEFAULT ((int)(short)0x8000)

typedef struct tagWNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;  // a name or MAKEINTRESOURCE(id) of an RT_MENU resource, or NULL
    LPCSTR lpszClassName;
} WNDCLASS;

typedef struct tagCREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;  // TRUE when the background still has to be erased by the window itself
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT;

// RegisterClass returns a class atom (non-zero) or 0 when the name is taken by this instance or
// the record is unusable (no procedure, no name, negative extra bytes).
WORD RegisterClass(const WNDCLASS* wc);
// Removes the instance's class of that name; FALSE while windows of it exist or when there is none.
BOOL UnregisterClass(LPCSTR class_name, HINSTANCE instance);
// Fills `wc` with the class of that name; FALSE when there is none.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR class_name, WNDCLASS* wc);
// A word of the window's class: a GCW_ value, or the class extra bytes at index >= 0.
WORD GetClassWord(HWND window, int index);
// Sets a word of the window's class (as GetClassWord reads it); returns the previous value.
WORD SetClassWord(HWND window, int index, WORD value);
// A value of the window's class: GCW_STYLE, or the words GetClassWord gives.
LONG GetClassLong(HWND window, int index);
#define GCW_HBRBACKGROUND (-10)
#define GCW_HCURSOR (-12)
#define GCW_HICON (-14)
#define GCW_STYLE (-26)
#define GCL_WNDPROC (-24)

// ---- Windows ------------------------------------------------------------------------------------
// CreateWindow: for WS_CHILD windows `menu` is the child id; for other windows a menu handle or 0
// (0 takes the class menu). CW_USEDEFAULT in x places the window at the next cascade position; in
// width it gives three quarters of the screen. Sends WM_GETMINMAXINFO is not done; WM_NCCREATE,
// WM_CREATE (returning -1 destroys the window and CreateWindow returns 0), WM_SIZE and WM_MOVE are.
HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// CreateWindow with an extended style (WS_EX_ bits).
HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param);
// Sends WM_DESTROY to the window, then to its children (parents before children, as Windows
// does), then WM_NCDESTROY from the children up; owned windows are destroyed first.
BOOL DestroyWindow(HWND window);
// TRUE for the handle of a live window.
BOOL IsWindow(HWND window);
// TRUE when the window and all its parents have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
// TRUE when the window itself is enabled.
BOOL IsWindowEnabled(HWND window);
// TRUE when `window` is a child, or a child of a child, of `parent`.
BOOL IsChild(HWND parent, HWND window);
// TRUE while the window is minimised.
BOOL IsIconic(HWND window);
// TRUE while the window is maximised.
BOOL IsZoomed(HWND window);
HWND GetParent(HWND window);  // the parent of a child, the owner of a top-level window
// Moves the window under another parent (0: the desktop); returns the previous parent, 0 on
// failure.
HWND SetParent(HWND window, HWND parent);
// The desktop window, the parent of every top-level window.
HWND GetDesktopWindow(void);
HWND GetTopWindow(HWND parent);  // 0 means the desktop
// The window in that relation (GW_) to `window`, or 0.
HWND GetWindow(HWND window, UINT relation);
#define GW_HWNDFIRST 0
#define GW_HWNDLAST 1
#define GW_HWNDNEXT 2
#define GW_HWNDPREV 3
#define GW_OWNER 4
#define GW_CHILD 5
// The top-level window with that class name and title (either may be null for any), or 0.
HWND FindWindow(LPCSTR class_name, LPCSTR title);
// The visible window at the screen point (the innermost child there), or 0.
HWND WindowFromPoint(POINT screen_point);
// The child of `parent` at the client point, `parent` itself when no child is there, 0 outside it.
HWND ChildWindowFromPoint(HWND parent, POINT client_point);

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
// Returns whether the window was visible before. Maximising fills the screen (the frame borders
// just off the edges); minimising leaves an icon-sized caption at the bottom of the screen.
BOOL ShowWindow(HWND window, int command);

#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOREDRAW 0x0008
#define SWP_NOACTIVATE 0x0010
#define SWP_FRAMECHANGED 0x0020
#define SWP_DRAWFRAME SWP_FRAMECHANGED
#define SWP_SHOWWINDOW 0x0040
#define SWP_HIDEWINDOW 0x0080
#define SWP_NOCOPYBITS 0x0100
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)0xFFFF)
#define HWND_NOTOPMOST ((HWND)0xFFFE)
// Positions are in the parent's client coordinates (screen coordinates for top-level windows).
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
// Moves and sizes the window (SetWindowPos without a change of the z-order).
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// Puts the window in front of its siblings.
BOOL BringWindowToTop(HWND window);
void GetWindowRect(HWND window, RECT* rect);  // screen coordinates
void GetClientRect(HWND window, RECT* rect);  // (0, 0, width, height)
// Converts a point from the window's client coordinates to screen coordinates.
void ClientToScreen(HWND window, POINT* point);
// Converts a point from screen coordinates to the window's client coordinates.
void ScreenToClient(HWND window, POINT* point);
// Converts points from the client coordinates of one window to those of another (0: the screen).
void MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Grows a client rectangle to the window rectangle of that style (with a menu bar when `menu`).
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
// AdjustWindowRect for a window with an extended style.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style);

void SetWindowText(HWND window, LPCSTR text);            // sends WM_SETTEXT
int GetWindowText(HWND window, LPSTR buffer, int size);  // sends WM_GETTEXT
// The length of the window's text.
int GetWindowTextLength(HWND window);
#define GWL_WNDPROC (-4)
#define GWW_HINSTANCE (-6)
#define GWW_HWNDPARENT (-8)
#define GWW_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
WORD GetWindowWord(HWND window, int index);  // index >= 0 reads the window extra bytes
// Sets a word of the window (as GetWindowWord reads it); returns the previous value.
WORD SetWindowWord(HWND window, int index, WORD value);
LONG GetWindowLong(HWND window, int index);  // GWL_WNDPROC is not readable as a 32-bit value
// Sets a value of the window (GWL_STYLE, GWL_EXSTYLE or extra bytes); returns the previous one.
LONG SetWindowLong(HWND window, int index, LONG value);
WNDPROC GetWindowProc(HWND window);                // the layer's form of GetWindowLong(GWL_WNDPROC)
WNDPROC SetWindowProc(HWND window, WNDPROC proc);  // subclassing; returns the previous one
// Copies the name of the window's class into buffer (at most size - 1 characters); returns its
// length.
int GetClassName(HWND window, LPSTR buffer, int size);
// The id of a child window (a control), 0 for a top-level window.
int GetDlgCtrlID(HWND window);
// The child of `dialog` with that id, or 0.
HWND GetDlgItem(HWND dialog, int id);

BOOL EnableWindow(HWND window, BOOL enable);  // returns TRUE when it was disabled before
HWND SetFocus(HWND window);                   // returns the previous focus
// The window that has the keyboard focus, or 0.
HWND GetFocus(void);
// Activates a top-level window; returns the window active before.
HWND SetActiveWindow(HWND window);
// The active top-level window, or 0.
HWND GetActiveWindow(void);
// Sends all mouse input to the window until ReleaseCapture; returns the previous capture.
HWND SetCapture(HWND window);
// Ends the mouse capture.
void ReleaseCapture(void);
// The window that has the mouse capture, or 0.
HWND GetCapture(void);

// ---- Messages and the loop ----------------------------------------------------------------------
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

// The queue holds posted messages; input from the presenter (or from an automation script) is
// turned into mouse and key messages when it is taken. Order of retrieval: posted messages, then
// input, then WM_PAINT for windows with an update region, then WM_TIMER. PostMessage fails when
// 1024 messages are waiting.
BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Posts a message to the program's queue with no window (one task: `task` is not used).
BOOL PostAppMessage(HINSTANCE task, UINT message, WPARAM wparam, LPARAM lparam);
// Calls the window's procedure with the message now and returns its result.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Calls `proc` with the message (for subclassing) and returns its result.
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// Returns 0 for WM_QUIT, else non-zero. Waits (polling the presenter and the script) when empty.
BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last);
// Takes the next message if one is there (PM_REMOVE) or only looks at it; FALSE when there is none.
BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR / WM_SYSCHAR for character keys
// Calls the procedure of the message's window (or a timer's procedure); returns its result.
LRESULT DispatchMessage(const MSG* msg);
// Posts WM_QUIT with the exit code, which ends the program's message loop.
void PostQuitMessage(int exit_code);
// Waits until a message is there, without taking it.
BOOL WaitMessage(void);
// FALSE: with one task no message is sent by another.
BOOL InSendMessage(void);
// The screen position of the mouse when the last message was taken (x low word, y high word).
DWORD GetMessagePos(void);
// The time (GetTickCount) of the last message taken.
LONG GetMessageTime(void);
// The default handling of every message a window procedure does not handle itself.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
int GetKeyState(int virtual_key);  // high bit set while down
// The same as GetKeyState: the high bit is set while the key is down.
int GetAsyncKeyState(int virtual_key);
// Sounds the warning beep (nothing on this layer).
void MessageBeep(UINT kind);

typedef void (*TIMERPROC)(HWND window, UINT message, UINT id, DWORD time);
// Starts a timer that posts WM_TIMER (or calls `proc`) every `milliseconds`; its id, 0 on failure.
UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc);
// Stops the window's timer `id`; FALSE when there is none.
BOOL KillTimer(HWND window, UINT id);

// Virtual keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60  // VK_NUMPAD1 to VK_NUMPAD9 follow: 0x61 to 0x69
#define VK_NUMPAD1 0x61
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B

// ---- Painting -----------------------------------------------------------------------------------
// BeginPaint sends WM_NCPAINT when the frame needs it and WM_ERASEBKGND when the update region was
// invalidated with erasing; the returned DC is clipped to the update region.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
// Ends painting begun by BeginPaint: validates the update region and releases the DC.
void EndPaint(HWND window, const PAINTSTRUCT* paint);
HDC GetDC(HWND window);        // client-area DC clipped to the visible part of the client area
HDC GetWindowDC(HWND window);  // whole-window DC (frame included)
// Releases a DC got from GetDC or GetWindowDC; 1 when it was released.
int ReleaseDC(HWND window, HDC dc);
void InvalidateRect(HWND window, const RECT* rect, BOOL erase);  // NULL: the whole client area
// Takes the rectangle (NULL: the whole client area) out of the update region.
void ValidateRect(HWND window, const RECT* rect);
// The bounding rectangle of the update region (erasing first when `erase`); FALSE when it is empty.
BOOL GetUpdateRect(HWND window, RECT* rect, BOOL erase);
void UpdateWindow(HWND window);  // sends WM_PAINT now when the update region is not empty
#define RDW_INVALIDATE 0x0001
#define RDW_INTERNALPAINT 0x0002
#define RDW_ERASE 0x0004
#define RDW_VALIDATE 0x0008
#define RDW_FRAME 0x0400
#define RDW_UPDATENOW 0x0100
#define RDW_ALLCHILDREN 0x0080
// Invalidates or validates the rectangle and the frame as `flags` say, and paints now with
// RDW_UPDATENOW.
BOOL RedrawWindow(HWND window, const RECT* rect, HANDLE region, UINT flags);
// Moves the client pixels by (dx, dy), invalidates the uncovered strip and moves the update
// region and the children with them. rect and clip are client rectangles or NULL.
void ScrollWindow(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);

// ---- Scroll bars
// ----------------------------------------------------------------------------------
#define SB_HORZ 0
#define SB_VERT 1
#define SB_CTL 2
#define SB_BOTH 3
#define SB_LINEUP 0
#define SB_LINELEFT 0
#define SB_LINEDOWN 1
#define SB_LINERIGHT 1
#define SB_PAGEUP 2
#define SB_PAGELEFT 2
#define SB_PAGEDOWN 3
#define SB_PAGERIGHT 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_LEFT 6
#define SB_BOTTOM 7
#define SB_RIGHT 7
#define SB_ENDSCROLL 8
// A window's own bars (SB_HORZ, SB_VERT): a range of min == max hides the bar and gives its room
// to the client area, which sends WM_SIZE; any other range shows it. Positions are clamped.
void SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw);
// The range of one of the window's bars, or of a scroll-bar control (SB_CTL).
void GetScrollRange(HWND window, int bar, int* min, int* max);
int SetScrollPos(HWND window, int bar, int pos, BOOL redraw);  // returns the previous position
// The position of one of the window's bars, or of a scroll-bar control (SB_CTL).
int GetScrollPos(HWND window, int bar);
// Shows or hides one or both of the window's bars, or a scroll-bar control.
void ShowScrollBar(HWND window, int bar, BOOL show);

// ---- Menus
// ------------------------------------------------------------------------------------------
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010
#define MF_MENUBARBREAK 0x0020
#define MF_MENUBREAK 0x0040
#define MF_HILITE 0x0080
#define MF_SYSMENU 0x2000
#define MF_MOUSESELECT 0x8000

// Menu resources (RT_MENU) are the text form described in docs/platform-user.md, embedded at
// build time; LoadMenu parses it.
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
// A new, empty menu bar; 0 on failure.
HMENU CreateMenu(void);
// A new, empty popup menu; 0 on failure.
HMENU CreatePopupMenu(void);
// Destroys the menu and its popups.
BOOL DestroyMenu(HMENU menu);
// Adds an item (a command, a separator or a popup) at the end of the menu.
BOOL AppendMenu(HMENU menu, UINT flags, UINT id_or_popup, LPCSTR text);
// Adds an item before the one at `position` (by command or by position).
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT id_or_popup, LPCSTR text);
// Removes the item at `position` (a popup is destroyed with it).
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Replaces the item at `position` with the one described.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT id_or_popup, LPCSTR text);
// The window's menu bar, or 0.
HMENU GetMenu(HWND window);
// Gives the window another menu bar (0: none) and lays out its frame again.
BOOL SetMenu(HWND window, HMENU menu);
// The popup menu of the item at `position`, or 0.
HMENU GetSubMenu(HMENU menu, int position);
// The number of items of the menu, or -1 for a bad handle.
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);          // -1 for a popup
UINT GetMenuState(HMENU menu, UINT item, UINT flags);  // (UINT)-1 when there is no such item
// Copies the item's text into buffer (at most size - 1 characters); returns its length.
int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags);
// Returns the previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no item.
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);  // previous state, or -1
// Draws the window's menu bar again after a change.
void DrawMenuBar(HWND window);

// ---- Message boxes ------------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_TYPEMASK 0x000F
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x00F0
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_DEFMASK 0x0F00
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Modal: disables the owner (when given) while it runs its own message loop, which keeps other
// windows painted and the presenter polled. "\n" (and "\n\r", "\r\n") break lines. Enter chooses
// the default button, Escape chooses Cancel (or OK in an MB_OK box), a button's first letter
// chooses it. Returns the id of the button chosen, or 0 when the box could not be made.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- Cursors and icons --------------------------------------------------------------------------
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
// With instance 0 the system cursors and icons above; otherwise RT_CURSOR / RT_ICON resources of
// the module (icon resources are .ico files; a cursor resource is not supported and gives 0).
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);  // returns the previous cursor
// The cursor shown now.
HCURSOR GetCursor(void);
// Adds 1 to (TRUE) or takes 1 from the display count; the cursor shows while it is 0 or more.
// Returns the new count.
int ShowCursor(BOOL show);
// The mouse position in screen coordinates.
BOOL GetCursorPos(POINT* point);
// Moves the mouse to the screen position.
void SetCursorPos(int x, int y);
// With instance 0 a system icon (IDI_), else the module's RT_ICON resource; 0 when there is none.
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
// Draws the icon with its top-left corner at (x, y).
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
// Frees an icon made from a resource.
BOOL DestroyIcon(HICON icon);

// ---- Procedure instances
// -------------------------------------------------------------------------- There are no data
// segments to bind on flat memory: the procedure itself is its instance.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
// Nothing to free: the procedure is its own instance.
void FreeProcInstance(FARPROC proc);

// ---- System metrics and colours ---------------------------------------------------------------
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXVSCROLL 2
#define SM_CYHSCROLL 3
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
#define SM_CYVTHUMB 9
#define SM_CXHTHUMB 10
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_CXCURSOR 13
#define SM_CYCURSOR 14
#define SM_CYMENU 15
#define SM_CXFULLSCREEN 16
#define SM_CYFULLSCREEN 17
#define SM_MOUSEPRESENT 19
#define SM_CYVSCROLL 20
#define SM_CXHSCROLL 21
#define SM_DEBUG 22
#define SM_SWAPBUTTON 23
#define SM_CXMIN 28
#define SM_CYMIN 29
#define SM_CXSIZE 30
#define SM_CYSIZE 31
#define SM_CXFRAME 32
#define SM_CYFRAME 33
#define SM_CXMINTRACK 34
#define SM_CYMINTRACK 35
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37
// The size of a part of the display or of a window's frame (SM_), 0 for an unknown index.
int GetSystemMetrics(int index);

#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
DWORD GetSysColor(int index);  // a COLORREF (0x00BBGGRR)

// ---- Dialogs
// --------------------------------------------------------------------------------------- Dialog
// templates are RT_DIALOG resources in the text form of docs/platform-dialogs.md, embedded at build
// time with zivo_add_dialogs (cmake/ZivoResources.cmake). A dialog procedure returns TRUE for a
// message it handled (for WM_INITDIALOG: TRUE lets the layer give the focus to the first tab stop,
// FALSE means the procedure set the focus itself); FALSE leaves it to the layer.
typedef BOOL (*DLGPROC)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

#define DS_ABSALIGN 0x01L
#define DS_SYSMODAL 0x02L
#define DS_LOCALEDIT 0x20L
#define DS_SETFONT 0x40L
#define DS_MODALFRAME 0x80L
#define DS_NOIDLEMSG 0x100L

#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DC_HASDEFID 0x534B

// WM_GETDLGCODE results: what a control wants of the dialog keyboard.
#define DLGC_WANTARROWS 0x0001
#define DLGC_WANTTAB 0x0002
#define DLGC_WANTALLKEYS 0x0004
#define DLGC_WANTMESSAGE 0x0004
#define DLGC_HASSETSEL 0x0008
#define DLGC_DEFPUSHBUTTON 0x0010
#define DLGC_UNDEFPUSHBUTTON 0x0020
#define DLGC_RADIOBUTTON 0x0040
#define DLGC_WANTCHARS 0x0080
#define DLGC_STATIC 0x0100
#define DLGC_BUTTON 0x2000

// Modal: creates the dialog owned by `owner`, disables the owner, sends WM_INITDIALOG (lParam:
// `param`), shows it and runs its own message loop (which polls the presenter and the script)
// until EndDialog; returns EndDialog's value, or -1 when the template is missing or malformed.
int DialogBox(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc);
// DialogBox that hands `param` to WM_INITDIALOG in lParam.
int DialogBoxParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                   LPARAM param);
// Modeless: creates the dialog and sends WM_INITDIALOG; it is shown when the template has the
// visible style. The program's own loop must pass its messages through IsDialogMessage.
HWND CreateDialog(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc);
// CreateDialog that hands `param` to WM_INITDIALOG in lParam.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                       LPARAM param);
// Ends a modal dialog once its procedure returns (the owner is enabled again before the dialog
// is destroyed); on a modeless dialog it only hides it, as in Windows.
void EndDialog(HWND dialog, int result);
// The dialog keyboard for a message taken from the queue: Tab and Shift+Tab move between tab
// stops, the arrows within a group (checking automatic radio buttons), Enter presses the default
// button (or sends IDOK), Escape sends IDCANCEL, Alt+letter and plain letters move to the control
// with that mnemonic and press it. Returns TRUE when the message was for the dialog or one of its
// controls (it has then been handled and dispatched).
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// The dialog class's default handling: the focus on activation, Close as Cancel, DM_GETDEFID.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Converts dialog units to pixels with the dialog font's base units: x * base_x / 4,
// y * base_y / 8.
void MapDialogRect(HWND dialog, RECT* rect);
LONG GetDialogBaseUnits(void);  // of the system font: MAKELONG(x, y)
// The next (or previous) visible, enabled tab stop of the dialog after `control`, wrapping around.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of the group that holds `control`.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);

// Sets the text of the dialog's control `id`.
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);  // at most size - 1 characters
// Sets the text of the dialog's control `id` to the decimal number (signed or not).
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed);
// Reads a decimal number (blanks around it allowed); *translated (when given) tells whether the
// text was a number in range. Returns 0 when it was not.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed);
// Sets the check state of the dialog's button `id`.
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
// The check state of the dialog's button `id` (0, 1, or 2 for indeterminate).
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks every other button with an id from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
// SendMessage to the dialog's control `id`; 0 when there is none.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Controls: the classes "BUTTON", "STATIC", "EDIT", "LISTBOX", "SCROLLBAR" ---------------
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BS_LEFTTEXT 0x20L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0
#define BN_DOUBLECLICKED 5
#define BST_UNCHECKED 0
#define BST_CHECKED 1

#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L
#define SS_NOPREFIX 0x80L
#define STM_SETICON (WM_USER + 0)
#define STM_GETICON (WM_USER + 1)

#define ES_LEFT 0x0000L
#define ES_UPPERCASE 0x0008L
#define ES_LOWERCASE 0x0010L
#define ES_AUTOHSCROLL 0x0080L
#define EM_GETSEL (WM_USER + 0)  // MAKELONG(start, end)
#define EM_SETSEL (WM_USER + 1)  // lParam MAKELONG(start, end); end -1: to the end
#define EM_REPLACESEL (WM_USER + 18)
#define EM_LIMITTEXT (WM_USER + 21)  // wParam: the most characters; 0: no limit beyond 32767
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300
#define EN_UPDATE 0x0400
#define EN_MAXTEXT 0x0501

#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_NOREDRAW 0x0004L
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)
#define LB_ADDSTRING (WM_USER + 1)
#define LB_INSERTSTRING (WM_USER + 2)
#define LB_DELETESTRING (WM_USER + 3)
#define LB_RESETCONTENT (WM_USER + 5)
#define LB_SETCURSEL (WM_USER + 7)
#define LB_GETCURSEL (WM_USER + 9)
#define LB_GETTEXT (WM_USER + 10)
#define LB_GETTEXTLEN (WM_USER + 11)
#define LB_GETCOUNT (WM_USER + 12)
#define LB_SELECTSTRING (WM_USER + 13)
#define LB_GETTOPINDEX (WM_USER + 15)
#define LB_FINDSTRING (WM_USER + 16)
#define LB_SETTOPINDEX (WM_USER + 24)
#define LB_OKAY 0
#define LB_ERR (-1)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

#define SBS_HORZ 0x0000L
#define SBS_VERT 0x0001L

// ---- Directory lists --------------------------------------------------------------------------
#define DDL_READWRITE 0x0000
#define DDL_READONLY 0x0001
#define DDL_HIDDEN 0x0002
#define DDL_SYSTEM 0x0004
#define DDL_DIRECTORY 0x0010
#define DDL_ARCHIVE 0x0020
#define DDL_POSTMSGS 0x2000
#define DDL_DRIVES 0x4000
#define DDL_EXCLUSIVE 0x8000
// Fills list box `list_id` with the entries of `path_spec` ("dir/pattern", "dir", "pattern"; an
// empty or null `path_spec` is "*"). When it names a directory, that directory becomes the
// working directory, its full path is written into static `static_id` (when not 0) and only the
// pattern is left in `path_spec` (which must be writable, 80 bytes or more). DDL_DIRECTORY lists
// the subdirectories as "[name]" with "[..]" first below the root; DDL_DRIVES lists nothing (there
// are no drives on POSIX); without DDL_EXCLUSIVE the ordinary files matching the pattern are
// listed too (compared without regard to case), directories first, each part sorted. Returns
// FALSE when the directory does not exist (nothing is changed then).
int DlgDirList(HWND dialog, LPSTR path_spec, int list_id, int static_id, UINT attributes);
// Copies the selected entry of list box `list_id` into `buffer`: a directory as "name/" ("[..]"
// as "../"), a file as its name. DlgDirSelect writes at most 79 characters and the end (the
// system's 80-byte buffers), DlgDirSelectEx at most size - 1. Returns TRUE for a directory,
// FALSE for a file or when nothing is selected (the buffer is then empty).
BOOL DlgDirSelect(HWND dialog, LPSTR buffer, int list_id);
// DlgDirSelect into a buffer of `size` bytes.
BOOL DlgDirSelectEx(HWND dialog, LPSTR buffer, int size, int list_id);

// ---- Rectangles
// ----------------------------------------------------------------------------------- Sets the
// rectangle's four sides.
void SetRect(RECT* rect, int left, int top, int right, int bottom);
// Sets all four sides to 0.
void SetRectEmpty(RECT* rect);
// Copies src into dest.
void CopyRect(RECT* dest, const RECT* src);
// TRUE when the rectangle has no width or no height.
BOOL IsRectEmpty(const RECT* rect);
// TRUE when the point lies in the rectangle (the right and bottom sides outside).
BOOL PtInRect(const RECT* rect, POINT point);
// Moves the rectangle by (dx, dy).
void OffsetRect(RECT* rect, int dx, int dy);
// Grows the rectangle by dx at left and right and by dy at top and bottom (shrinks it when
// negative).
void InflateRect(RECT* rect, int dx, int dy);
// The intersection of a and b in dest; FALSE (dest empty) when they do not meet.
BOOL IntersectRect(RECT* dest, const RECT* a, const RECT* b);
// The smallest rectangle holding a and b in dest; FALSE when both are empty.
BOOL UnionRect(RECT* dest, const RECT* a, const RECT* b);
// TRUE when the two rectangles are the same.
BOOL EqualRect(const RECT* a, const RECT* b);

#ifdef __cplusplus
}
#endif
