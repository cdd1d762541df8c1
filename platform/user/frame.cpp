// The window frame: hit testing, drawing of the border, caption (system-menu box, title,
// minimise and maximise buttons), menu bar and scroll bars, the desktop, and the mouse behaviour
// of the frame (the system-menu box, caption buttons, moving by the caption, sizing by the
// border), with moving and sizing by keys for the system menu's Move and Size.
#include <algorithm>

#include "user_internal.h"

namespace zivo {

namespace {

// A filled triangle pointing up (dir -1) or down (dir +1), centred in r.
void triangle(HDC dc, const RECT& r, int dir, int offset_y = 0) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 + offset_y;
    // A quarter of the shorter side, at least 2 rows. A 16 by 16 box gives 4 rows, 1, 3, 5 and 7
    // pixels wide from the tip.
    int size = std::max(2, (std::min(r.right - r.left, r.bottom - r.top)) / 4);
    for (int i = 0; i < size; ++i) {
        // Row 0 is the tip; later rows go away from it and grow by a pixel on both sides.
        int y = dir < 0 ? cy - size / 2 + i : cy + size / 2 - i;
        fill_rect(dc, RECT{cx - i, y, cx + i + 1, y + 1}, RGB(0, 0, 0));
    }
}

// Left/right pointing triangle for horizontal bar arrows.
void side_triangle(HDC dc, const RECT& r, int dir) {
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int size = std::max(2, (std::min(r.right - r.left, r.bottom - r.top)) / 4);
    for (int i = 0; i < size; ++i) {
        // The same shape as triangle turned on its side: i counts columns from the tip, and column
        // i is 2 * i + 1 pixels high.
        int x = dir < 0 ? cx - size / 2 + i : cx + size / 2 - i;
        fill_rect(dc, RECT{x, cy - i, x + 1, cy + i + 1}, RGB(0, 0, 0));
    }
}

void draw_caption_button(HDC dc, const RECT& r, int hit, bool maximised, bool pressed) {
    if (rect_empty(r)) return;
    draw_bevel(dc, r, pressed);
    // A pressed button shows its glyph one pixel to the right and down, in step with the swapped
    // bevel.
    int p = pressed ? 1 : 0;
    RECT g = rect_offset(r, p, p);
    if (hit == HTMAXBUTTON) {
        // A maximised window shows an up and a down triangle, moved 3 pixels apart from the
        // centre, because the button then restores. Any hit code other than HTMAXBUTTON gets the
        // single down triangle.
        if (maximised) {
            triangle(dc, g, -1, -3);
            triangle(dc, g, +1, 3);
        } else {
            triangle(dc, g, -1);
        }
    } else {
        triangle(dc, g, +1);
    }
}

// The Windows 3.1 system-menu box: a grey box holding a white bar with a black outline and a
// shadow, a black line between it and the title; drawn inverted while its menu is in use.
void draw_system_box(HDC dc, const RECT& r, bool selected) {
    if (rect_empty(r)) return;
    COLORREF face = sys_color(selected ? COLOR_BTNSHADOW : COLOR_BTNFACE);
    COLORREF outline = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
    COLORREF inside = selected ? RGB(0, 0, 0) : RGB(255, 255, 255);
    fill_rect(dc, RECT{r.left, r.top, r.right - 1, r.bottom}, face);
    // The last column is the line that parts the box from the title, which is why the face above
    // stops at r.right - 1.
    fill_rect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, sys_color(COLOR_WINDOWFRAME));
    int cy = (r.top + r.bottom) / 2;
    // The bar is 5 pixels high and 8 narrower than the box. In a box 20 wide starting at 0 it runs
    // from 3 to 15; a box narrower than 11 has no room for outline and inside, so it stays plain.
    RECT bar{r.left + 3, cy - 2, r.right - 5, cy + 3};
    if (bar.right - bar.left < 3) return;
    // The shadow is the bar's bottom and right edge moved one pixel down and right. It lies
    // outside the bar, so the outline does not cover it.
    fill_rect(dc, RECT{bar.left + 1, bar.bottom, bar.right + 1, bar.bottom + 1},
              sys_color(COLOR_BTNSHADOW));
    fill_rect(dc, RECT{bar.right, bar.top + 1, bar.right + 1, bar.bottom + 1},
              sys_color(COLOR_BTNSHADOW));
    frame_rect(dc, bar, outline);
    fill_rect(dc, RECT{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1}, inside);
}

}  // namespace

