// The program's message queue and loop: PostMessage, SendMessage, GetMessage, PeekMessage,
// TranslateMessage, DispatchMessage, PostQuitMessage and timers. Messages are taken in the order
// Windows 3.1 uses: posted messages (and WM_QUIT), then input, then WM_PAINT for a window with an
// update region (only when nothing else is waiting), then WM_TIMER. Every pump polls the
// presenter and, when idle, lets the automation script run its next step.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

#include "platform/shell.h"
#include "user_internal.h"

namespace zivo {

namespace {
constexpr size_t kQueueLimit = 1024;
constexpr HWND kBroadcast = 0xFFFF;

struct InputEntry {
    input_event raw;
    bool converted = false;
    bool has_message = false;
    MSG msg{};
};

struct Timer {
    HWND window;
    UINT id;
    UINT interval;
    DWORD due;
    TIMERPROC proc;
};

std::deque<MSG> g_posted;
std::deque<InputEntry> g_input;
std::vector<Timer> g_timers;
bool g_quit = false;
int g_quit_code = 0;
DWORD g_message_pos = 0;
LONG g_message_time = 0;
int g_in_send = 0;
UINT g_next_timer_id = 0x100;

bool matches(const MSG& m, HWND filter, UINT first, UINT last) {
    if (filter && m.hwnd != filter && !IsChild(filter, m.hwnd)) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

void stamp(MSG* m) {
    m->time = now_ms();
    m->pt = mouse_position();
}

// A window needing WM_PAINT, in pre-order (parents before children, front to back).
Window* window_to_paint(HWND filter) {
    for (HWND h : all_windows()) {
        Window* w = win(h);
        if (!w || !really_visible(w)) continue;
        if (filter && h != filter && !IsChild(filter, h)) continue;
        if (w->frame_dirty && w->update.empty() && !w->internal_paint) {
            send_nc_paint(w);
            w = win(h);
            if (!w) continue;
        }
        if (!w->update.empty() || w->internal_paint) return w;
    }
    return nullptr;
}

bool take_input(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    for (size_t i = 0; i < g_input.size(); ++i) {
        InputEntry& e = g_input[i];
        if (!e.converted) {
            input_event raw = e.raw;
            // A character that follows its key-down belongs to that key (TranslateMessage).
            e.converted = true;
            e.has_message = input_to_message(raw, &e.msg);
        }
        InputEntry& entry = g_input[i];
        if (!entry.has_message) {
            g_input.erase(g_input.begin() + static_cast<long>(i));
            --i;
            continue;
        }
        if (!matches(entry.msg, filter, first, last)) continue;
        *msg = entry.msg;
        if (remove) g_input.erase(g_input.begin() + static_cast<long>(i));
        return true;
    }
    return false;
}

bool take_timer(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    DWORD now = now_ms();
    for (Timer& t : g_timers) {
        if (static_cast<int32_t>(now - t.due) < 0) continue;
        MSG m{};
        m.hwnd = t.window;
        m.message = WM_TIMER;
        m.wParam = t.id;
        m.lParam = reinterpret_cast<LPARAM>(t.proc);
        stamp(&m);
        if (!matches(m, filter, first, last)) continue;
        if (remove) t.due = now + t.interval;
        *msg = m;
        return true;
    }
    return false;
}

int ms_to_next_timer() {
    if (g_timers.empty()) return -1;
    DWORD now = now_ms();
    long best = 1L << 30;
    for (const Timer& t : g_timers)
        best = std::min(best, static_cast<long>(static_cast<int32_t>(t.due - now)));
    return static_cast<int>(std::max(0L, best));
}

// One look at the queue; true when a message was found.
bool look(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    poll_presenter();
    for (size_t i = 0; i < g_posted.size(); ++i) {
        if (!matches(g_posted[i], filter, first, last)) continue;
        *msg = g_posted[i];
        if (remove) g_posted.erase(g_posted.begin() + static_cast<long>(i));
        return true;
    }
    if (g_quit && !filter) {
        MSG m{};
        m.message = WM_QUIT;
        m.wParam = static_cast<WPARAM>(g_quit_code);
        stamp(&m);
        *msg = m;
        if (remove) g_quit = false;
        return true;
    }
    if (take_input(msg, filter, first, last, remove)) return true;
    bool paint_wanted = (first == 0 && last == 0) || (first <= WM_PAINT && WM_PAINT <= last);
    if (paint_wanted) {
        Window* w = window_to_paint(filter);
        if (w) {
            MSG m{};
            m.hwnd = w->handle;
            m.message = WM_PAINT;
            stamp(&m);
            *msg = m;
            return true;
        }
    }
    return take_timer(msg, filter, first, last, remove);
}

}  // namespace

DWORD now_ms() {
    return GetTickCount();
}

bool timers_pending() {
    return !g_timers.empty();
}

void queue_input(const input_event& e) {
    // Moves coalesce, as the hardware queue of Windows does.
    if (e.kind == input_kind::mouse_move && !g_input.empty() && !g_input.back().converted &&
        g_input.back().raw.kind == input_kind::mouse_move) {
        g_input.back().raw = e;
        return;
    }
    InputEntry entry;
    entry.raw = e;
    g_input.push_back(entry);
}

// A character event right after a key-down is that key's character: TranslateMessage uses it.
bool next_raw_character(unsigned char* ch) {
    for (InputEntry& e : g_input) {
        if (e.converted) continue;
        if (e.raw.kind == input_kind::character) {
            *ch = e.raw.ch;
            e.converted = true;
            e.has_message = false;
            return true;
        }
        return false;
    }
    return false;
}

bool input_pending() {
    for (const InputEntry& e : g_input)
        if (!e.converted || e.has_message) return true;
    return false;
}

bool queue_idle() {
    if (!g_posted.empty() || g_quit || input_pending()) return false;
    for (HWND h : all_windows()) {
        Window* w = win(h);
        if (w && really_visible(w) && needs_paint(w)) return false;
    }
    return true;
}

void poll_presenter() {
    input_event e;
    while (screen_poll_input(&e)) {
        // What the desktop did to the windows is taken at once; the rest waits in the queue.
        if (take_desktop_input(e)) continue;
        queue_input(e);
    }
}

void forget_window_messages(HWND handle) {
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                  [&](const MSG& m) { return m.hwnd == handle; }),
                   g_posted.end());
    for (InputEntry& e : g_input)
        if (e.has_message && e.msg.hwnd == handle) {
            e.has_message = false;
            // A drop the window will never see frees its names.
            if (e.msg.message == WM_DROPFILES) DragFinish(static_cast<HDROP>(e.msg.wParam));
        }
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [&](const Timer& t) { return t.window == handle; }),
                   g_timers.end());
}

