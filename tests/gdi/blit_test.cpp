// BitBlt, StretchBlt and PatBlt in each screen depth: clipping to a window's visible region,
// mirroring with negative extents, zooms of 25 % and 300 %, raster operations and moves of
// overlapping screen areas.
#include "gdi_test_util.h"

namespace {

using gdi_test::standard;

// Draws small pictures through a window's DC and reads the result back from the screen with
// zivo::screen_pixel. SetUp selects the depth given by the test parameter and blackens the screen,
// so a pixel that no call reached is expected to be black. Each test then makes a window with an
// explicit list of visible rectangles in screen coordinates, and usually a source bitmap coloured
// by pattern(), from which the expected colours are worked out. The stretch tests take a depth and
// a geometry together, so they prepare the screen themselves in the same order.
class Blit : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        gdi_test::use_screen(GetParam());
        gdi_test::clear_screen(RGB(0, 0, 0));
    }
};

// The colour of source pixel (x, y) of the test pictures: every neighbour differs.
COLORREF pattern(int x, int y) {
    // Uses standard colours 1 to 15. One column right moves on by 1 and one row down by 5, so (2,
    // 1) gives 1 + 7 = 8. The picture repeats after 15 columns or 3 rows, and a shift by exactly
    // that much would not show.
    return standard(1 + (x + 5 * y) % 15);
}

TEST_P(Blit, BitBltDrawsOnlyInsideTheVisibleRegion) {
    // An L-shaped visible region: the window's lower right quarter is covered.
    gdi_test::test_window w(7, {10, 10}, {{10, 10, 50, 30}, {10, 30, 30, 50}});
    gdi_test::test_bitmap pic(40, 40, pattern);
    ASSERT_TRUE(BitBlt(w.dc, 0, 0, 40, 40, pic.dc, 0, 0, SRCCOPY));
    // Compares ten pixels beyond the window on each side as well, so drawing in the covered
    // quarter or outside the window fails.
    for (int y = 0; y < 60; y += 1)
        for (int x = 0; x < 60; x += 1) {
            bool inside = (x >= 10 && x < 50 && y >= 10 && y < 30) ||
                          (x >= 10 && x < 30 && y >= 30 && y < 50);
            COLORREF want = inside ? pattern(x - 10, y - 10) : RGB(0, 0, 0);
            ASSERT_EQ(zivo::screen_pixel(x, y), want) << x << "," << y;
        }
}