// pressed_part is compared with SB_LINEUP and SB_LINEDOWN, and any other value draws both arrows
// raised. SB_LINEUP is 0, so "nothing pressed" has to be passed as something like -1, not 0.
void draw_scroll_bar(HDC dc, const ScrollGeometry& g, int pressed_part) {
    if (rect_empty(g.bar)) return;
    fill_rect(dc, g.bar, sys_color(COLOR_SCROLLBAR));
    frame_rect(dc, g.bar, sys_color(COLOR_WINDOWFRAME));
    draw_bevel(dc, g.arrow_up, pressed_part == SB_LINEUP);
    draw_bevel(dc, g.arrow_down, pressed_part == SB_LINEDOWN);
    if (g.vertical) {
        triangle(dc, g.arrow_up, -1);
        triangle(dc, g.arrow_down, +1);
    } else {
        side_triangle(dc, g.arrow_up, -1);
        side_triangle(dc, g.arrow_down, +1);
    }
    // scroll_geometry sets no thumb when there is nothing to scroll or no room, and then the bar
    // shows just its arrows.
    if (!rect_empty(g.thumb)) draw_bevel(dc, g.thumb, false);
}

// Works out the parts of a bar without drawing, in the same coordinates as `bar`. Drawing and the
// conversion back in scroll_position_from_thumb both rest on this result, so a change to the track
// or thumb size here affects both.
ScrollGeometry scroll_geometry(const RECT& bar, bool vertical, const ScrollBarState& s) {
    ScrollGeometry g;
    g.vertical = vertical;
    g.bar = bar;
    int length = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    int thickness = vertical ? bar.right - bar.left : bar.bottom - bar.top;
    // Arrows are square until the bar is shorter than two of them; then they share its length, and
    // track_length does not go below 0. A bar 16 thick and 20 long gets two arrows of 10 and a
    // track of 0.
    int arrow = std::min(thickness, length / 2);
    if (vertical) {
        g.arrow_up = RECT{bar.left, bar.top, bar.right, bar.top + arrow};
        g.arrow_down = RECT{bar.left, bar.bottom - arrow, bar.right, bar.bottom};
    } else {
        g.arrow_up = RECT{bar.left, bar.top, bar.left + arrow, bar.bottom};
        g.arrow_down = RECT{bar.right - arrow, bar.top, bar.right, bar.bottom};
    }
    g.track_start = (vertical ? bar.top : bar.left) + arrow;
    g.track_length = length - 2 * arrow;
    g.thumb_size = GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
    // The 2 extra pixels leave the thumb room to move. The test for max > min also keeps the
    // division below from dividing by zero.
    if (s.max > s.min && g.track_length >= g.thumb_size + 2) {
        // Rounded to the nearest pixel, as scroll_position_from_thumb rounds back: the thumb
        // shown for a position the track can reach gives that position again, so pressing the
        // thumb and letting go without moving keeps the position.
        int room = g.track_length - g.thumb_size;
        long range = s.max - s.min;
        // With track_start 16, room 68, range 100 and pos - min 50, (50 * 68 + 50) / 100 is 34, so
        // the thumb starts at 50.
        int at = g.track_start +
                 static_cast<int>((static_cast<long>(s.pos - s.min) * room + range / 2) / range);
        g.thumb = vertical ? RECT{bar.left, at, bar.right, at + g.thumb_size}
                           : RECT{at, bar.top, at + g.thumb_size, bar.bottom};
    }
    return g;
}

