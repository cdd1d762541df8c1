// Painting the loaded image: zoomed with StretchBlt (negative extents mirror it), or copied one to
// one with SetDIBitsToDevice on a display without BitBlt; the image palette selected and realised
// while drawing; a full repaint once UpdateColors has remapped the window twice.
#include "painting.h"

#include "image_loading.h"
#include "platform/gdi.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "show_message.h"
#include "viewer_dib.h"
#include "viewer_state.h"

namespace qzk {
namespace {

constexpr int kZoomDivisor = 100;
// After this many UpdateColors remappings the next WM_PAINT repaints the whole window.
constexpr int kUpdateColorsLimit = 2;

// The test-mode messages of the drawing path without BitBlt are boxes shown in the middle of a
// paint. A box over the window that goes away leaves the part it covered to be painted again,
// and the paint for it would show its own boxes, and so on without end. So the messages are
// shown by the outermost paint only (a paint that runs while one of them is up draws without
// them), and what that paint has drawn once its boxes are gone is not painted again for them.
bool g_painting_with_messages = false;
// Set when the paint now ending showed the messages.
bool g_messages_shown = false;

// Copies a part of the DIB one to one to the device, clipped to the DIB's own size, so that no
// pixel outside it is read. Without a DIB it fills the area with the raster operation.
BOOL draw_dib_to_device(HDC dc, int x, int y, int width, int height, HGLOBAL dib, int src_x,
                        int src_y, DWORD rop, bool say_so) {
    if (!dib) return PatBlt(dc, x, y, width, height, rop);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) return FALSE;
    if (say_so) show_message(viewer.main_window, "SetDIBitsToDevice QZKDIB:825");
    if (width > header->biWidth) width = header->biWidth;
    if (height > header->biHeight) height = header->biHeight;
    SetDIBitsToDevice(dc, x, y, width, height, src_x, src_y, 0, static_cast<UINT>(height),
                      dib_pixels(header), reinterpret_cast<const BITMAPINFO*>(header),
                      viewer.index_colour_table ? DIB_PAL_COLORS : DIB_RGB_COLORS);
    GlobalUnlock(dib);
    return TRUE;
}

// StretchBlt of the device bitmap to the zoomed size, mirrored by negative extents. A bitmap
// made at an earlier realisation of the palette holds the system indices the picture's colours
// had then; a blit copies indices as they are, so after another realisation (another program
// active, or its palette changed) the bitmap is made again through the palette realised in
// `dc` now, and the repaint shows the colours the window can have at this moment.
void stretch_image(HDC dc, const BITMAPINFOHEADER& header, int width, int height) {
    if (!viewer.memory_dc || !viewer.image_bitmap) return;
    if (viewer.image_bitmap_stale && remake_image_bitmap(dc)) viewer.image_bitmap_stale = false;
    HGDIOBJ previous = SelectObject(viewer.memory_dc, viewer.image_bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    const int x = viewer.horizontal_mirror ? width : 0;
    const int w = viewer.horizontal_mirror ? -width : width;
    const int y = viewer.vertical_mirror ? height : 0;
    const int h = viewer.vertical_mirror ? -height : height;
    StretchBlt(dc, x, y, w, h, viewer.memory_dc, 0, 0, header.biWidth, header.biHeight, SRCCOPY);
    SelectObject(viewer.memory_dc, previous);
}

}  // namespace

void paint_window(HWND window) {
    PAINTSTRUCT paint;
    if (viewer.update_colors_count >= kUpdateColorsLimit) {
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        viewer.update_colors_count = 0;
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    BeginPaint(window, &paint);
    const int vertical = GetScrollPos(window, SB_VERT);
    const int horizontal = GetScrollPos(window, SB_HORZ);
    paint_image(paint.hdc, horizontal, vertical);
    EndPaint(window, &paint);
    if (g_messages_shown && !g_painting_with_messages) {
        // The picture was drawn after the boxes had gone: the parts they covered are done.
        g_messages_shown = false;
        ValidateRect(window, &paint.rcPaint);
    }
}

void paint_image(HDC dc, int horizontal_position, int vertical_position) {
    SetWindowOrg(dc, horizontal_position, vertical_position);
    SetBkMode(dc, TRANSPARENT);
    if (!viewer.image_present) return;
    HPALETTE previous_palette = 0;
    if (viewer.palette_in_use) {
        SelectPalette(viewer.memory_dc, viewer.image_palette, FALSE);
        RealizePalette(viewer.memory_dc);
        previous_palette = SelectPalette(dc, viewer.image_palette, FALSE);
        RealizePalette(dc);
    }
    if (auto* locked = static_cast<BITMAPINFOHEADER*>(GlobalLock(viewer.image_dib))) {
        const BITMAPINFOHEADER header = *locked;
        GlobalUnlock(viewer.image_dib);
        const int width =
            static_cast<int>(int64_t{header.biWidth} * viewer.zoom_percent / kZoomDivisor);
        const int height =
            static_cast<int>(int64_t{header.biHeight} * viewer.zoom_percent / kZoomDivisor);
        if (viewer.can_bitblt) {
            stretch_image(dc, header, width, height);
        } else {
            const bool say_so = viewer.test_mode && !g_painting_with_messages;
            if (say_so) {
                g_painting_with_messages = true;
                show_message(viewer.main_window, "AppPaint QZKDIB:125");
            }
            draw_dib_to_device(dc, 0, 0, width, height, viewer.image_dib, 0, 0, SRCCOPY, say_so);
            if (say_so) {
                g_painting_with_messages = false;
                g_messages_shown = true;
            }
        }
    }
    if (viewer.palette_in_use) SelectPalette(dc, previous_palette, FALSE);
}

}  // namespace qzk
