// Scrolling over the zoomed image: the steps of the scroll codes, the scroll ranges (set in two
// passes, since a bar shown in one direction takes room from the other), and the window sized to
// the zoomed image with the file name in its title.
#include "scrolling.h"

#include <cstring>

#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_state.h"

namespace qzk {
namespace {

constexpr int kZoomDivisor = 100;
// The scroll ranges are computed at most this often in one call (see set_scroll_ranges).
constexpr int kRangePasses = 3;

// Set while set_scroll_ranges runs: showing or hiding a bar sends WM_SIZE, which calls it again.
int g_scroll_range_guard = 0;

// The change of position a scroll code asks for, over a client extent of `size` pixels.
int scroll_step(int code, int size, int thumb, int current) {
    switch (code) {
        case SB_LINEUP:
            return -(size / 16 + 1);
        case SB_LINEDOWN:
            return size / 16 + 1;
        case SB_PAGEUP:
            return -(size / 2 + 1);
        case SB_PAGEDOWN:
            return size / 2 + 1;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            return thumb - current;
        default:
            return 0;  // SB_TOP, SB_BOTTOM, SB_ENDSCROLL
    }
}

// The part of a path after its last '/': the file name the title shows.
const char* file_part(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Sizes the window so that its client area is width x height, as Windows 3.1 computes it from
// (0, 0, width - 1, height) with the frame, caption and menu bar added.
void size_window_for_client(HWND window, int width, int height) {
    RECT r{0, 0, width - 1, height};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, TRUE);
    SetWindowPos(window, 0, 0, 0, r.right - r.left + 1, r.bottom - r.top + 1,
                 SWP_NOMOVE | SWP_NOZORDER);
}

// The height between the client area's top (under the menu bar) and the bottom frame: the
// picture's room, with no scroll bar counted. Negative when the menu bar's rows leave no
// client area at all, by as much as is missing.
int room_under_menu(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    POINT client_origin{0, 0};
    ClientToScreen(window, &client_origin);
    return frame.bottom - GetSystemMetrics(SM_CYFRAME) - client_origin.y;
}

}  // namespace

void scroll_view(HWND window, int bar, int code, int thumb) {
    RECT client;
    GetClientRect(window, &client);
    const int size = bar == SB_HORZ ? client.right : client.bottom;
    const int current = GetScrollPos(window, bar);
    int minimum = 0;
    int maximum = 0;
    GetScrollRange(window, bar, &minimum, &maximum);
    int wanted = current + scroll_step(code, size, thumb, current);
    if (wanted < minimum) {
        wanted = minimum;
    } else if (wanted > maximum) {
        wanted = maximum;
    }
    const int d = wanted - current;
    if (d == 0) return;
    if (bar == SB_HORZ) {
        ScrollWindow(window, -d, 0, nullptr, nullptr);
    } else {
        ScrollWindow(window, 0, -d, nullptr, nullptr);
    }
    SetScrollPos(window, bar, current + d, TRUE);
}

void set_scroll_ranges(HWND window) {
    if (g_scroll_range_guard) return;
    ++g_scroll_range_guard;
    // The first pass decides on the room the window would have without bars.
    RECT area;
    GetClientRect(window, &area);
    const DWORD style = static_cast<DWORD>(GetWindowLong(window, GWL_STYLE));
    if (style & WS_HSCROLL) area.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (style & WS_VSCROLL) area.right += GetSystemMetrics(SM_CXVSCROLL);
    for (int pass = 0; pass < kRangePasses; ++pass) {
        int vertical_max = viewer.zoomed_height - area.bottom;
        int horizontal_max = viewer.zoomed_width - area.right;
        if (vertical_max < 0) vertical_max = 0;
        if (horizontal_max < 0) horizontal_max = 0;
        if (GetScrollPos(window, SB_VERT) > vertical_max ||
            GetScrollPos(window, SB_HORZ) > horizontal_max) {
            InvalidateRect(window, nullptr, TRUE);
        }
        SetScrollRange(window, SB_VERT, 0, vertical_max, TRUE);
        SetScrollRange(window, SB_HORZ, 0, horizontal_max, TRUE);
        // The second pass corrects for a bar the first showed, which takes room from the other.
        // A bar the second pass showed takes room in turn: the ranges it computed are then
        // short by the bar's width, and the last rows or columns could never be scrolled into
        // view. A third pass, with both bars shown, settles them (bars are only ever added from
        // one pass to the next, so no further pass changes anything).
        RECT now;
        GetClientRect(window, &now);
        const bool settled = now.right == area.right && now.bottom == area.bottom;
        area = now;
        if (pass > 0 && settled) break;
    }
    --g_scroll_range_guard;
}

void fit_window_to_image(HWND window) {
    BITMAPINFOHEADER header{};
    if (auto* locked = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib))) {
        header = *locked;
        GlobalUnlock(viewer.image_dib);
    }
    char title[kTitleSize + kPathSize + 8];
    zivo_wsnprintf(title, sizeof title, "%s - \"%s\"", viewer.window_title,
                   file_part(viewer.displayed_file));
    SetWindowText(window, title);

    const uint32_t width = static_cast<uint16_t>(header.biWidth);
    const uint32_t height = static_cast<uint16_t>(header.biHeight);
    viewer.zoomed_width = static_cast<int>(width * viewer.zoom_percent / kZoomDivisor);
    viewer.zoomed_height = static_cast<int>(height * viewer.zoom_percent / kZoomDivisor);

    if (IsZoomed(window)) {
        set_scroll_ranges(window);
    } else {
        // The client area comes out shorter than asked when the menu bar wraps onto more rows
        // in the narrower window (AdjustWindowRect counts one): once more with what is
        // missing added. Adding half the client area's shortfall and two pixels, as was once
        // done, cut off the bottom of narrow pictures, left none of a picture under a menu of
        // three rows and gave a 25 % picture a row too many. A window the screen limits stays
        // as it is; a horizontal bar's height is not counted as missing (the bar is there
        // because the picture is wider than the screen allows).
        size_window_for_client(window, viewer.zoomed_width, viewer.zoomed_height);
        const int missing = viewer.zoomed_height - room_under_menu(window);
        if (missing > 0) {
            size_window_for_client(window, viewer.zoomed_width, viewer.zoomed_height + missing);
        }
    }
    InvalidateRect(window, nullptr, TRUE);
}

}  // namespace qzk
