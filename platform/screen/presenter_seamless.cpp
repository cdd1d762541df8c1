// The seamless presenter: each visible top-level window of the program (main window, dialogs,
// message boxes, the meter, menu popups) is a borderless native window of its own at the same
// place and size on the desktop, showing the screen's pixels there. The virtual screen stays
// the one place where everything is drawn (the frame, caption and menus are the program's own),
// so every display depth behaves as in the other presenters; screen pixel (x, y) is the
// display's pixel (x, y) times the scale.
//
// The native windows follow the program: they are made, moved, sized, titled and stacked as its
// windows are, and the active window's one has the keyboard focus. What the desktop does to
// them comes back as input: a move or size (its keyboard moves, a tiling manager refusing a
// place), a close request, a switch to one of them, the focus going to another program. Mouse
// events are taken at the pointer's place on the display (on X11 from the X event itself, so a
// window the program has just moved does not shift the events still on their way).
#include <algorithm>
#include <cstring>

#include "sdl_presenter.h"
// After the layer's headers: the X11 declarations it brings must not meet them.
#include <SDL_syswm.h>

namespace zivo {
namespace {

constexpr unsigned kDeactivateAfterMs = 250;  // the focus must stay away this long
constexpr unsigned kOwnChangeMs = 1000;       // a focus change this soon after one of ours is ours
constexpr size_t kAskedPlaces = 8;
constexpr Uint32 kPollStepMs = 5;  // how long a wait for input sleeps between looks

struct native_window {
    HWND handle = 0;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    bool menu = false;
    bool sizable = false;
    HWND owner = 0;
    std::string title;
    RECT rect{0, 0, 0, 0};       // the program's rectangle: where its pixels are on the screen
    RECT given{0, 0, 0, 0};      // where the native window stands, as far as known (screen pixels)
    bool whole = true;           // to be drawn whole at the next presentation
    bool desktop_moved = false;  // the desktop moved or sized it; the program has not taken it
    std::vector<SDL_Point> asked;  // display places asked for that the desktop may still report
    std::vector<SDL_Point> asked_sizes;  // and sizes (display pixels)
    bool raised = false;                 // we raised it (at raised_at)
    unsigned raised_at = 0;
};

bool open = false;
bool x11 = false;
int scale = 1;
SDL_Rect display{0, 0, 0, 0};
std::vector<native_window> natives;  // as the desktop stacks them, as far as known: front first
std::deque<input_event> pending;     // events made while presenting, for the next pump
HWND focus_given = 0;                // the active window whose native window got the focus
bool refocus = false;                // the active window's native window must ask for the focus
bool focus_away = false;             // one of ours lost the focus and none has got it back
unsigned focus_away_since = 0;
// When we last removed the native window that had the focus: the desktop gives the focus to a
// window of its choice then.
bool fallback = false;
unsigned fallback_at = 0;
bool root_known = false;  // X11: the pointer's place on the display at the latest X event
SDL_Point root{0, 0};
POINT mouse{0, 0};  // the latest mouse position, screen coordinates
cursor_shape cursor = cursor_shape::arrow;
drop_gatherer drops;
std::vector<Uint32> focus_ticks;  // SDL's ticks of the focus events lately taken

bool same_rect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int floor_div(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

SDL_Point display_point(int x, int y) {
    return SDL_Point{display.x + x * scale, display.y + y * scale};
}

POINT screen_point(int dx, int dy) {
    return POINT{floor_div(dx - display.x, scale), floor_div(dy - display.y, scale)};
}

native_window* by_handle(HWND h) {
    for (native_window& n : natives)
        if (n.handle == h) return &n;
    return nullptr;
}

native_window* by_id(Uint32 id) {
    for (native_window& n : natives)
        if (n.id == id) return &n;
    return nullptr;
}

const top_level_window* wanted_entry(const std::vector<top_level_window>& wanted, HWND h) {
    for (const top_level_window& t : wanted)
        if (t.handle == h) return &t;
    return nullptr;
}

bool keyboard_focus_is_ours() {
    SDL_Window* f = SDL_GetKeyboardFocus();
    for (const native_window& n : natives)
        if (n.window == f) return true;
    return false;
}

void destroy(native_window& n) {
    if (SDL_GetKeyboardFocus() == n.window) {
        refocus = fallback = true;
        fallback_at = event_time();
    }
    SDL_DestroyWindow(n.window);
    n.window = nullptr;
}

// A native window for a top-level window, shown on top of the others as a new window is.
bool create(const top_level_window& t, native_window* n) {
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // A menu popup is the desktop's business no more than a tooltip is: no management, no
    // focus, no entry in a task list. Owned windows (dialogs, message boxes, the meter) stay
    // out of task lists too and are marked as dialogs over their owner.
    if (t.menu) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    if (!t.menu && t.owner) flags |= SDL_WINDOW_SKIP_TASKBAR;
    // A fixed-size native window would be raised by every change of its size (SDL re-asserts
    // the size hints that way); only a sizable window of the program may be sized by the desktop.
    if (!t.menu && t.sizable) flags |= SDL_WINDOW_RESIZABLE;
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE,
                !t.menu && t.owner ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, t.active ? "0" : "1");
    SDL_Point at = display_point(t.rect.left, t.rect.top);
    int w = (t.rect.right - t.rect.left) * scale, h = (t.rect.bottom - t.rect.top) * scale;
    SDL_Window* window =
        SDL_CreateWindow(utf8_of_windows_1252(t.title).c_str(), at.x, at.y, w, h, flags);
    if (!window) return false;
    if (native_window* owner = t.menu ? nullptr : by_handle(t.owner))
        SDL_SetWindowModalFor(window, owner->window);
    SDL_ShowWindow(window);
    n->handle = t.handle;
    n->window = window;
    n->id = SDL_GetWindowID(window);
    n->menu = t.menu;
    n->sizable = t.sizable;
    n->owner = t.owner;
    n->title = t.title;
    n->rect = n->given = t.rect;
    n->whole = true;
    n->asked.assign(1, at);
    return true;
}

// The desktop has the window at `place` with `size` (display pixels): a change it made itself
// goes to the program.
void desktop_geometry(native_window& n, SDL_Point place, SDL_Point size) {
    RECT now = n.given;
    if (place.x != INT32_MIN) {
        auto it = std::find_if(n.asked.begin(), n.asked.end(), [&](const SDL_Point& p) {
            return p.x == place.x && p.y == place.y;
        });
        if (it != n.asked.end()) {
            // The desktop reporting a place we asked for.
            n.asked.erase(n.asked.begin(), it + 1);
            return;
        }
        POINT p = screen_point(place.x, place.y);
        now = RECT{p.x, p.y, p.x + (now.right - now.left), p.y + (now.bottom - now.top)};
        n.asked.clear();
    } else {
        auto it = std::find_if(n.asked_sizes.begin(), n.asked_sizes.end(),
                               [&](const SDL_Point& p) { return p.x == size.x && p.y == size.y; });
        if (it != n.asked_sizes.end()) {
            n.asked_sizes.erase(n.asked_sizes.begin(), it + 1);
            return;
        }
        int w = std::max(1, size.x / scale), h = std::max(1, size.y / scale);
        if (w == now.right - now.left && h == now.bottom - now.top) return;
        now.right = now.left + w;
        now.bottom = now.top + h;
        n.whole = true;
    }
    if (same_rect(now, n.given) || n.menu) return;
    n.given = now;
    n.desktop_moved = true;
    input_event e;
    e.kind = input_kind::window_moved;
    e.window = n.handle;
    e.rect = now;
    e.time = event_time();
    pending.push_back(e);
}

// Gives the native window the program's rectangle.
void place(native_window& n, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w != n.given.right - n.given.left || h != n.given.bottom - n.given.top) {
        n.asked_sizes.push_back(SDL_Point{w * scale, h * scale});
        if (n.asked_sizes.size() > kAskedPlaces) n.asked_sizes.erase(n.asked_sizes.begin());
        SDL_SetWindowSize(n.window, w * scale, h * scale);
        n.whole = true;
    }
    if (r.left != n.given.left || r.top != n.given.top) {
        SDL_Point at = display_point(r.left, r.top);
        n.asked.push_back(at);
        if (n.asked.size() > kAskedPlaces) n.asked.erase(n.asked.begin());
        SDL_SetWindowPosition(n.window, at.x, at.y);
    }
    n.given = r;
    // SDL may wait a moment for the desktop to carry the move out: a place it chose instead
    // is the desktop's.
    SDL_Point at = display_point(r.left, r.top), now{0, 0};
    SDL_GetWindowPosition(n.window, &now.x, &now.y);
    if (now.x != at.x || now.y != at.y) desktop_geometry(n, now, SDL_Point{0, 0});
}

// Raises the native windows that are out of the program's order, back to front, so that the
// desktop stacks them as the program does (windows of other programs may lie between).
void restack(const std::vector<top_level_window>& wanted) {
    std::vector<native_window*> order;
    for (const top_level_window& t : wanted)
        if (native_window* n = by_handle(t.handle)) order.push_back(n);
    if (order.empty()) return;
    auto place_of = [](native_window* n) { return n - natives.data(); };
    // The windows at the back that already stand in the program's order stay where they are.
    size_t keep = order.size() - 1;
    while (keep > 0 && place_of(order[keep - 1]) < place_of(order[keep])) --keep;
    for (size_t i = keep; i-- > 0;) {
        SDL_RaiseWindow(order[i]->window);
        order[i]->raised = true;
        order[i]->raised_at = event_time();
    }
    std::vector<native_window> stacked;
    for (native_window* n : order) stacked.push_back(std::move(*n));
    natives = std::move(stacked);
}

// The active window's native window asks for the keyboard focus when the program activated a
// window, or when its native window lost the focus to ours going away.
void give_focus(const std::vector<top_level_window>& wanted) {
    HWND active = 0;
    for (const top_level_window& t : wanted)
        if (t.active && !t.menu) active = t.handle;
    native_window* n = by_handle(active);
    if (!n) {
        focus_given = active;
        return;
    }
    if (active == focus_given && !refocus) return;
    focus_given = active;
    refocus = false;
    if (SDL_GetKeyboardFocus() != n->window) SDL_SetWindowInputFocus(n->window);
    focus_away = false;
}

void sync(const std::vector<top_level_window>& wanted) {
    // Windows gone, emptied, or changed in kind: their native windows go.
    for (auto it = natives.begin(); it != natives.end();) {
        const top_level_window* t = wanted_entry(wanted, it->handle);
        if (!t || rect_empty(t->rect) || t->menu != it->menu || t->owner != it->owner ||
            t->sizable != it->sizable) {
            destroy(*it);
            it = natives.erase(it);
        } else {
            ++it;
        }
    }
    // New windows, back to front: each new one is mapped over the others.
    bool made = false;
    for (auto t = wanted.rbegin(); t != wanted.rend(); ++t) {
        if (rect_empty(t->rect) || by_handle(t->handle)) continue;
        native_window n;
        if (!create(*t, &n)) continue;
        natives.insert(natives.begin(), std::move(n));
        made = true;
    }
    if (made) show_sdl_cursor(cursor);
    for (const top_level_window& t : wanted) {
        native_window* n = by_handle(t.handle);
        if (!n) continue;
        if (!same_rect(n->rect, t.rect)) n->whole = true;
        n->rect = t.rect;
        if (!n->desktop_moved && !same_rect(n->given, t.rect)) place(*n, t.rect);
        if (n->title != t.title) {
            n->title = t.title;
            SDL_SetWindowTitle(n->window, utf8_of_windows_1252(t.title).c_str());
        }
    }
    restack(wanted);
    give_focus(wanted);
}

// An event taken from SDL's queue, with the pointer's place on the display that an X event
// carries (the SDL events made of it follow it). The place is read when the event is taken:
// SDL keeps the X event only until the next look at its queue.
struct taken_event {
    SDL_Event ev;
    bool pointer = false;
    SDL_Point at{0, 0};
};

taken_event take(const SDL_Event& ev) {
    taken_event t{ev};
    const SDL_SysWMmsg* m = ev.type == SDL_SYSWMEVENT ? ev.syswm.msg : nullptr;
    if (!m || m->subsystem != SDL_SYSWM_X11) return t;
    const XEvent& x = m->msg.x11.event;
    switch (x.type) {
        case MotionNotify:
            t.at = SDL_Point{x.xmotion.x_root, x.xmotion.y_root};
            break;
        case ButtonPress:
        case ButtonRelease:
            t.at = SDL_Point{x.xbutton.x_root, x.xbutton.y_root};
            break;
        case EnterNotify:
        case LeaveNotify:
            t.at = SDL_Point{x.xcrossing.x_root, x.xcrossing.y_root};
            break;
        default:
            return t;
    }
    t.pointer = true;
    return t;
}

// The screen position of a mouse event at (x, y) in a native window.
POINT event_point(Uint32 id, int x, int y) {
    if (root_known) return screen_point(root.x, root.y);
    native_window* n = by_id(id);
    if (!n) return mouse;
    SDL_Point at = display_point(n->given.left, n->given.top);
    return screen_point(at.x + x, at.y + y);
}

// A press on a native window: a desktop that raises what is clicked has raised it.
void pressed(Uint32 id) {
    native_window* n = by_id(id);
    if (!n || n->menu) return;
    auto it = natives.begin() + (n - natives.data());
    std::rotate(natives.begin(), it, it + 1);
}

void window_event(const SDL_WindowEvent& we, std::deque<input_event>& q) {
    native_window* n = by_id(we.windowID);
    if (!n) return;
    input_event e;
    e.time = event_time();
    e.window = n->handle;
    switch (we.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            n->whole = true;
            return;
        case SDL_WINDOWEVENT_MOVED:
            desktop_geometry(*n, SDL_Point{we.data1, we.data2}, SDL_Point{0, 0});
            return;
        case SDL_WINDOWEVENT_RESIZED:
            desktop_geometry(*n, SDL_Point{INT32_MIN, 0}, SDL_Point{we.data1, we.data2});
            return;
        case SDL_WINDOWEVENT_CLOSE:
            if (n->menu) return;
            e.kind = input_kind::close;
            q.push_back(e);
            return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focus_away = false;
            // The active window's own native window changes nothing (it asked for the focus,
            // or the desktop agrees with the program).
            if (n->menu || n->handle == focus_given) return;
            // Our own raising of a window that is not the active one, or the removal of the
            // window that had the focus, moves the focus on some desktops: it goes back to the
            // active window instead.
            if ((n->raised && e.time - n->raised_at < kOwnChangeMs) ||
                (fallback && e.time - fallback_at < kOwnChangeMs)) {
                refocus = true;
                return;
            }
            pressed(we.windowID);  // a switch to a window raises it
            e.kind = input_kind::window_activate;
            q.push_back(e);
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!focus_away) focus_away_since = e.time;
            focus_away = true;
            return;
        default:
            return;
    }
}

