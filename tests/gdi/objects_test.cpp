// Object handles: stale and foreign handles are refused, stock objects survive DeleteObject,
// objects deleted while selected leave the DC working, bitmaps live in one DC at a time.
#include "gdi_test_util.h"

namespace {

TEST(Objects, HandlesAreCheckedByKindAndLife) {
    // The handle checks run in a fixed order: the brush is tried while alive, then again once
    // deleted, and the memory DC goes last because the SelectObject calls need a live target.
    gdi_test::use_screen(24);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HDC mem = CreateCompatibleDC(0);
    EXPECT_EQ(zivo_object_type(brush), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(zivo_object_type(mem), static_cast<DWORD>(OBJ_MEMDC));
    EXPECT_EQ(SelectObject(mem, mem), 0) << "a DC is not selectable";
    EXPECT_FALSE(DeleteObject(mem)) << "DCs are deleted with DeleteDC";
    EXPECT_FALSE(DeleteDC(brush));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_EQ(zivo_object_type(brush), 0u);
    EXPECT_EQ(SelectObject(mem, brush), 0) << "stale handle";
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(SelectObject(mem, 0x1234), 0) << "foreign handle";
    // Index 9 is a gap in the stock object numbering, between NULL_PEN (8) and OEM_FIXED_FONT
    // (10).
    EXPECT_EQ(GetStockObject(9), 0);
    // Deleting a stock object reports success but has no effect, so the next line still finds a
    // brush.
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(zivo_object_type(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_TRUE(DeleteDC(mem));
    EXPECT_FALSE(DeleteDC(mem));
}

TEST(Objects, DeletingSelectedObjectsAndSharingBitmaps) {
    gdi_test::use_screen(24);
    gdi_test::clear_screen(RGB(0, 0, 0));
    // The origin is (0, 0), so window coordinates equal the screen coordinates that screen_pixel
    // reads.
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 100, 100}});
    HDC a = CreateCompatibleDC(w.dc), b = CreateCompatibleDC(w.dc);
    HBITMAP bm = CreateCompatibleBitmap(w.dc, 8, 8);
    HGDIOBJ first = SelectObject(a, bm);
    EXPECT_EQ(zivo_object_type(first), static_cast<DWORD>(OBJ_BITMAP));
    BITMAP mono{};
    GetObject(first, sizeof mono, &mono);
    EXPECT_EQ(mono.bmBitsPixel, 1) << "a new memory DC holds a 1 x 1 monochrome bitmap";
    EXPECT_EQ(SelectObject(b, bm), 0) << "one DC at a time";
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(w.dc, red);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_TRUE(PatBlt(w.dc, 0, 0, 2, 2, PATCOPY)) << "the DC falls back to a stock brush";
    // White identifies the fallback brush: red would mean the deleted brush was still in use, and
    // black that nothing was painted over the cleared screen.
    EXPECT_EQ(zivo::screen_pixel(0, 0), RGB(255, 255, 255));
    // The bitmap is still selected in a, so a loses its 24-bit bitmap here; the 1-bit result for
    // from_mem below depends on that.
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_TRUE(BitBlt(w.dc, 0, 0, 8, 8, a, 0, 0, SRCCOPY)) << "the DC still has a bitmap";
    HBITMAP again = CreateCompatibleBitmap(w.dc, 8, 8);
    // No DC holds this bitmap, so b accepts it, which ties the earlier refusal to bm being held by
    // a.
    EXPECT_NE(SelectObject(b, again), 0);
    // A compatible bitmap of a memory DC takes its selected bitmap's format.
    HBITMAP from_mem = CreateCompatibleBitmap(a, 4, 4);
    BITMAP info{};
    GetObject(from_mem, sizeof info, &info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(from_mem);
    // The DC goes first so that the bitmap is no longer selected when it is deleted.
    DeleteDC(b);
    DeleteObject(again);
    DeleteDC(a);
}

TEST(Objects, ClipRectsNarrowTheWindowRegion) {
    gdi_test::use_screen(8);
    gdi_test::clear_screen(RGB(0, 0, 0));
    gdi_test::test_window w(1, {10, 10}, {{10, 10, 60, 60}});
    // Clip rectangles are in window coordinates: with the origin at (10, 10), 5..45 becomes 15..55
    // on the screen.
    EXPECT_EQ(IntersectClipRect(w.dc, 5, 5, 45, 45), SIMPLEREGION);
    // The hole covers screen pixels 25..34, inside the clip area, so the region stops being one
    // rectangle while its bounding box stays the same.
    EXPECT_EQ(ExcludeClipRect(w.dc, 15, 15, 25, 25), COMPLEXREGION);
    RECT box;
    EXPECT_EQ(GetClipBox(w.dc, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 45);
    RECT all{0, 0, 100, 100};
    FillRect(w.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(zivo::screen_pixel(14, 14), RGB(0, 0, 0));
    EXPECT_EQ(zivo::screen_pixel(15, 15), RGB(255, 255, 255));
    EXPECT_EQ(zivo::screen_pixel(30, 30), RGB(0, 0, 0)) << "excluded";
    // Right and bottom edges are exclusive: 45 + 10 = 55, so 54 is the last painted pixel.
    EXPECT_EQ(zivo::screen_pixel(54, 54), RGB(255, 255, 255));
    EXPECT_EQ(zivo::screen_pixel(55, 55), RGB(0, 0, 0));
    // This rectangle does not meet the remaining 5..45 area, so the clip region becomes empty.
    EXPECT_EQ(IntersectClipRect(w.dc, 200, 200, 300, 300), NULLREGION);
    // Moving the window gives the DC a new region.
    RECT moved{100, 100, 120, 120};
    zivo::set_window_dc_region(w.dc, POINT{100, 100}, &moved, 1);
    EXPECT_EQ(zivo::window_dc_owner(w.dc), 1);
}

TEST(Objects, RectangleUsesPenAndBrush) {
    gdi_test::use_screen(4);
    gdi_test::clear_screen(RGB(0, 0, 0));
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 100, 100}});
    // Every colour here is one of the 16 standard ones, so the 4-bit screen can be compared
    // exactly.
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 128));
    SelectObject(w.dc, blue);
    SelectObject(w.dc, GetStockObject(WHITE_PEN));
    // The outline runs over x 10..19 and y 10..15, leaving 11..18 by 11..14 for the brush.
    Rectangle(w.dc, 10, 10, 20, 16);
    EXPECT_EQ(zivo::screen_pixel(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(zivo::screen_pixel(19, 15), RGB(255, 255, 255));
    EXPECT_EQ(zivo::screen_pixel(11, 11), RGB(0, 0, 128));
    EXPECT_EQ(zivo::screen_pixel(18, 14), RGB(0, 0, 128));
    EXPECT_EQ(zivo::screen_pixel(20, 16), RGB(0, 0, 0));
    SelectObject(w.dc, GetStockObject(NULL_PEN));
    Rectangle(w.dc, 30, 30, 40, 40);  // without a pen: one pixel smaller on the right and bottom
    EXPECT_EQ(zivo::screen_pixel(30, 30), RGB(0, 0, 128));
    EXPECT_EQ(zivo::screen_pixel(38, 38), RGB(0, 0, 128));
    EXPECT_EQ(zivo::screen_pixel(39, 39), RGB(0, 0, 0));
    SelectObject(w.dc, GetStockObject(WHITE_PEN));
    MoveTo(w.dc, 50, 50);
    LineTo(w.dc, 55, 50);
    EXPECT_EQ(zivo::screen_pixel(54, 50), RGB(255, 255, 255));
    EXPECT_EQ(zivo::screen_pixel(55, 50), RGB(0, 0, 0)) << "the end point is left out";
    // Selecting a stock brush releases blue from the DC before it is deleted.
    SelectObject(w.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
}

}  // namespace