TEST_P(Blit, WindowOriginShiftsTheDrawing) {
    gdi_test::test_window w(7, {20, 20}, {{20, 20, 120, 120}});
    gdi_test::test_bitmap pic(16, 16, pattern);
    SetWindowOrg(w.dc, 4, 6);  // logical (4, 6) is the window's top-left pixel
    // With the origin at (4, 6), logical (0, 0) lies 4 left of and 6 above the window, and that
    // part of the picture is clipped away.
    BitBlt(w.dc, 0, 0, 16, 16, pic.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(zivo::screen_pixel(20, 20), pattern(4, 6));
    // The last source pixel (15, 15) lands at window (11, 9), which is screen (31, 29); column 32
    // is the first one past it.
    EXPECT_EQ(zivo::screen_pixel(31, 29), pattern(15, 15));
    EXPECT_EQ(zivo::screen_pixel(32, 20), RGB(0, 0, 0));
}

// One geometry. Width and height must share the same ratio, either equal size, 300 % or 25 %,
// because the test picks its mapping from the widths alone.
struct stretch_case {
    const char* name;
    int dest_w, dest_h;  // signed extents given to StretchBlt
    int src_w, src_h;
};

class Stretch : public ::testing::TestWithParam<std::tuple<int, stretch_case>> {};

// Where a destination pixel's colour comes from, by the geometry of each case.
TEST_P(Stretch, MapsEveryDestinationPixel) {
    auto [bits, c] = GetParam();
    gdi_test::use_screen(bits);
    gdi_test::clear_screen(RGB(0, 0, 0));
    gdi_test::test_window w(3, {0, 0}, {{0, 0, 320, 240}});
    gdi_test::test_bitmap pic(c.src_w, c.src_h, pattern);
    // COLORONCOLOR drops surplus rows and columns instead of combining them, so each destination
    // pixel has the colour of exactly one source pixel.
    SetStretchBltMode(w.dc, COLORONCOLOR);
    int aw = std::abs(c.dest_w), ah = std::abs(c.dest_h);
    // A negative extent runs from the far edge back, so the picture lands in 10..10+aw either way.
    int x = c.dest_w < 0 ? 10 + aw : 10, y = c.dest_h < 0 ? 10 + ah : 10;
    ASSERT_TRUE(
        StretchBlt(w.dc, x, y, c.dest_w, c.dest_h, pic.dc, 0, 0, c.src_w, c.src_h, SRCCOPY));
    // For mirror_h the call gets x = 22 and width -12: source column 0 appears at screen column 21
    // and source column 11 at column 10.
    bool mx = c.dest_w < 0, my = c.dest_h < 0;
    for (int j = 0; j < ah; ++j)
        for (int i = 0; i < aw; ++i) {
            int di = mx ? aw - 1 - i : i, dj = my ? ah - 1 - j : j;  // unmirrored position
            int sx, sy;
            if (aw == 3 * c.src_w) {
                sx = di / 3;  // 300 %: each source pixel becomes a 3 x 3 block
                sy = dj / 3;
            } else if (4 * aw == c.src_w) {
                // The first pixel of each group of four is kept, counted in the unmirrored
                // picture: in zoom25_mirror_h the leftmost screen column has di = 9 and shows
                // source column 36.
                sx = 4 * di;  // 25 %: every fourth column and row
                sy = 4 * dj;
            } else {
                sx = di;
                sy = dj;
            }
            ASSERT_EQ(zivo::screen_pixel(10 + i, 10 + j), pattern(sx, sy))
                << "dest " << i << "," << j;
        }
    // Nothing outside the destination rectangle.
    EXPECT_EQ(zivo::screen_pixel(9, 10), RGB(0, 0, 0));
    EXPECT_EQ(zivo::screen_pixel(10 + aw, 10 + ah - 1), RGB(0, 0, 0));
    EXPECT_EQ(zivo::screen_pixel(10, 10 + ah), RGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Depths, Stretch,
    ::testing::Combine(::testing::Values(4, 8, 24),
                       ::testing::Values(stretch_case{"same", 12, 9, 12, 9},
                                         stretch_case{"mirror_h", -12, 9, 12, 9},
                                         stretch_case{"mirror_v", 12, -9, 12, 9},
                                         stretch_case{"half_turn", -12, -9, 12, 9},
                                         stretch_case{"zoom300", 36, 27, 12, 9},
                                         stretch_case{"zoom300_half_turn", -36, -27, 12, 9},
                                         stretch_case{"zoom25", 10, 6, 40, 24},
                                         stretch_case{"zoom25_mirror_h", -10, 6, 40, 24})),
    [](const auto& info) {
        // Gives names such as zoom25_8; the depth is needed because each case runs in three depths
        // and test names must be unique.
        return std::string(std::get<1>(info.param).name) + "_" +
               std::to_string(std::get<0>(info.param));
    });

TEST_P(Blit, StretchClipsToTheWindowAndReadsNothingOutsideTheSource) {
    // A 300 % picture larger than the window: only the window's pixels change, and source
    // pixels beyond the bitmap (the source rectangle overhangs it) are not drawn.
    gdi_test::test_window w(3, {50, 50}, {{50, 50, 80, 70}});
    gdi_test::test_bitmap pic(20, 20, pattern);
    StretchBlt(w.dc, -6, -3, 90, 90, pic.dc, 0, 0, 30, 30, SRCCOPY);
    // The picture starts 6 left of and 3 above the window, so the window's first pixel is 6 / 3 =
    // 2 and 3 / 3 = 1 into the source.
    EXPECT_EQ(zivo::screen_pixel(50, 50), pattern(2, 1));
    // Window pixel (29, 19) is (35, 22) in the picture, and dividing by 3 gives source (11, 7).
    EXPECT_EQ(zivo::screen_pixel(79, 69), pattern(11, 7));
    EXPECT_EQ(zivo::screen_pixel(80, 60), RGB(0, 0, 0));
    EXPECT_EQ(zivo::screen_pixel(60, 70), RGB(0, 0, 0));
    gdi_test::test_window big(4, {100, 100}, {{100, 100, 200, 200}});
    StretchBlt(big.dc, 0, 0, 90, 90, pic.dc, 0, 0, 30, 30, SRCCOPY);
    // Source column 19, the last of the bitmap, covers destination columns 57 to 59.
    EXPECT_EQ(zivo::screen_pixel(100 + 59, 100), pattern(19, 0));
    EXPECT_EQ(zivo::screen_pixel(100 + 60, 100), RGB(0, 0, 0))
        << "source column 20 is beyond the bitmap";
}

TEST_P(Blit, ExtremeExtentsDrawOnlyWhatIsVisible) {
    gdi_test::test_window w(3, {0, 0}, {{0, 0, 40, 30}});
    gdi_test::test_bitmap pic(4, 4, pattern);
    EXPECT_TRUE(StretchBlt(w.dc, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, pic.dc, 0, 0, 4, 4, SRCCOPY));
    // Each source pixel is stretched over more than 500 million columns and rows.
    EXPECT_EQ(zivo::screen_pixel(39, 29), pattern(0, 0)) << "one source pixel covers the window";
    // The right edge, x plus 100, does not fit in a 32-bit int. The call must still succeed, with
    // nothing visible to draw.
    EXPECT_TRUE(StretchBlt(w.dc, 0x7FFFFFF0, 0, 100, 10, pic.dc, 0, 0, 4, 4, SRCCOPY));
    // The destination ends at column 15, so part of it is visible, but those columns belong to
    // source columns far beyond the 4-pixel bitmap.
    EXPECT_TRUE(BitBlt(w.dc, -0x7FFFFFF0, -5, 0x7FFFFFFF, 10, pic.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(StretchBlt(w.dc, 0, 0, 10, 10, pic.dc, 0, 0, 0, 4, SRCCOPY)) << "empty source";
    // Still the colour from the first stretch: the calls after it changed nothing here.
    EXPECT_EQ(zivo::screen_pixel(0, 0), pattern(0, 0));
}

TEST_P(Blit, RasterOperations) {
    gdi_test::test_window w(3, {0, 0}, {{0, 0, 320, 240}});
    // Two white pixels, then two black ones; columns 0 and 3 are read back as the white and the
    // black case.
    gdi_test::test_bitmap pic(4, 1,
                              [](int x, int) { return x < 2 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old = SelectObject(w.dc, red);
    // dest is the colour painted before the operation; the other two are the results expected over
    // the white and the black source pixels.
    struct row {
        DWORD rop;
        COLORREF dest, white_src, black_src;
    };
    // The red brush matters for MERGECOPY and PATCOPY. MERGECOPY ANDs source and brush, so white
    // gives red and black gives black. SRCINVERT is an XOR: a white destination turns black under
    // white and stays white under black.
    const row rows[] = {
        {SRCCOPY, RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 0)},
        {NOTSRCCOPY, RGB(0, 0, 255), RGB(0, 0, 0), RGB(255, 255, 255)},
        {SRCAND, RGB(0, 0, 255), RGB(0, 0, 255), RGB(0, 0, 0)},
        {SRCPAINT, RGB(0, 0, 255), RGB(255, 255, 255), RGB(0, 0, 255)},
        {SRCINVERT, RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255)},
        {MERGECOPY, RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 0)},
        {PATCOPY, RGB(0, 0, 255), RGB(255, 0, 0), RGB(255, 0, 0)},
        {BLACKNESS, RGB(0, 0, 255), RGB(0, 0, 0), RGB(0, 0, 0)},
        {WHITENESS, RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 255, 255)},
        {DSTINVERT, RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255)},
    };
    for (const row& r : rows) {
        HBRUSH b = CreateSolidBrush(r.dest);
        RECT area{0, 0, 4, 1};
        // Repainted for each row, as the previous operation's result would otherwise be the
        // destination.
        FillRect(w.dc, &area, b);
        DeleteObject(b);
        ASSERT_TRUE(BitBlt(w.dc, 0, 0, 4, 1, pic.dc, 0, 0, r.rop));
        EXPECT_EQ(zivo::screen_pixel(0, 0), r.white_src) << std::hex << r.rop;
        EXPECT_EQ(zivo::screen_pixel(3, 0), r.black_src) << std::hex << r.rop;
    }
    // The brush has to leave the DC before it is deleted.
    SelectObject(w.dc, old);
    DeleteObject(red);
}

TEST_P(Blit, PatBltFillsWithTheBrushAndRefusesSourceOperations) {
    gdi_test::test_window w(3, {0, 0}, {{0, 0, 320, 240}});
    SelectObject(w.dc, GetStockObject(LTGRAY_BRUSH));
    EXPECT_TRUE(PatBlt(w.dc, 30, 20, -10, 5, PATCOPY));  // negative width extends to the left
    EXPECT_EQ(zivo::screen_pixel(20, 20), RGB(192, 192, 192));
    EXPECT_EQ(zivo::screen_pixel(29, 24), RGB(192, 192, 192));
    EXPECT_EQ(zivo::screen_pixel(30, 20), RGB(0, 0, 0));
    // SRCCOPY needs a source picture, and PatBlt has none to offer.
    EXPECT_FALSE(PatBlt(w.dc, 0, 0, 5, 5, SRCCOPY));
    SelectObject(w.dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(w.dc, 0, 0, 5, 5, PATCOPY));
    EXPECT_EQ(zivo::screen_pixel(0, 0), RGB(0, 0, 0)) << "a hollow brush paints nothing";
}

TEST_P(Blit, ScreenCopyMovesOverlappingAreasWithinTheClip) {
    gdi_test::test_bitmap pic(20, 10, pattern);
    gdi_test::test_window w(3, {0, 0}, {{0, 0, 320, 240}});
    BitBlt(w.dc, 0, 0, 20, 10, pic.dc, 0, 0, SRCCOPY);
    // Scroll the area right by 5 pixels; only columns 0..19 may change.
    RECT clip{0, 0, 20, 10};
    // Columns 0 to 19 would move to 5 to 24, and the clip cuts that to 5 to 19. Source and target
    // overlap: copying left to right in place would give column 10 the old column 0 instead of
    // column 5.
    zivo::screen_copy(RECT{0, 0, 20, 10}, POINT{5, 0}, &clip, 1);
    EXPECT_EQ(zivo::screen_pixel(5, 3), pattern(0, 3));
    EXPECT_EQ(zivo::screen_pixel(19, 9), pattern(14, 9));
    EXPECT_EQ(zivo::screen_pixel(2, 3), pattern(2, 3)) << "uncovered pixels keep their old value";
    EXPECT_EQ(zivo::screen_pixel(20, 3), RGB(0, 0, 0));
    // BitBlt from the screen onto itself, overlapping.
    BitBlt(w.dc, 0, 0, 15, 10, w.dc, 5, 0, SRCCOPY);
    EXPECT_EQ(zivo::screen_pixel(0, 3), pattern(0, 3));
}

INSTANTIATE_TEST_SUITE_P(Depths, Blit, ::testing::Values(4, 8, 24),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