// A drop's place: on X11 the pointer's place on the display (the X server knows it during the
// drag); elsewhere none, and the drop goes to the active window.
bool drop_position(POINT* at) {
    if (!x11) return false;
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    *at = screen_point(gx, gy);
    return true;
}

void translate(const taken_event& t, std::deque<input_event>& q) {
    const SDL_Event& ev = t.ev;
    if (translate_keyboard_event(ev, mouse, q) || drops.take(ev, q, drop_position)) return;
    input_event e;
    e.time = event_time();
    switch (ev.type) {
        case SDL_SYSWMEVENT:
            if (t.pointer) {
                root = t.at;
                root_known = true;
            }
            return;
        case SDL_WINDOWEVENT:
            window_event(ev.window, q);
            return;
        case SDL_QUIT:
            // Not a window closed (each has its own close): the process is asked to end.
            e.kind = input_kind::close;
            break;
        case SDL_MOUSEMOTION:
            e.kind = input_kind::mouse_move;
            mouse = event_point(ev.motion.windowID, ev.motion.x, ev.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            e.kind =
                ev.type == SDL_MOUSEBUTTONDOWN ? input_kind::button_down : input_kind::button_up;
            mouse = event_point(ev.button.windowID, ev.button.x, ev.button.y);
            e.button = sdl_button(ev.button.button);
            if (ev.type == SDL_MOUSEBUTTONDOWN) pressed(ev.button.windowID);
            break;
        default:
            return;
    }
    e.x = mouse.x;
    e.y = mouse.y;
    e.modifiers = sdl_modifiers();
    q.push_back(e);
}

}  // namespace

