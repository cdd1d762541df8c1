// Dropped files: DragAcceptFiles, DragQueryFile, DragQueryPoint and DragFinish, and the turning
// of a drop from the presenter (or the automation's `drop`) into WM_DROPFILES. The drop goes to
// the window under the point that accepts files (the window itself or the first of its parents
// that does, up to its top-level window), or, when the presenter could not tell where the files
// were dropped, to the active window if it accepts them. A window that does not accept files,
// or is disabled (its modal dialog or message box is up), gets nothing.
#include <cstring>
#include <map>

#include "platform/shell.h"
#include "user_internal.h"

namespace zivo {

namespace {

constexpr HDROP kFirstDrop = 0x4000;
constexpr HDROP kLastDrop = 0x4FFF;

struct Drop {
    std::vector<std::string> files;
    POINT point{0, 0};  // client coordinates of the window that got it
    bool in_client = false;
};

std::map<HDROP, Drop> g_drops;
HDROP g_next_drop = kFirstDrop;

// A free handle; numbers are not reused until they wrap, so a stale handle stays refused.
HDROP new_drop_handle() {
    for (int tries = 0; tries <= kLastDrop - kFirstDrop; ++tries) {
        HDROP h = g_next_drop;
        g_next_drop = g_next_drop >= kLastDrop ? kFirstDrop : static_cast<HDROP>(g_next_drop + 1);
        if (!g_drops.count(h)) return h;
    }
    return 0;
}

Drop* drop_of(HDROP drop) {
    auto it = g_drops.find(drop);
    return it == g_drops.end() ? nullptr : &it->second;
}

// The window that takes a drop at a screen point: the window there or its nearest parent that
// accepts files, not beyond the top-level window.
HWND drop_target_at(POINT pt) {
    HWND h = child_from_screen_point(desktop(), pt, false);
    for (Window* w = win(h); w && w->handle != desktop_handle(); w = win(w->parent)) {
        if (w->ex_style & WS_EX_ACCEPTFILES) return w->handle;
        if (is_top_level(w)) break;
    }
    return 0;
}

}  // namespace

bool drop_to_message(const input_event& e, MSG* msg) {
    if (e.files.empty()) return false;
    HWND target = 0;
    if (e.has_position) {
        target = drop_target_at(POINT{e.x, e.y});
    } else {
        Window* a = win(GetActiveWindow());
        if (a && (a->ex_style & WS_EX_ACCEPTFILES)) target = a->handle;
    }
    Window* w = win(target);
    if (!w || !really_visible(w) || !really_enabled(w)) return false;
    HDROP handle = new_drop_handle();
    if (!handle) return false;
    Drop d;
    d.files = e.files;
    if (e.has_position) {
        POINT o = client_origin_on_screen(w);
        d.point = POINT{e.x - o.x, e.y - o.y};
        d.in_client = rect_contains(client_rect_on_screen(w), e.x, e.y);
    }
    g_drops[handle] = std::move(d);
    msg->hwnd = target;
    msg->message = WM_DROPFILES;
    msg->wParam = handle;
    msg->lParam = 0;
    msg->time = e.time;
    msg->pt = e.has_position ? POINT{e.x, e.y} : mouse_position();
    return true;
}

}  // namespace zivo

using namespace zivo;

extern "C" void DragAcceptFiles(HWND window, BOOL accept) {
    Window* w = win(window);
    if (!w) return;
    if (accept)
        w->ex_style |= WS_EX_ACCEPTFILES;
    else
        w->ex_style &= ~static_cast<DWORD>(WS_EX_ACCEPTFILES);
}

extern "C" UINT DragQueryFile(HDROP drop, UINT index, LPSTR buffer, UINT size) {
    Drop* d = drop_of(drop);
    if (!d) return 0;
    if (index == DRAG_QUERY_COUNT) return static_cast<UINT>(d->files.size());
    if (index >= d->files.size()) return 0;
    const std::string& name = d->files[index];
    if (!buffer) return static_cast<UINT>(name.size());
    if (size == 0) return 0;
    size_t n = std::min(name.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return static_cast<UINT>(n);
}

extern "C" BOOL DragQueryPoint(HDROP drop, POINT* point) {
    Drop* d = drop_of(drop);
    if (!d) return FALSE;
    if (point) *point = d->point;
    return d->in_client ? TRUE : FALSE;
}

extern "C" void DragFinish(HDROP drop) {
    g_drops.erase(drop);
}
