// Drawing helpers of the frame, menus, scroll bars and message boxes, over GDI: solid fills,
// frames, 3-D bevels, and text in the system font or in a control's font.
#include "user_internal.h"

namespace zivo {

// An empty rectangle returns before a brush exists, so callers may pass degenerate parts. The
// right and bottom edges are exclusive, so RECT{x, y, x + 1, y + 1} is one pixel.
void fill_rect(HDC dc, const RECT& r, COLORREF colour) {
    if (rect_empty(r)) return;
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Draws a one-pixel line just inside r and leaves the interior as it was.
void frame_rect(HDC dc, const RECT& r, COLORREF colour) {
    if (rect_empty(r)) return;
    HBRUSH b = CreateSolidBrush(colour);
    FrameRect(dc, &r, b);
    DeleteObject(b);
}

void draw_bevel(HDC dc, const RECT& r, bool pressed) {
    fill_rect(dc, r, sys_color(COLOR_BTNFACE));
    COLORREF light = sys_color(COLOR_BTNHIGHLIGHT), dark = sys_color(COLOR_BTNSHADOW);
    if (pressed) std::swap(light, dark);
    // The light edges stop one pixel short, so the top-right and bottom-left corner pixels belong
    // to the dark edges.
    fill_rect(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    fill_rect(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    fill_rect(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    fill_rect(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

// Without DT_NOPREFIX an ampersand is a mnemonic mark: "&File" measures as wide as "File".
// text_width_with counts the ampersand.
int text_width(const std::string& text) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, system_font());
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteDC(dc);
    return r.right - r.left;
}

int text_height() {
    static int height = 0;
    // Zero means not measured yet; text_height_with returns at least 1, so the first result is
    // kept from then on.
    if (!height) height = text_height_with(0);
    return height;
}

void draw_text_with(HDC dc, HFONT font, const std::string& text, RECT r, UINT format,
                    COLORREF colour) {
    // A null font means the system font. The DC belongs to the caller, so font, mode and colour
    // are put back below.
    HGDIOBJ old_font = SelectObject(dc, font ? font : system_font());
    int old_mode = SetBkMode(dc, TRANSPARENT);
    COLORREF old_colour = SetTextColor(dc, colour);
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, old_colour);
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

int text_width_with(HFONT font, const std::string& text) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, font ? font : system_font());
    RECT r{0, 0, 0, 0};
    DrawText(dc, text.c_str(), static_cast<int>(text.size()), &r,
             DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The font is deselected before the DC goes, as it belongs to someone else.
    SelectObject(dc, old);
    DeleteDC(dc);
    return r.right - r.left;
}

int text_height_with(HFONT font) {
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, font ? font : system_font());
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    // tm starts zeroed, so when the metrics can't be read the height is 16 and callers still get a
    // usable line.
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

void draw_text_in(HDC dc, const std::string& text, RECT r, UINT format, COLORREF colour) {
    draw_text_with(dc, 0, text, r, format, colour);
}

}  // namespace zivo