bool seamless_presenter_possible() {
    return sdl_video_available() && std::strcmp(sdl_video_driver(), "wayland") != 0;
}

bool seamless_display_size(int k, int* width, int* height) {
    SDL_Rect r;
    if (!sdl_video_available() || SDL_GetDisplayBounds(0, &r) != 0 || k < 1) return false;
    *width = std::clamp(r.w / k, 16, 8192);
    *height = std::clamp(r.h / k, 16, 8192);
    return true;
}

bool seamless_presenter_open(int k) {
    seamless_presenter_close();
    if (!seamless_presenter_possible() || SDL_GetDisplayBounds(0, &display) != 0) return false;
    scale = k < 1 ? 1 : k;
    x11 = std::strcmp(sdl_video_driver(), "x11") == 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Each window has its own close; the last one closed does not end anything by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SDL_EventState(SDL_SYSWMEVENT, x11 ? SDL_ENABLE : SDL_DISABLE);
    SDL_StartTextInput();
    open = true;
    return true;
}

void seamless_presenter_close() {
    for (native_window& n : natives) destroy(n);
    natives.clear();
    pending.clear();
    drops.reset();
    free_sdl_cursors();
    if (open) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
    open = false;
    focus_given = 0;
    refocus = focus_away = root_known = fallback = false;
}