// The inverse of the thumb placement in scroll_geometry; thumb_start is in the same coordinates as
// g.bar.
int scroll_position_from_thumb(const ScrollGeometry& g, const ScrollBarState& s, int thumb_start) {
    int room = g.track_length - g.thumb_size;
    // Without room or range there is one possible answer, and returning here keeps the division
    // below from a zero divisor.
    if (room <= 0 || s.max <= s.min) return s.min;
    // A thumb dragged past either end of the track counts as being at that end, so the result
    // stays between min and max.
    int offset = std::clamp(thumb_start - g.track_start, 0, room);
    // Offset 34 of room 68 with min 0 and max 100 gives (34 * 100 + 34) / 68 = 50, the position
    // that scroll_geometry placed there.
    return s.min +
           static_cast<int>((static_cast<long>(offset) * (s.max - s.min) + room / 2) / room);
}

LRESULT frame_hit_test(Window* w, POINT screen_pt) {
    RECT wr = window_rect_on_screen(w);
    if (!rect_contains(wr, screen_pt.x, screen_pt.y)) return HTNOWHERE;
    // The layout rectangles are relative to the window's top-left corner, so the screen point is
    // moved there first.
    POINT p{screen_pt.x - wr.left, screen_pt.y - wr.top};
    FrameLayout f = frame_layout(w);
    if (rect_contains(f.client, p.x, p.y)) return HTCLIENT;
    // The box and the buttons are tested before the caption, because they lie within its strip and
    // would otherwise be reported as HTCAPTION.
    if (rect_contains(f.system_box, p.x, p.y)) return HTSYSMENU;
    if (rect_contains(f.max_button, p.x, p.y)) return HTMAXBUTTON;
    if (rect_contains(f.min_button, p.x, p.y)) return HTMINBUTTON;
    // One row is added below the caption for the dividing line that paint_frame draws there; the
    // menu bar test does the same for its line.
    if (!rect_empty(f.caption) &&
        rect_contains(RECT{f.caption.left, f.caption.top, f.caption.right, f.caption.bottom + 1},
                      p.x, p.y))
        return HTCAPTION;
    if (f.menu_rows && rect_contains(RECT{f.menu_bar.left, f.menu_bar.top, f.menu_bar.right,
                                          f.menu_bar.bottom + 1},
                                     p.x, p.y))
        return HTMENU;
    if (rect_contains(f.vscroll, p.x, p.y)) return HTVSCROLL;
    if (rect_contains(f.hscroll, p.x, p.y)) return HTHSCROLL;
    if (rect_contains(f.size_box, p.x, p.y))
        return (w->style & WS_THICKFRAME) ? HTBOTTOMRIGHT : HTNOWHERE;
    // Sizing codes are given just for a thick frame in its normal state. A maximised or minimised
    // window falls through to HTBORDER, which starts no tracking in default_nc_button_down.
    if ((w->style & WS_THICKFRAME) && !(w->style & (WS_MAXIMIZE | WS_MINIMIZE))) {
        int width = wr.right - wr.left, height = wr.bottom - wr.top;
        // Corners reach a caption's height along both edges, so they are easier to grab than the
        // border is thick. With border 4 and corner 20, the point (10, 2) is HTTOPLEFT although it
        // is past the left border, while (2, 50) in a window 100 high is HTLEFT.
        int corner = GetSystemMetrics(SM_CYCAPTION);
        bool left = p.x < f.border, right = p.x >= width - f.border;
        bool top = p.y < f.border, bottom = p.y >= height - f.border;
        bool near_left = p.x < corner, near_right = p.x >= width - corner;
        bool near_top = p.y < corner, near_bottom = p.y >= height - corner;
        // Corners come before the plain sides, as a point in a corner also satisfies left, right,
        // top or bottom.
        if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
        if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
        if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
        if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
    }
    return HTBORDER;
}

namespace {
// Set by track_caption_button and button_track_step and read by paint_frame. 0 means that no
// button is drawn pressed, also while the mouse is held but has left the button.
int g_pressed_button = 0;  // caption button drawn pressed while tracked
HWND g_pressed_window = 0;
}  // namespace