bool post_front(const MSG& m) {
    if (g_posted.size() >= kQueueLimit) return false;
    g_posted.push_front(m);
    return true;
}

// The pump shared by GetMessage, PeekMessage and the layer's modal loops.
bool fetch_message(MSG* msg, HWND filter, UINT first, UINT last, bool remove, bool wait) {
    ensure_user_init();
    static DWORD last_present = 0;
    for (;;) {
        // A pump that always finds something still shows what was drawn, 25 times a second.
        if (now_ms() - last_present >= 40) {
            screen_present();
            last_present = now_ms();
        }
        if (look(msg, filter, first, last, remove)) {
            g_message_pos = static_cast<DWORD>(MAKELONG(msg->pt.x, msg->pt.y));
            g_message_time = static_cast<LONG>(msg->time);
            return true;
        }
        screen_present();
        if (queue_idle() && automation_idle(wait)) continue;
        if (!wait) return false;
        int timeout = ms_to_next_timer();
        if (screen_get_config().presenter == presenter_kind::headless) {
            // Only timers and the script can bring anything; the script ends a program that
            // would otherwise wait for ever.
            int ms = timeout < 0 ? 10 : std::min(timeout, 50);
            if (ms > 0) usleep(static_cast<useconds_t>(ms) * 1000);
            continue;
        }
        screen_wait_input(timeout < 0 ? 100 : std::min(timeout, 100));
    }
}

}  // namespace zivo

