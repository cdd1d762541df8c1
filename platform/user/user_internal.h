// Internal records of USER: window classes, windows, the frame layout, the queue state and the
// helpers the API files share. Everything lives on the program's one thread.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/screen.h"
#include "platform/user.h"
#include "region.h"

namespace zivo {

// ---- Classes ----------------------------------------------------------------------------------
struct WindowClass {
    WORD atom = 0;
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int window_extra = 0;
    HINSTANCE instance = 0;
    HICON icon = 0;
    HCURSOR cursor = 0;
    HBRUSH background = 0;
    std::string menu_name;  // empty: none; "#N": MAKEINTRESOURCE(N)
    std::vector<BYTE> class_extra;
    bool system = false;  // registered by the layer itself; found for every instance
};

WindowClass* find_class(LPCSTR name, HINSTANCE instance);
WindowClass* class_by_atom(WORD atom);
void register_system_classes();
// The control classes of dialogs (BUTTON, STATIC, EDIT, LISTBOX, SCROLLBAR), control_common.cpp.
void register_control_classes();
// The resource name as LoadMenu/FindResource want it: a string, or MAKEINTRESOURCE for "#N".
LPCSTR resource_name_of(const std::string& stored);
std::string stored_resource_name(LPCSTR name);

// ---- Windows ----------------------------------------------------------------------------------
struct ScrollBarState {
    int min = 0, max = 100, pos = 0;
};

// Where the frame's parts lie, in window coordinates (0, 0 is the window's top-left corner).
struct FrameLayout {
    int border = 0;               // frame thickness on every side
    RECT caption{0, 0, 0, 0};     // includes the boxes and buttons; empty without a caption
    RECT system_box{0, 0, 0, 0};  // the system-menu box at the caption's left end (WS_SYSMENU)
    RECT max_button{0, 0, 0, 0};
    RECT min_button{0, 0, 0, 0};
    RECT menu_bar{0, 0, 0, 0};  // the rows of items, without the line under them
    int menu_rows = 0;
    RECT vscroll{0, 0, 0, 0};
    RECT hscroll{0, 0, 0, 0};
    RECT size_box{0, 0, 0, 0};  // the corner between two shown bars
    RECT client{0, 0, 0, 0};
};

// The screen pixels under a shown window of a CS_SAVEBITS class (save_bits.cpp): a bitmap of
// the screen rectangle `rect` as it was when the window was shown, and the part of it still
// right (`valid`, screen coordinates), which shrinks when something changes what lies under it.
struct SavedBits {
    HBITMAP bitmap = 0;
    RECT rect{0, 0, 0, 0};
    Region valid;
    SavedBits() = default;
    SavedBits(const SavedBits&) = delete;
    SavedBits& operator=(const SavedBits&) = delete;
    ~SavedBits();
};

// The record a window of a system class keeps (a dialog's, a control's): the window owns it; the
// class's procedure makes it on WM_NCCREATE and drops it on WM_NCDESTROY.
struct ClassState {
    virtual ~ClassState() = default;
};

struct Window {
    HWND handle = 0;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = 0;  // the desktop for top-level windows
    HWND owner = 0;
    std::vector<HWND> children;  // z-order, topmost first
    RECT rect{0, 0, 0, 0};       // in the parent's client coordinates (screen for top-level)
    RECT client{0, 0, 0, 0};     // client rectangle in window coordinates
    std::string text;
    HMENU menu = 0;
    WORD id = 0;
    HINSTANCE instance = 0;
    std::vector<BYTE> extra;
    Region update;             // client coordinates
    bool erase = false;        // the update region still needs WM_ERASEBKGND
    bool frame_dirty = false;  // WM_NCPAINT is due
    bool internal_paint = false;
    bool in_paint = false;
    ScrollBarState hbar, vbar;
    RECT normal_rect{0, 0, 0, 0};  // position to restore from maximised or minimised
    bool destroying = false;
    bool created = false;
    bool nc_active = false;                   // the frame is drawn in the active colours
    std::unique_ptr<ClassState> class_state;  // of a dialog or a control
    std::unique_ptr<SavedBits> saved_bits;    // while shown, for a CS_SAVEBITS class
};

Window* win(HWND handle);  // nullptr for 0, stale and foreign handles
Window* desktop();
HWND desktop_handle();
HWND new_window_handle();
void add_window(std::unique_ptr<Window> w);
void remove_window(HWND handle);
std::vector<HWND> all_windows();  // pre-order: the desktop, then top-level windows
                                  // front to back, each followed by its children
bool is_top_level(const Window* w);
Window* top_level_of(Window* w);
bool really_visible(const Window* w);  // it and all its ancestors have WS_VISIBLE
bool really_enabled(const Window* w);
POINT window_origin_on_screen(const Window* w);  // the window's top-left in screen coordinates
POINT client_origin_on_screen(const Window* w);
RECT window_rect_on_screen(const Window* w);
RECT client_rect_on_screen(const Window* w);
HWND child_from_screen_point(Window* parent, POINT pt, bool only_enabled);
// Static texts and group boxes let the mouse through to what lies under them and do not clip the
// siblings behind them, so that the controls inside a group box show (control_common.cpp).
bool hit_transparent(const Window* w);
void forget_window(HWND handle);   // focus, capture, activation, timers and queued messages
void before_destroy(HWND handle);  // hands activation and focus to another window
WORD register_layer_class(const WNDCLASS* wc);
void ensure_user_init();
// A top-level window was hidden or minimised: activation moves to another window.
void hidden_window(HWND handle);
bool set_window_pos(Window* w, HWND after, int x, int y, int cx, int cy, UINT flags,
                    bool force_size_message);
// Sets the active window; click: activated by a mouse press (WA_CLICKACTIVE).
void activate_window(HWND handle, bool click);

// Frame layout and sizes.
FrameLayout frame_layout(const Window* w);
int frame_border(DWORD style, DWORD ex_style);
bool has_caption(DWORD style);
void update_client_rect(Window* w);  // after a style, menu or size change
int menu_bar_rows(HMENU menu, int width);

// Visible regions (screen coordinates) for DCs and for uncovering.
Region visible_window_region(const Window* w);  // whole window, clipped by others
Region visible_client_region(const Window* w);

// Changes of geometry or visibility go through these so that what becomes uncovered is
// invalidated: take a snapshot of all visible regions before, then compare after.
struct ExposeSnapshot {
    struct Entry {
        HWND handle;
        Region window, client;
        POINT client_origin;
        RECT window_size;
    };
    std::vector<Entry> entries;
};
ExposeSnapshot take_expose_snapshot();
// Invalidates what the change since `before` uncovered. `restored` (screen coordinates) is what a
// save-bits window that was hidden put back on the screen: the windows under it are not
// invalidated there.
void expose_changes(const ExposeSnapshot& before, const Region* restored = nullptr);
void refresh_window_dcs();

// ---- Save-bits (save_bits.cpp)
// ------------------------------------------------------------------- A CS_SAVEBITS top-level
// window was shown: the screen under it is saved.
void save_bits_shown(Window* w);
// The window is being hidden: puts back the part of its saved pixels that is still valid and
// lies in `uncovered` (screen), returns what was put back, and forgets the pixels.
Region save_bits_restore(Window* w, const Region& uncovered);
// Something may change the screen pixels of `area` (screen coordinates) that belong to `owner`
// (0: the whole screen): a device context made for it, or an invalidation. The saved pixels of
// the save-bits windows in front of the owner lose that area.
void save_bits_touched(HWND owner, const Region& area);
// A window changed position or size (its old and new rectangles on the screen), its place in
// the z-order or its visibility: the saved pixels under which it lies lose both rectangles; a
// save-bits window that moved or was restacked loses its own (being shown or hidden is its
// saving and restoring).
void save_bits_geometry(Window* w, const RECT& old_rect, const RECT& new_rect, bool restacked,
                        bool shown_or_hidden);
// Everything saved is stale (the system palette changed).
void save_bits_forget_all();
// The screen areas of the window DCs now in use, with their owners (0: a DC of the whole screen).
std::vector<std::pair<HWND, Region>> live_dc_areas();

// ---- The desktop of the seamless presenter (desktop_windows.cpp)
// The visible top-level windows, front to back, for the native windows that show them.
void list_top_level_windows(std::vector<top_level_window>* windows);
// Takes what the desktop did to a window (closed, moved or sized, activated, or the focus gone
// to another program) into the program's window state; false for other input.
bool take_desktop_input(const input_event& event);
// The window that comes forward for a disabled owner: its visible modal dialog or message box
// (the innermost when that one has a box of its own up); 0 for none.
HWND modal_window_of(HWND owner);

// ---- Painting ---------------------------------------------------------------------------------
void invalidate_client(Window* w, const RECT* rect, bool erase);  // client coordinates
void invalidate_frame(Window* w);
void invalidate_screen_area(const Region& screen_area);  // every window showing part of it
bool needs_paint(const Window* w);
void send_nc_paint(Window* w);
HDC make_dc(Window* w, bool whole_window, const Region* clip_screen);

// ---- Messages and input -------------------------------------------------------------------------
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
void poll_presenter();
// Takes the next raw input event and turns it into a message (hit testing, activation, capture);
// false when the event produced no message.
bool input_to_message(const input_event& event, MSG* msg);
void note_key_state(const input_event& event);
// A drop of files from the presenter becomes WM_DROPFILES with a new HDROP for the window that
// accepts it (drag_drop.cpp); false when no window takes it.
bool drop_to_message(const input_event& event, MSG* msg);
unsigned char pending_character(unsigned vk);
extern int g_nesting;  // depth of modal loops (menus, scroll tracking, message boxes)
constexpr DWORD kDoubleClickMs = 500;  // the longest time between the presses of a double click
// How far apart (pixels, in each direction) the two presses of a double click may lie;
// GetSystemMetrics(SM_CXDOUBLECLK) and (SM_CYDOUBLECLK) give it.
constexpr int kDoubleClickSize = 4;
void set_mouse_position(POINT p);
POINT mouse_position();
DWORD now_ms();

// ---- Frame behaviour ----------------------------------------------------------------------------
LRESULT frame_hit_test(Window* w, POINT screen_pt);
void paint_frame(Window* w);
void paint_desktop(const Region& area);
LRESULT default_nc_button_down(Window* w, int hit, POINT screen_pt);

// Runs a modal mouse loop with the capture on `capture` until the left button is released (or the
// window goes): each mouse message is passed to `on_mouse` with its screen point; returning
// false ends the loop early. Escape ends it too (on_mouse sees WM_KEYDOWN VK_ESCAPE).
void mouse_loop(HWND capture, bool (*on_mouse)(void* context, const MSG& msg, POINT screen),
                void* context);
constexpr UINT kTrackTimer = 0xFFF0;  // timer id of the layer's tracking loops (auto-repeat)
bool fetch_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait);