void paint_frame(Window* w) {
    if (!really_visible(w) || w->handle == desktop_handle()) return;
    RECT wr = window_rect_on_screen(w);
    Region clip = region_from(wr);
    // The client area is cut out of the clip, so repainting the frame does not draw over what the
    // window has painted inside.
    clip.subtract(client_rect_on_screen(w));
    HDC dc = make_dc(w, true, &clip);
    if (!dc) return;
    FrameLayout f = frame_layout(w);
    int width = wr.right - wr.left, height = wr.bottom - wr.top;
    int b = f.border;
    bool active = w->nc_active;
    COLORREF frame = sys_color(COLOR_WINDOWFRAME);
    // A border of one pixel is just the outer line. A wider one is filled and gets a second line
    // at its inner edge: with b 4 the outer line is pixel 0, the fill shows at 1 and 2, and the
    // inner line is pixel 3.
    if (b > 1) {
        COLORREF fill = sys_color(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
        fill_rect(dc, RECT{0, 0, width, b}, fill);
        fill_rect(dc, RECT{0, height - b, width, height}, fill);
        fill_rect(dc, RECT{0, 0, b, height}, fill);
        fill_rect(dc, RECT{width - b, 0, width, height}, fill);
        frame_rect(dc, RECT{b - 1, b - 1, width - b + 1, height - b + 1}, frame);
    }
    // Drawn after the fills, which start at the window's edge and would cover the outer line.
    if (b > 0) frame_rect(dc, RECT{0, 0, width, height}, frame);
    if (!rect_empty(f.caption)) {
        fill_rect(dc, f.caption, sys_color(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        fill_rect(dc, RECT{f.caption.left, f.caption.bottom, f.caption.right, f.caption.bottom + 1},
                  frame);
        RECT title = f.caption;
        if (!rect_empty(f.system_box)) title.left = f.system_box.right;
        // The title ends at the leftmost button there is. Buttons the window lacks have empty
        // rectangles and must not take part in the minimum.
        for (const RECT* r : {&f.min_button, &f.max_button})
            if (!rect_empty(*r)) title.right = std::min(title.right, r->left);
        draw_text_in(dc, w->text, title, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                     sys_color(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        // The pressed look needs both window and button to match, so another window repainted
        // during the tracking keeps its buttons raised.
        bool pressed_here = g_pressed_window == w->handle;
        draw_caption_button(dc, f.min_button, HTMINBUTTON, false,
                            pressed_here && g_pressed_button == HTMINBUTTON);
        draw_caption_button(dc, f.max_button, HTMAXBUTTON, (w->style & WS_MAXIMIZE) != 0,
                            pressed_here && g_pressed_button == HTMAXBUTTON);
        draw_system_box(dc, f.system_box, system_box_selected(w->handle));
    }
    if (f.menu_rows) {
        draw_menu_bar(w, dc, f, -2);
        fill_rect(dc,
                  RECT{f.menu_bar.left, f.menu_bar.bottom, f.menu_bar.right, f.menu_bar.bottom + 1},
                  frame);
    }
    // Here -1 stands for no pressed arrow, as 0 would be SB_LINEUP.
    if (!rect_empty(f.vscroll)) draw_scroll_bar(dc, scroll_geometry(f.vscroll, true, w->vbar), -1);
    if (!rect_empty(f.hscroll)) draw_scroll_bar(dc, scroll_geometry(f.hscroll, false, w->hbar), -1);
    if (!rect_empty(f.size_box)) fill_rect(dc, f.size_box, sys_color(COLOR_BTNFACE));
    ReleaseDC(w->handle, dc);
}

void paint_desktop(const Region& area) {
    Window* d = desktop();
    HDC dc = make_dc(d, false, &area);
    if (!dc) return;
    // The whole desktop rectangle is filled; the clip given to make_dc keeps the painting to
    // `area`.
    fill_rect(dc, d->rect, sys_color(COLOR_BACKGROUND));
    ReleaseDC(d->handle, dc);
}

// A nested message loop for the time the mouse is held. It hands mouse messages, the tracking
// timer and Escape to on_mouse, and ends when that returns false, the button comes up, or the
// capture or the window is gone. It returns nothing, so callers keep their result in `context`.
void mouse_loop(HWND capture, bool (*on_mouse)(void*, const MSG&, POINT), void* context) {
    SetCapture(capture);
    // Must be matched by the decrement after the loop, so leave the loop by break and not by
    // return.
    ++g_nesting;
    for (;;) {
        // Checked on every pass, since a message dispatched below, or on_mouse itself, may destroy
        // the window or take the capture away.
        if (!win(capture) || GetCapture() != capture) break;
        MSG m;
        if (!fetch_message(&m, 0, 0, 0, true, true)) continue;
        if (m.message == WM_QUIT) {
            // The quit message was taken off the queue here, so it is posted again for the outer
            // loop to see and end as well.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // The timer lets on_mouse act while the mouse is still; it gets the current mouse position
        // instead of the message's.
        if (m.message == WM_TIMER && m.hwnd == capture && m.wParam == kTrackTimer) {
            if (!on_mouse(context, m, mouse_position())) break;
            continue;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) {
            // The button release also goes to on_mouse before the loop ends, so the last position
            // counts.
            if (!on_mouse(context, m, m.pt)) break;
            if (m.message == WM_LBUTTONUP) break;
            continue;
        }
        if (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) {
            if (m.wParam == VK_ESCAPE) {
                // on_mouse gets the key message itself, so that it can undo its work. Its return
                // value does not matter here.
                on_mouse(context, m, m.pt);
                break;
            }
            continue;  // keys do nothing while the mouse is held
        }
        if (m.message == WM_KEYUP || m.message == WM_SYSKEYUP || m.message == WM_CHAR) continue;
        // Other messages go on to their windows, so painting and other timers continue during the
        // drag.
        DispatchMessage(&m);
    }
    --g_nesting;
    // The capture is released just when it is still ours; someone else may have taken it
    // meanwhile.
    if (GetCapture() == capture) ReleaseCapture();
}

namespace {
struct ButtonTrack {
    Window* w;
    HWND handle;
    int hit;
    bool inside;
};

bool button_track_step(void* ctx, const MSG& m, POINT pt) {
    auto* t = static_cast<ButtonTrack*>(ctx);
    // The window is looked up by handle at each step, because it may have been destroyed since the
    // last one.
    Window* w = win(t->handle);
    if (!w) return false;
    if (m.message == WM_KEYDOWN) {
        // Escape counts as leaving the button, so track_caption_button reports no click.
        t->inside = false;
        return false;
    }
    bool inside = frame_hit_test(w, pt) == t->hit;
    // The frame is repainted just when the pointer crosses the button's edge, not for every mouse
    // move.
    if (inside != t->inside) {
        t->inside = inside;
        g_pressed_button = inside ? t->hit : 0;
        paint_frame(w);
    }
    return true;
}
}  // namespace

// Follows a press on a caption button until the mouse loop ends. True means that the last step
// left the pointer on the button and the window still exists; the caller then carries out the
// command.
bool track_caption_button(Window* w, int hit) {
    ButtonTrack t{w, w->handle, hit, true};
    // Set before the first paint, so the button looks pressed at once, without waiting for a mouse
    // move.
    g_pressed_window = w->handle;
    g_pressed_button = hit;
    paint_frame(w);
    mouse_loop(w->handle, button_track_step, &t);
    // Cleared before the repaint below, which would otherwise draw the button pressed again.
    g_pressed_window = 0;
    g_pressed_button = 0;
    if (win(t.handle)) paint_frame(win(t.handle));
    return t.inside && win(t.handle);
}

namespace {
// The start point and rectangle stay fixed during a drag. Each step works from them and not from
// the last position, so a window held at its minimum size follows the mouse again once the pointer
// comes back.
struct MoveTrack {
    HWND handle;
    int hit;
    POINT start;
    RECT start_rect;  // in parent coordinates
};

// The window rectangle after dragging the part `hit` of the frame by (dx, dy) from `r`, kept
// at least the minimum tracking size; `r` itself when the part does not move or size.
RECT tracked_rect(int hit, RECT r, int dx, int dy) {
    int min_w = GetSystemMetrics(SM_CXMINTRACK), min_h = GetSystemMetrics(SM_CYMINTRACK);
    bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    // Moving shifts the whole rectangle, and the minimum size plays no part.
    if (hit == HTCAPTION) return rect_offset(r, dx, dy);
    // The edge that is dragged gives way and the opposite one stays. With left 100, right 300,
    // min_w 100 and dx 150, left becomes min(250, 200) = 200, so the window stops at width 100
    // instead of being pushed to the right.
    if (left) r.left = std::min(r.left + dx, r.right - min_w);
    if (right) r.right = std::max(r.right + dx, r.left + min_w);
    if (top) r.top = std::min(r.top + dy, r.bottom - min_h);
    if (bottom) r.bottom = std::max(r.bottom + dy, r.top + min_h);
    return r;
}

void place(HWND handle, const RECT& r) {
    Window* w = win(handle);
    // An unchanged rectangle is skipped, so a mouse move that changes nothing causes no
    // SetWindowPos. The rectangle is in parent coordinates, like w->rect.
    if (w && !EqualRect(&r, &w->rect))
        SetWindowPos(handle, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

bool move_track_step(void* ctx, const MSG& m, POINT pt) {
    auto* t = static_cast<MoveTrack*>(ctx);
    Window* w = win(t->handle);
    if (!w) return false;
    if (m.message == WM_KEYDOWN) {
        // Escape puts the window back where the drag began.
        place(t->handle, t->start_rect);
        return false;
    }
    // A track is only begun on the caption or a border (default_nc_button_down).
    place(t->handle, tracked_rect(t->hit, t->start_rect, pt.x - t->start.x, pt.y - t->start.y));
    return true;
}

constexpr int kKeyboardStep = 8;  // pixels per arrow press when moving or sizing by keys

// The part of the frame that sizing by keys moves after an arrow: the first arrow chooses a
// border, an arrow across it then makes a corner of it.
int sized_part(int hit, UINT vk) {
    // The key must be one of the four arrows, as anything but left, right and up counts as down.
    bool across = vk == VK_LEFT || vk == VK_RIGHT;
    int side = vk == VK_LEFT ? HTLEFT : vk == VK_RIGHT ? HTRIGHT : vk == VK_UP ? HTTOP : HTBOTTOM;
    switch (hit) {
        case 0:
            return side;
        case HTLEFT:
        case HTRIGHT:
            // An arrow along the same axis keeps the chosen border: after Left, pressing Right
            // still moves the left border, now inwards.
            if (across) return hit;
            return hit == HTLEFT ? (side == HTTOP ? HTTOPLEFT : HTBOTTOMLEFT)
                                 : (side == HTTOP ? HTTOPRIGHT : HTBOTTOMRIGHT);
        case HTTOP:
        case HTBOTTOM:
            if (!across) return hit;
            return hit == HTTOP ? (side == HTLEFT ? HTTOPLEFT : HTTOPRIGHT)
                                : (side == HTLEFT ? HTBOTTOMLEFT : HTBOTTOMRIGHT);
        default:
            // A corner stays as it is, and so does HTCAPTION. Left and then Up gives HTTOPLEFT,
            // and later arrows move that corner.
            return hit;
    }
}
}  // namespace

LRESULT default_nc_button_down(Window* w, int hit, POINT pt) {
    // Kept because the tracking below dispatches messages that may destroy the window; after it
    // the code goes by the handle and not by w.
    HWND handle = w->handle;
    Window* top = top_level_of(w);
    HWND notify = top ? top->handle : handle;
    switch (hit) {
        case HTMENU:
            if (top) track_menu(top, true, pt, 0);
            return 0;
        case HTSYSMENU:
            track_system_menu(w, true);
            return 0;
        case HTMAXBUTTON:
            // The window is looked up again after tracking, and its state at that moment decides
            // between restoring and maximising.
            if (track_caption_button(w, hit))
                send(handle, WM_SYSCOMMAND,
                     (w = win(handle)) && (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, 0);
            return 0;
        case HTMINBUTTON:
            if (track_caption_button(w, hit)) send(handle, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            return 0;
        case HTVSCROLL:
            track_scroll_bar(w, SB_VERT, pt);
            return 0;
        case HTHSCROLL:
            track_scroll_bar(w, SB_HORZ, pt);
            return 0;
        case HTCAPTION:
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTBOTTOM:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT: {
            // A maximised or minimised window is not dragged or sized by its frame.
            if (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) return 0;
            (void)notify;
            MoveTrack t{handle, hit, pt, w->rect};
            mouse_loop(handle, move_track_step, &t);
            return 0;
        }
        default:
            return 0;
    }
}

// Moves or sizes by the arrow keys until Enter or a click keeps the result or Escape restores the
// start. It runs its own message loop, so it returns when the user is done, and the window may be
// gone by then.
void keyboard_move_size(Window* w, bool size) {
    if (!w || (w->style & WS_MAXIMIZE)) return;
    // Sizing needs a thick frame and a window that is not minimised, while a minimised window can
    // still be moved.
    if (size && (!(w->style & WS_THICKFRAME) || (w->style & WS_MINIMIZE))) return;
    HWND handle = w->handle;
    RECT start = w->rect;
    // For sizing, 0 means that no border is chosen yet. For moving, HTCAPTION makes tracked_rect
    // shift the whole window.
    int hit = size ? 0 : HTCAPTION, dx = 0, dy = 0;
    SetCapture(handle);
    ++g_nesting;
    for (bool done = false; !done && win(handle);) {
        MSG m;
        if (!fetch_message(&m, 0, 0, 0, true, true)) continue;
        switch (m.message) {
            case WM_QUIT:
                PostQuitMessage(static_cast<int>(m.wParam));
                done = true;
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                if (m.wParam == VK_RETURN) {
                    done = true;
                } else if (m.wParam == VK_ESCAPE) {
                    place(handle, start);
                    done = true;
                } else if (m.wParam == VK_LEFT || m.wParam == VK_RIGHT || m.wParam == VK_UP ||
                           m.wParam == VK_DOWN) {
                    // Noted before sized_part changes hit: the first arrow of a sizing just picks
                    // the border and moves nothing. Right, Right, Down gives the right border,
                    // then dx 8, then the bottom-right corner with dy 8.
                    bool choosing = hit == 0;
                    if (size) hit = sized_part(hit, static_cast<UINT>(m.wParam));
                    // Leaves the switch and not the loop, so the next key is awaited.
                    if (choosing) break;
                    dx += m.wParam == VK_LEFT    ? -kKeyboardStep
                          : m.wParam == VK_RIGHT ? kKeyboardStep
                                                 : 0;
                    dy += m.wParam == VK_UP     ? -kKeyboardStep
                          : m.wParam == VK_DOWN ? kKeyboardStep
                                                : 0;
                    // dx and dy are totals since the start, so the rectangle is worked out from
                    // `start` each time and not from the current one.
                    place(handle, tracked_rect(hit, start, dx, dy));
                }
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_NCLBUTTONDOWN:
                done = true;  // a click keeps the window where it is now
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR:
                break;
            default:
                // Remaining client mouse messages are dropped, so moving the mouse does not
                // disturb the window under it; paint, timer and other messages are still
                // dispatched.
                if (!(m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)) DispatchMessage(&m);
                break;
        }
    }
    // Balances the increment before the loop; the exits above all pass through here.
    --g_nesting;
    if (GetCapture() == handle) ReleaseCapture();
}

}  // namespace zivo
