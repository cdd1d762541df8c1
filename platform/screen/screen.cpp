// The virtual screen: its configuration from the environment, the framebuffer, what changed since
// the last presentation, the input queue, and screen-to-screen copies.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/kernel.h"
#include "screen_internal.h"

namespace zivo {
namespace {

// Keeps the one virtual screen in state shared by the whole file: the settings, the framebuffer,
// the rectangle changed since the last presentation, and the waiting input. Pixels go out: a
// writer changes the framebuffer and reports the area with screen_touch, and screen_present clips
// the sum and hands it to the open presenter. Input comes in: a presenter or screen_push_input
// appends to the queue, and screen_poll_input takes from its front. screen_surface and the input
// calls run screen_init themselves, so the environment is read at first use.
screen_config config;
bool initialised = false;
surface framebuffer;
RECT dirty{0, 0, 0, 0};
// Being local, the queue is constructed at the first call, so even the constructor of another
// global may use it.
std::deque<input_event>& input_queue() {
    static std::deque<input_event> queue;
    return queue;
}

pixel_format format_for(int bits) {
    return bits == 4   ? pixel_format::index4
           : bits == 8 ? pixel_format::index8
                       : pixel_format::rgb32;
}

top_level_source top_levels = nullptr;
std::vector<top_level_window> shown_windows;  // the last list given to the seamless presenter

// Tries run down from seamless to window to headless. Each failure rewrites config.presenter, so
// the next test sees it and screen_get_config reports what really runs.
void open_presenter() {
    if (config.presenter != presenter_kind::seamless) seamless_presenter_close();
    if (config.presenter != presenter_kind::window) window_presenter_close();
    if (config.presenter == presenter_kind::seamless && !seamless_presenter_open(config.scale)) {
        if (sdl_video_available())
            std::fprintf(stderr,
                         "zivo: this display does not let programs place their windows; using "
                         "the window presenter\n");
        config.presenter = presenter_kind::window;
    }
    if (config.presenter == presenter_kind::window &&
        !window_presenter_open(config.width, config.height, config.scale)) {
        std::fprintf(stderr, "zivo: no display reachable; using the headless presenter\n");
        config.presenter = presenter_kind::headless;
    }
}

// screen_touch_all comes last because it reads the new framebuffer's size. A dirty rectangle left
// by a larger screen may survive in the union; screen_present clips it.
void apply(const screen_config& wanted) {
    config = wanted;
    make_surface(&framebuffer, config.width, config.height, format_for(config.bits));
    reset_system_palette();
    forget_palette_mappings();
    open_presenter();
    screen_touch_all();
}

void pump_presenter(std::deque<input_event>& q, int wait_ms) {
    if (window_presenter_is_open()) window_presenter_pump(q, wait_ms);
    if (seamless_presenter_is_open()) seamless_presenter_pump(q, wait_ms);
}

bool presenter_open() {
    return window_presenter_is_open() || seamless_presenter_is_open();
}

// Moves p past the digits, so the caller finds the separator there; signs and blanks are refused.
// The limit is tested after each digit, so v never passes 1000009 and cannot overflow.
bool parse_int(const char*& p, int* value) {
    if (*p < '0' || *p > '9') return false;
    long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 100000) return false;
    }
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

// The kernel's clock when it is there (it is, in every program; weak so that the screen does not
// fail to load without it), else the monotonic clock in milliseconds.
extern "C" DWORD GetTickCount(void) __attribute__((weak));

unsigned event_time() {
    if (GetTickCount) return GetTickCount();
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // 5 s and 250000000 ns give 5250. The cast to unsigned wraps after about 49.7 days, as
    // GetTickCount does.
    return static_cast<unsigned>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// "800x600x8,nobitblt" gives 800, 600, 8 and bitblt off. The results are stored only after every
// check has passed, so a refused text leaves the caller's defaults as they were.
bool parse_screen_setting(const char* text, screen_config* out) {
    if (!text || !out) return false;
    const char* p = text;
    int w, h, bits;
    if (!parse_int(p, &w) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!parse_int(p, &h) || (*p != 'x' && *p != 'X')) return false;
    ++p;
    if (!parse_int(p, &bits)) return false;
    bool bitblt = true;
    if (*p == ',') {
        if (std::strcmp(p + 1, "nobitblt") != 0) return false;
        bitblt = false;
    } else if (*p) {
        return false;
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192 || (bits != 4 && bits != 8 && bits != 24))
        return false;
    out->width = w;
    out->height = h;
    out->bits = bits;
    out->bitblt = bitblt;
    return true;
}

void screen_init() {
    if (initialised) return;
    // Set before the work, so that a call coming back here during apply returns at once instead of
    // starting over.
    initialised = true;
    screen_config c;
    const char* setting = std::getenv("ZIVO_SCREEN");
    bool size_given = setting && *setting && parse_screen_setting(setting, &c);
    if (setting && *setting && !size_given)
        std::fprintf(
            stderr, "zivo: ZIVO_SCREEN=%s is not WIDTHxHEIGHTxBITS[,nobitblt]; using the default\n",
            setting);
    if (const char* scale = std::getenv("ZIVO_SCALE"); scale && *scale) {
        // Out of range means 1, not the nearest limit: "9" gives 1, and so does a word, for which
        // atoi returns 0.
        int s = std::atoi(scale);
        c.scale = s >= 1 && s <= 8 ? s : 1;
    }
    const char* presenter = std::getenv("ZIVO_PRESENTER");
    if (presenter && std::strcmp(presenter, "headless") == 0) {
        c.presenter = presenter_kind::headless;
    } else if (presenter && std::strcmp(presenter, "window") == 0) {
        c.presenter = presenter_kind::window;
    } else if (presenter && std::strcmp(presenter, "seamless") == 0) {
        c.presenter = presenter_kind::seamless;
    } else {
        if (presenter && *presenter)
            std::fprintf(stderr, "zivo: ZIVO_PRESENTER=%s is not seamless, window or headless\n",
                         presenter);
        c.presenter = !sdl_video_available()          ? presenter_kind::headless
                      : seamless_presenter_possible() ? presenter_kind::seamless
                                                      : presenter_kind::window;
        // A person who started a program without a display would otherwise see it end at once
        // and show nothing; a script or ZIVO_PRESENTER=headless says it is meant.
        const char* script = std::getenv("ZIVO_SCRIPT");
        if (c.presenter == presenter_kind::headless && !(script && *script))
            std::fprintf(stderr,
                         "zivo: no display is reachable, so the program runs headless: it shows "
                         "nothing and ends when it is idle (set DISPLAY to show it, ZIVO_SCRIPT "
                         "to drive it, or ZIVO_PRESENTER=headless to run it so on purpose)\n");
    }
    // Seamless, the screen is the display: windows stand where they stand on it.
    if (c.presenter == presenter_kind::seamless && !size_given)
        seamless_display_size(c.scale, &c.width, &c.height);
    // The presenter chosen so far is a wish; opening it may still fall back to another.
    apply(c);
}

void set_top_level_source(top_level_source source) {
    top_levels = source;
}

void screen_reset(const screen_config& wanted) {
    gdi_init();
    forget_window_dcs();
    input_queue().clear();
    apply(wanted);
}

const screen_config& screen_get_config() {
    screen_init();
    return config;
}

// Hands out the live framebuffer. Writing to it marks nothing as changed; the writer must call
// screen_touch for the area.
surface& screen_surface() {
    screen_init();
    return framebuffer;
}

void screen_touch(const RECT& r) {
    if (rect_empty(r)) return;
    // An empty dirty rectangle is replaced, not joined, or its zeros would stretch every union to
    // the top left corner. Joining keeps one bounding box: (0,0,10,10) and (90,90,100,100) become
    // (0,0,100,100).
    if (rect_empty(dirty)) {
        dirty = r;
    } else {
        dirty.left = std::min(dirty.left, r.left);
        dirty.top = std::min(dirty.top, r.top);
        dirty.right = std::max(dirty.right, r.right);
        dirty.bottom = std::max(dirty.bottom, r.bottom);
    }
}

void screen_touch_all() {
    screen_touch(RECT{0, 0, framebuffer.width, framebuffer.height});
}

void screen_present() {
    screen_init();
    RECT area = rect_and(dirty, RECT{0, 0, framebuffer.width, framebuffer.height});
    // Cleared before the callback and the presenter run, so that anything touched meanwhile counts
    // for the next presentation.
    dirty = RECT{0, 0, 0, 0};
    if (seamless_presenter_is_open()) {
        // The windows are looked at every time: a move or restacking need not change a pixel.
        shown_windows.clear();
        if (top_levels) top_levels(&shown_windows);
        seamless_presenter_show(framebuffer, area, shown_windows);
        return;
    }
    if (window_presenter_is_open() && !rect_empty(area)) window_presenter_show(framebuffer, area);
}

COLORREF screen_pixel(int x, int y) {
    surface& s = screen_surface();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return CLR_INVALID;
    return colorref_of(pixel_rgb(s.format, s.get(x, y)));
}

// In the index formats this is the palette index itself, not a colour; -1 means outside the
// screen.
long screen_raw_pixel(int x, int y) {
    surface& s = screen_surface();
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
    return static_cast<long>(s.get(x, y));
}

bool screen_poll_input(input_event* event) {
    screen_init();
    auto& q = input_queue();
    // The presenter is asked only when nothing waits, so queued events keep their order ahead of
    // new ones.
    if (q.empty()) pump_presenter(q, 0);
    if (q.empty() || !event) return false;
    *event = q.front();
    q.pop_front();
    if (event->kind == input_kind::window_moved) seamless_presenter_move_taken(event->window);
    return true;
}

// False does not prove that the time has passed: an event that yields no input, such as an exposed
// window, also ends the wait. Without a presenter and with an empty queue it returns at once,
// since nothing could arrive.
bool screen_wait_input(int timeout_ms) {
    screen_init();
    auto& q = input_queue();
    if (!q.empty()) return true;
    if (!presenter_open()) return false;
    // Shows what was drawn so far, or the user would look at an old picture during the wait.
    screen_present();
    pump_presenter(q, timeout_ms < 0 ? 0x7FFFFFFF : timeout_ms);
    return !q.empty();
}

void screen_push_input(const input_event& event) {
    screen_init();
    input_event e = event;
    // A time of 0 means not stamped yet.
    if (!e.time) e.time = event_time();
    input_queue().push_back(e);
}

void screen_set_cursor(cursor_shape shape) {
    screen_init();
    if (window_presenter_is_open()) window_presenter_cursor(shape);
    if (seamless_presenter_is_open()) seamless_presenter_cursor(shape);
}

// Copies only inside the count rectangles of clip; a null clip copies nothing rather than
// everything.
void screen_copy(const RECT& source, POINT dest, const RECT* clip, int count) {
    surface& s = screen_surface();
    RECT screen{0, 0, s.width, s.height};
    RECT src = rect_and(source, screen);
    if (rect_empty(src) || !clip) return;
    // The shift comes from the source as given, not as clipped, so cut-off edges do not slide the
    // picture. With source.left -10 and dest.x 50, dx is 60, and the first readable column, 0,
    // lands at 60.
    int dx = dest.x - source.left, dy = dest.y - source.top;
    // Copy the readable source first so that overlapping moves read unchanged pixels.
    int w = src.right - src.left, h = src.bottom - src.top;
    std::vector<uint8_t> temp(static_cast<size_t>(w) * h * s.bpp);
    for (int y = 0; y < h; ++y)
        std::memcpy(&temp[static_cast<size_t>(y) * w * s.bpp],
                    s.data.data() + (static_cast<size_t>(src.top + y) * s.width + src.left) * s.bpp,
                    static_cast<size_t>(w) * s.bpp);
    RECT target{src.left + dx, src.top + dy, src.right + dx, src.bottom + dy};
    target = rect_and(target, screen);
    for (int i = 0; i < count; ++i) {
        RECT c = rect_and(clip[i], target);
        if (rect_empty(c)) continue;
        int n = (c.right - c.left) * s.bpp;
        for (int y = c.top; y < c.bottom; ++y) {
            // Goes back from the target pixel to its place in temp, whose rows are w pixels long,
            // not s.width. In the example above, column 60 reads temp column 60 - 60 - 0 = 0.
            const uint8_t* from =
                &temp[(static_cast<size_t>(y - dy - src.top) * w + (c.left - dx - src.left)) *
                      s.bpp];
            std::memcpy(s.data.data() + (static_cast<size_t>(y) * s.width + c.left) * s.bpp, from,
                        static_cast<size_t>(n));
        }
        screen_touch(c);
    }
}

}  // namespace zivo