// Caption button tracking: presses a caption button, returns true when released over it.
bool track_caption_button(Window* w, int hit);
// SC_MOVE and SC_SIZE from the keyboard (the system menu): the arrows move the window or the
// border they choose, Enter or a click keeps the new place, Escape puts the window back.
void keyboard_move_size(Window* w, bool size);

// ---- Scroll bars ------------------------------------------------------------------------------
struct ScrollGeometry {
    bool vertical = true;
    RECT bar{0, 0, 0, 0};       // whole bar
    RECT arrow_up{0, 0, 0, 0};  // up or left arrow
    RECT arrow_down{0, 0, 0, 0};
    RECT thumb{0, 0, 0, 0};  // empty when the range is empty or there is no room
    int track_start = 0, track_length = 0, thumb_size = 0;
};
ScrollGeometry scroll_geometry(const RECT& bar, bool vertical, const ScrollBarState& s);
void draw_scroll_bar(HDC dc, const ScrollGeometry& g, int pressed_part);
// Mouse tracking of a window's own bar (bar_kind SB_HORZ or SB_VERT) from a button press at pt
// (screen): sends WM_HSCROLL / WM_VSCROLL to `notify` with the SB_* codes, ends with SB_ENDSCROLL.
void track_scroll_bar(Window* w, int bar_kind, POINT screen_pt);
// The same for a scroll-bar control (SB_CTL state; SBS_VERT is style bit 1): its parent gets the
// messages with MAKELONG(position, control) in lParam. A control calls it on WM_LBUTTONDOWN.
void track_scroll_control(HWND control, POINT screen_pt);
// The position a thumb starting at `thumb_start` (screen pixels along the bar) stands for,
// rounded to the nearest; the inverse of where scroll_geometry places the thumb.
int scroll_position_from_thumb(const ScrollGeometry& g, const ScrollBarState& s, int thumb_start);

