// The virtual screen and the GDI services the window manager builds on. Internal to the platform
// layer (libzivowin.so): USER uses these to get raw input, to hand out window device contexts,
// to move screen pixels, and to learn about system palette changes. Programs use gdi.h and user.h.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi.h"

namespace zivo {

// ---- (a) Screen set-up -------------------------------------------------------------------------
// headless: no window at all; window: the whole screen in one native window (a virtual
// desktop); seamless: each visible top-level window in a native window of its own.
enum class presenter_kind { headless, window, seamless };

struct screen_config {
    int width = 1024;
    int height = 768;
    int bits = 24;       // 4, 8 or 24
    bool bitblt = true;  // false: RASTERCAPS lacks RC_BITBLT and RC_STRETCHBLT
    presenter_kind presenter = presenter_kind::headless;
    int scale = 1;  // the window presenters show each screen pixel as scale x scale
};

// Parses "WIDTHxHEIGHTxBITS[,nobitblt]" into config (size, bits, bitblt only); false when the
// text is malformed or out of range (width and height 16..8192, bits 4, 8 or 24).
bool parse_screen_setting(const char* text, screen_config* config);

// Sets the screen up from the environment the first time anything needs it: ZIVO_SCREEN
// (default 1024x768x24; a malformed value is reported on stderr and the default used),
// ZIVO_PRESENTER=seamless|window|headless (default: seamless when a display is reachable),
// ZIVO_SCALE=N. The seamless presenter without ZIVO_SCREEN takes the display's size (divided by
// the scale) with 24 bits. Every GDI call does this by itself; calling it again does nothing.
void screen_init();
// Replaces the screen by a fresh one of the given configuration: black pixels, the default system
// palette, all window DCs gone. For tests and for the automation (a headless presenter is not
// required). Existing bitmaps stay valid and keep their own pixel format.
void screen_reset(const screen_config& config);
const screen_config& screen_get_config();

// Shows what was drawn since the last call (window presenter); cheap when nothing changed.
// The window manager calls it whenever its queue runs empty.
void screen_present();
// Writes the screen, or the part inside `area` (screen coordinates, clipped to the screen), as an
// 8-bit RGB PNG with the colours the display shows (through the system palette in 4- and 8-bit
// modes). False when the file cannot be written or the area is empty.
bool screen_write_png(const char* path, const RECT* area);
// The colour the display shows at a screen pixel (RGB() layout), CLR_INVALID outside.
COLORREF screen_pixel(int x, int y);

// ---- (b) Raw input from the presenter -----------------------------------------------------
enum class input_kind {
    mouse_move,
    button_down,  // button: 0 left, 1 right, 2 middle
    button_up,
    key_down,  // key: Windows virtual-key code (VK_*); repeat is true for auto-repeat
    key_up,
    character,   // ch: the Windows-1252 character typed (after shift and layout)
    wheel,       // delta: +1 away from the user, -1 towards
    close,       // the user closed the presenter's window (`window` 0) or the desktop asked the
                 // native window of top-level `window` to close (seamless)
    drop_files,  // files dragged from another program were dropped (files; x, y when known)
    // Seamless presenter only: what the desktop did to the native window of top-level `window`.
    window_moved,     // moved or sized it: `rect` is its new rectangle (screen coordinates)
    window_activate,  // gave it the keyboard focus (a click on it, or a switch to it)
    deactivate,       // gave the keyboard focus to another program's window
};

// Modifier bits that hold at the time of the event.
constexpr unsigned input_shift = 0x01;
constexpr unsigned input_control = 0x02;
constexpr unsigned input_alt = 0x04;
constexpr unsigned input_left_button = 0x10;
constexpr unsigned input_right_button = 0x20;
constexpr unsigned input_middle_button = 0x40;

struct input_event {
    input_kind kind = input_kind::mouse_move;
    int x = 0, y = 0;  // screen coordinates of the mouse at the time of the event
    int button = 0;
    unsigned key = 0;
    bool repeat = false;
    unsigned char ch = 0;
    int delta = 0;
    unsigned modifiers = 0;
    unsigned time = 0;               // GetTickCount() when the event was taken from the presenter
    bool has_position = true;        // drop_files: false when the presenter could not tell where
    std::vector<std::string> files;  // drop_files: the paths, as the file system names them
    HWND window = 0;                 // close, window_moved, window_activate
    RECT rect{0, 0, 0, 0};           // window_moved
};

// Takes the next input event, without waiting; false when there is none. Headless: only events
// queued with screen_push_input.
bool screen_poll_input(input_event* event);
// Waits up to timeout_ms (negative: without limit, headless returns at once) for input.
bool screen_wait_input(int timeout_ms);
// Queues an event as if the presenter had delivered it (automation, tests).
void screen_push_input(const input_event& event);

// Cursor shape shown by the window presenters (nothing is drawn into the framebuffer).
enum class cursor_shape {
    arrow,
    wait,
    ibeam,
    cross,
    size_we,
    size_ns,
    size_nwse,
    size_nesw,
    hidden
};
// Shows the mouse cursor of that shape in the presenter's window.
void screen_set_cursor(cursor_shape shape);

// ---- (c) Window device contexts -------------------------------------------------------------
// A DC for a window area: `origin` is the screen position of the area's device (0, 0), `visible`
// the area's visible region as `count` screen rectangles (they need not be disjoint; the DC draws
// nowhere else). The DC starts in the default state (stock pens, brushes, font and palette,
// window origin 0, 0). 0 when the handle table is full.
HDC create_window_dc(HWND owner, POINT origin, const RECT* visible, int count);
// Replaces a window DC's origin and visible region (the window moved or was uncovered).
BOOL set_window_dc_region(HDC dc, POINT origin, const RECT* visible, int count);
// Frees a window DC: deselects its objects (they stay valid) and invalidates its handle.
BOOL release_window_dc(HDC dc);
HWND window_dc_owner(HDC dc);  // 0 for memory DCs and bad handles
// True for a DC made by create_window_dc.
bool is_window_dc(HDC dc);

// ---- (d) Screen-to-screen copy -----------------------------------------------------------------
// Copies the screen rectangle `source` so that its top-left lands at `dest`, writing only inside
// the `count` rectangles of `clip` (screen coordinates). Overlapping source and destination are
// handled (ScrollWindow, moving a window).
void screen_copy(const RECT& source, POINT dest, const RECT* clip, int count);

// ---- (e) Hooks the window manager registers ---------------------------------------------------
struct gdi_hooks {
    // True when `window` is (inside) the active top-level window: SelectPalette(..., FALSE) in a
    // DC of that window is realised as the foreground palette. Unset: every window DC is.
    bool (*is_foreground)(HWND window) = nullptr;
    // Called before and after a realisation changes the system palette; `changer` is the owner of
    // the realising DC. The window manager sends WM_PALETTEISCHANGING and WM_PALETTECHANGED
    // (wParam = changer) to the top-level windows. Calls may nest: a window realising its own
    // palette in answer to WM_PALETTECHANGED can cause another change.
    void (*palette_changing)(HWND changer) = nullptr;
    void (*palette_changed)(HWND changer) = nullptr;
    // System colour (COLOR_* index) for FillRect with a brush value of index + 1.
    COLORREF (*sys_color)(int index) = nullptr;
};
// Installs the window manager's hooks into GDI.
void set_gdi_hooks(const gdi_hooks& hooks);

// A visible top-level window as the seamless presenter shows it: a native window of the same
// place and size showing the screen's pixels there.
struct top_level_window {
    HWND handle = 0;
    RECT rect{0, 0, 0, 0};  // screen coordinates
    HWND owner = 0;         // the owner's handle (its native window is this one's parent)
    bool menu = false;      // a menu popup: shown over everything, never managed by the desktop
    bool sizable = false;   // a thick frame: the desktop may size it too
    bool active = false;    // the active window: its native window has the keyboard focus
    std::string title;      // the caption text (Windows-1252)
};
// The window manager registers where the seamless presenter learns the visible top-level
// windows, front to back (0: none, as when USER is not in use).
using top_level_source = void (*)(std::vector<top_level_window>* windows);
// Installs the window manager's list of top-level windows for the seamless presenter.
void set_top_level_source(top_level_source source);

// Another program's foreground palette takes the system palette (automation: "simulate another
// program changing the palette"): its entries fill the non-static entries from index 10 as a
// foreground realisation would, and the hooks are called with `changer`. Only in 8-bit mode;
// returns the number of system entries changed.
UINT realize_foreign_palette(HWND changer, const PALETTEENTRY* entries, int count);

// ---- (f) Text for captions, menus and dialog units ----------------------------------------
// A font for a face and a size in points at 96 pixels per inch (lfHeight = -points * 96 / 72,
// rounded), weight FW_NORMAL or FW_BOLD. The same handle is returned for the same request; the
// caller does not delete it.
HFONT font_for_points(const char* face, int points, int weight);
// Dialog base units of a font as Windows computes them: x = average width of the letters A-Z and
// a-z, rounded ((extent / 26 + 1) / 2); y = tmHeight.
void dialog_base_units(HFONT font, int* x, int* y);
// The stock SYSTEM_FONT: captions, menus and message boxes.
HFONT system_font();

// Overall test controls: pixel-level state checks (in device terms) for the GDI tests.
struct dc_info {
    bool valid = false;
    bool memory = false;
    HWND owner = 0;
    POINT origin{0, 0};  // screen position of device (0, 0); memory DCs: 0, 0
    HBITMAP bitmap = 0;  // selected bitmap of a memory DC
    HPALETTE palette = 0;
};
// What GDI knows of a DC, for the window manager.
dc_info describe_dc(HDC dc);
// The raw framebuffer value at a screen pixel: the colour index in 4- and 8-bit modes, the
// 0x00RRGGBB value in 24-bit mode; -1 outside.
long screen_raw_pixel(int x, int y);

}  // namespace zivo