bool seamless_presenter_is_open() {
    return open;
}

void seamless_presenter_show(const surface& fb, const RECT& area,
                             const std::vector<top_level_window>& windows) {
    if (!open) return;
    sync(windows);
    for (native_window& n : natives) {
        RECT part = n.whole ? n.rect : rect_and(area, n.rect);
        n.whole = false;
        if (rect_empty(part)) continue;
        SDL_Rect r = write_screen_pixels(fb, part, POINT{n.rect.left, n.rect.top}, scale,
                                         SDL_GetWindowSurface(n.window));
        if (r.w > 0 && r.h > 0) SDL_UpdateWindowSurfaceRects(n.window, &r, 1);
    }
}

void seamless_presenter_pump(std::deque<input_event>& q, int wait_ms) {
    if (!open) return;
    std::vector<taken_event> batch;
    SDL_Event ev;
    // Waiting is polling in short steps: SDL's own wait wakes itself with an X event sent to
    // the newest window, which may be a menu popup the program destroys the next moment; the X
    // server can then carry out the destruction first and report the event's window as bad,
    // which ends the process.
    if (wait_ms > 0 && pending.empty()) {
        Uint32 until = SDL_GetTicks() + static_cast<Uint32>(std::min(wait_ms, 1000));
        bool got = false;
        while (!(got = SDL_PollEvent(&ev)) && SDL_GetTicks() < until) SDL_Delay(kPollStepMs);
        if (got) batch.push_back(take(ev));
    }
    while (SDL_PollEvent(&ev)) batch.push_back(take(ev));
    // When the focus moves between windows while keys are held (a menu popup taking the
    // focus on a desktop without a window manager, a dialog that goes), SDL releases the held
    // keys for the window losing it and presses the held modifiers again for the window
    // getting it, in the same tick as the focus event: those keys were never typed, and an Alt
    // pressed and released again would enter or leave menu mode.
    for (const taken_event& t : batch)
        if (t.ev.type == SDL_WINDOWEVENT && (t.ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                             t.ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST))
            focus_ticks.push_back(t.ev.window.timestamp);
    for (const taken_event& t : batch) {
        bool key = t.ev.type == SDL_KEYDOWN || t.ev.type == SDL_KEYUP;
        if (key && std::find(focus_ticks.begin(), focus_ticks.end(), t.ev.key.timestamp) !=
                       focus_ticks.end())
            continue;
        translate(t, q);
    }
    // Keep the latest tick: the focus event may come in this batch and its keys in the next.
    if (focus_ticks.size() > 1) focus_ticks.erase(focus_ticks.begin(), focus_ticks.end() - 1);
    // The focus went to another program's window and stayed there.
    if (focus_away && !refocus && !keyboard_focus_is_ours() &&
        event_time() - focus_away_since >= kDeactivateAfterMs) {
        focus_away = false;
        input_event e;
        e.kind = input_kind::deactivate;
        e.time = event_time();
        pending.push_back(e);
    }
    while (!pending.empty()) {
        q.push_back(pending.front());
        pending.pop_front();
    }
}

void seamless_presenter_cursor(cursor_shape shape) {
    cursor = shape;
    if (open) show_sdl_cursor(shape);
}

void seamless_presenter_move_taken(HWND window) {
    if (native_window* n = by_handle(window)) n->desktop_moved = false;
}

}  // namespace zivo