// ---- Menus
// ------------------------------------------------------------------------------------------
struct MenuItem {
    UINT flags = 0;  // MF_* (checked, grayed, disabled, separator, popup, breaks)
    UINT id = 0;
    HMENU popup = 0;
    std::string text;
};
struct Menu {
    HMENU handle = 0;
    bool is_popup = false;
    std::vector<MenuItem> items;
    // Layout of the last drawing: item rectangles in window coordinates (menu bar) or in the
    // popup window's client coordinates.
    std::vector<RECT> item_rects;
};
Menu* menu_of(HMENU handle);
// Parses the text form of a menu (exactly `size` bytes, no terminator needed); 0 and the line
// and reason in *error when it is malformed.
HMENU menu_from_text(const char* text, size_t size, std::string* error);
int find_menu_item(HMENU menu, UINT item, UINT flags, HMENU* owner_menu);
char mnemonic_of(const std::string& text);
std::string strip_ampersands(const std::string& text);
void layout_menu_bar(Window* w, const FrameLayout& layout);
void draw_menu_bar(Window* w, HDC window_dc, const FrameLayout& layout, int selected);
// Menu mode: mouse (a press on the bar at screen_pt) or keyboard (key: 0 for Alt alone, else a
// mnemonic character). Returns when a command was chosen (it is posted) or the menu closed.
void track_menu(Window* w, bool by_mouse, POINT screen_pt, char key);
// Menu mode on the window's system menu (a click on its system-menu box, or Alt+Space): Restore,
// Move, Size, Minimize, Maximize and Close, enabled as the window's state allows; the chosen
// item is posted as WM_SYSCOMMAND. A second press on the box within the double-click time
// chooses Close.
void track_system_menu(Window* w, bool by_mouse);
// True while menu mode shows the window's system-menu box selected (its menu open or about to).
bool system_box_selected(HWND owner);
// For the automation: the menu mode now running, its open popups (innermost last) and the
// screen rectangle of item `index` of each.
struct MenuTrackInfo {
    bool active = false;
    HWND owner = 0;
    std::vector<HMENU> open_popups;
};
MenuTrackInfo menu_track_info();
bool menu_item_screen_rect(HWND owner, HMENU menu, int index, RECT* rect);
bool menu_bar_item_screen_rect(HWND owner, int index, RECT* rect);