using namespace zivo;

extern "C" BOOL PostMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ensure_user_init();
    if (window == kBroadcast) {
        for (HWND h : desktop()->children) PostMessage(h, message, wparam, lparam);
        return TRUE;
    }
    if (window && !win(window)) return FALSE;
    if (g_posted.size() >= kQueueLimit) return FALSE;
    MSG m{};
    m.hwnd = window;
    m.message = message;
    m.wParam = wparam;
    m.lParam = lparam;
    stamp(&m);
    g_posted.push_back(m);
    return TRUE;
}

// The layer runs one task: the program's instance names it.
extern "C" BOOL PostAppMessage(HINSTANCE, UINT message, WPARAM wparam, LPARAM lparam) {
    return PostMessage(0, message, wparam, lparam);
}

namespace zivo {
LRESULT send(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = win(hwnd);
    if (!w || !w->proc) return 0;
    ++g_in_send;
    LRESULT r = w->proc(hwnd, message, wparam, lparam);
    --g_in_send;
    return r;
}
}  // namespace zivo

extern "C" LRESULT SendMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    ensure_user_init();
    if (window == kBroadcast) {
        std::vector<HWND> tops = desktop()->children;
        for (HWND h : tops) send(h, message, wparam, lparam);
        return 0;
    }
    return send(window, message, wparam, lparam);
}

extern "C" LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) {
    if (!proc) return 0;
    return proc(window, message, wparam, lparam);
}

extern "C" BOOL GetMessage(MSG* msg, HWND window, UINT first, UINT last) {
    if (!msg) return FALSE;
    fetch_message(msg, window, first, last, true, true);
    return msg->message != WM_QUIT;
}

extern "C" BOOL PeekMessage(MSG* msg, HWND window, UINT first, UINT last, UINT remove) {
    MSG scratch;
    if (!msg) msg = &scratch;
    return fetch_message(msg, window, first, last, (remove & PM_REMOVE) != 0, false) ? TRUE : FALSE;
}

extern "C" BOOL WaitMessage(void) {
    MSG m;
    fetch_message(&m, 0, 0, 0, false, true);
    return TRUE;
}

// Posts the character of a key-down (WM_CHAR, or WM_SYSCHAR with Alt) so that it is taken next.
extern "C" BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    unsigned char ch = pending_character(static_cast<unsigned>(msg->wParam));
    if (!ch) return FALSE;
    MSG m = *msg;
    m.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    m.wParam = ch;
    return post_front(m) ? TRUE : FALSE;
}

extern "C" LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        TIMERPROC proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    if (!msg->hwnd || !win(msg->hwnd)) return 0;
    if (msg->message == WM_PAINT) {
        Window* w = win(msg->hwnd);
        w->internal_paint = false;
    }
    return send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

extern "C" void PostQuitMessage(int exit_code) {
    g_quit = true;
    g_quit_code = exit_code;
}

extern "C" BOOL InSendMessage(void) {
    return FALSE;
}  // one task: never sent by another
extern "C" DWORD GetMessagePos(void) {
    return g_message_pos;
}
extern "C" LONG GetMessageTime(void) {
    return g_message_time;
}

extern "C" UINT SetTimer(HWND window, UINT id, UINT milliseconds, TIMERPROC proc) {
    if (window && !win(window)) return 0;
    if (milliseconds < 1) milliseconds = 1;
    if (!window) id = g_next_timer_id++;
    for (Timer& t : g_timers)
        if (t.window == window && t.id == id) {
            t.interval = milliseconds;
            t.due = now_ms() + milliseconds;
            t.proc = proc;
            return id ? id : 1;
        }
    g_timers.push_back(Timer{window, id, milliseconds, now_ms() + milliseconds, proc});
    return id ? id : 1;
}

extern "C" BOOL KillTimer(HWND window, UINT id) {
    auto it = std::find_if(g_timers.begin(), g_timers.end(),
                           [&](const Timer& t) { return t.window == window && t.id == id; });
    if (it == g_timers.end()) return FALSE;
    g_timers.erase(it);
    return TRUE;
}