// ---- Drawing helpers over GDI
// ---------------------------------------------------------------------
COLORREF sys_color(int index);
void fill_rect(HDC dc, const RECT& r, COLORREF colour);
void frame_rect(HDC dc, const RECT& r, COLORREF colour);
void draw_bevel(HDC dc, const RECT& r, bool pressed);  // a raised (or pressed) 3-D button face
int text_width(const std::string& text);               // in the system font, '&' removed
int text_height();
void draw_text_in(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour);
// Drawing and measuring in a given font (0: the system font), as the controls draw in the font
// WM_SETFONT gave them; the width is of the text as it stands ('&' kept).
void draw_text_with(HDC dc, HFONT font, const std::string& text, RECT r, UINT format,
                    COLORREF colour);
int text_width_with(HFONT font, const std::string& text);
int text_height_with(HFONT font);

// ---- Message boxes (for the automation) --------------------------------------------------------
struct MessageBoxInfo {
    HWND box = 0;
    std::string text;
    std::string caption;
    UINT type = 0;
};
const MessageBoxInfo* current_message_box();
// The lines a message box shows for `text`: its own line breaks, and breaks at blanks (inside a
// word that alone is too wide) so that no line is wider than `width` pixels in the system font.
std::vector<std::string> message_box_lines(const std::string& text, int width);

// ---- Cursors ------------------------------------------------------------------------------------
const char* cursor_name(HCURSOR cursor);  // "arrow", "wait", ... or "none"

// ---- Automation hook called by the message pumps
// ---------------------------------------------------- `blocking`: the pump would wait for input
// (GetMessage, a modal loop); otherwise a PeekMessage found nothing. Returns true when a script
// step was run (the pump looks again).
bool automation_idle(bool blocking);
bool automation_active();
bool timers_pending();  // a timer is set: a headless program can still get WM_TIMER

}  // namespace zivo
