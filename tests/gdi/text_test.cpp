// Text: font metrics and dialog base units, TextOut in both background modes in each depth,
// DrawText layout (measuring, lines, word breaks, alignment, '&' prefixes), and ZIVO_FONT.
#include <cstdlib>
#include <cstring>

#include "gdi_test_util.h"

namespace {

// The columns and rows of a screen area where the colour differs from the background.
RECT ink_box(RECT area, COLORREF background) {
    // The box starts inside out and grows with each differing pixel. If there is none it stays
    // inverted: the area {0, 20, 200, 60} gives {200, 60, 0, 20}. Callers detect missing ink by
    // left >= right.
    RECT box{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (zivo::screen_pixel(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                // Right and bottom are exclusive, as in any RECT, so right - left is the width of
                // the ink.
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST(Text, MetricsOfTheFontsDialogsUse) {
    gdi_test::use_screen(24);
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 320, 240}});
    struct row {
        const char* name;
        int height, weight;
        int tm_height;
    };
    // A negative height asks for the character height without internal leading, a positive one for
    // the whole cell. So -11 gives a cell of 13 while 16 and 20 come back unchanged. The -11 is 8
    // points at 96 pixels per inch: 8 * 96 / 72 = 10.67, rounded.
    const row rows[] = {{"eight_point", -11, FW_NORMAL, 13},
                        {"cell_16", 16, FW_BOLD, 16},
                        {"cell_20", 20, FW_NORMAL, 20}};
    for (const row& r : rows) {
        HFONT f = CreateFont(r.height, 0, 0, 0, r.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                             VARIABLE_PITCH, "Helv");
        HGDIOBJ old = SelectObject(w.dc, f);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(w.dc, &tm));
        EXPECT_EQ(tm.tmHeight, r.tm_height) << r.name;
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << r.name;
        POINT letters;
        GetTextExtentPoint(w.dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52,
                           &letters);
        // The average over the 52 letters, rounded to the nearest pixel. Dividing by 26 gives
        // twice the average, and adding 1 before halving rounds it: an extent of 338 gives 13,
        // then 14 / 2 = 7.
        EXPECT_EQ(tm.tmAveCharWidth, (letters.x / 26 + 1) / 2) << r.name;
        EXPECT_GT(tm.tmMaxCharWidth, tm.tmAveCharWidth) << r.name;
        EXPECT_EQ(letters.y, tm.tmHeight) << r.name;
        // The font is taken out of the DC before it is deleted, and the next row starts from the
        // original font.
        SelectObject(w.dc, old);
        DeleteObject(f);
    }
    // The dialog font: 8 points at 96 pixels per inch.
    int bx, by;
    zivo::dialog_base_units(zivo::font_for_points("Helv", 8, FW_NORMAL), &bx, &by);
    EXPECT_EQ(by, 13);
    // The height is checked exactly but the width only as a range.
    EXPECT_GE(bx, 5);
    EXPECT_LE(bx, 8);
    // Asking twice returns the same handle, so a caller must not delete it as if it were its own.
    EXPECT_EQ(zivo::font_for_points("Helv", 8, FW_NORMAL),
              zivo::font_for_points("Helv", 8, FW_NORMAL));
    TEXTMETRIC sys;
    SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    GetTextMetrics(w.dc, &sys);
    EXPECT_EQ(sys.tmHeight, 16);
    // The width is in the low word and the height in the high word. An empty string has no width
    // but still reports the full line height.
    EXPECT_EQ(GetTextExtent(w.dc, "", 0), static_cast<DWORD>(MAKELONG(0, 16)));
}

class TextDepth : public ::testing::TestWithParam<int> {};

TEST_P(TextDepth, TextOutDrawsInsideItsCellInBothBackgroundModes) {
    gdi_test::use_screen(GetParam());
    gdi_test::clear_screen(RGB(255, 255, 255));
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 320, 240}});
    const char* text = "Zivo Mg";
    POINT size;
    GetTextExtentPoint(w.dc, text, 7, &size);
    SetTextColor(w.dc, RGB(0, 0, 128));
    SetBkMode(w.dc, TRANSPARENT);
    ASSERT_TRUE(TextOut(w.dc, 20, 30, text, 7));
    RECT ink = ink_box({0, 0, 200, 100}, RGB(255, 255, 255));
    EXPECT_GE(ink.left, 20);
    // One pixel of slack on the right allows a glyph to reach slightly past its advance width.
    EXPECT_LE(ink.right, 20 + size.x + 1);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.bottom, 30 + size.y);
    // Guards against a run that stops after the first few glyphs, which the bounds above would
    // accept.
    EXPECT_GT(ink.right - ink.left, size.x / 2) << "the whole text was drawn";
    // The bottom row of the cell below the Z, which has no descender, must still show the white of
    // the window.
    EXPECT_EQ(zivo::screen_pixel(ink.left + 1, 30 + size.y - 1), RGB(255, 255, 255))
        << "transparent";
    // Opaque: the cell is filled with the background colour exactly.
    SetBkMode(w.dc, OPAQUE);
    SetBkColor(w.dc, RGB(255, 255, 0));
    TextOut(w.dc, 20, 130, text, 7);
    // Yellow differs from the white around it, so the box of changed pixels is the filled cell
    // itself and can be compared without slack. The strip starts at y = 100 to keep the first text
    // out.
    RECT cell = ink_box({0, 100, 200, 200}, RGB(255, 255, 255));
    EXPECT_EQ(cell.left, 20);
    EXPECT_EQ(cell.top, 130);
    EXPECT_EQ(cell.right, 20 + size.x);
    EXPECT_EQ(cell.bottom, 130 + size.y);
    // Glyph pixels are exactly the text colour on the palette depths.
    if (GetParam() != 24) {
        int text_pixels = 0;
        for (int y = 130; y < 130 + size.y; ++y)
            for (int x = 20; x < 20 + size.x; ++x) {
                COLORREF c = zivo::screen_pixel(x, y);
                // No blended edge shades are allowed at these depths: each pixel in the cell is
                // either text or background.
                ASSERT_TRUE(c == RGB(0, 0, 128) || c == RGB(255, 255, 0));
                text_pixels += c == RGB(0, 0, 128);
            }
        // A cell with no glyphs at all would pass the loop above, so some text pixels are required
        // as well.
        EXPECT_GT(text_pixels, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TextDepth, ::testing::Values(4, 8, 24),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

TEST(Text, DrawTextLayout) {
    gdi_test::use_screen(24);
    gdi_test::clear_screen(RGB(255, 255, 255));
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 320, 240}});
    SelectObject(w.dc, zivo::font_for_points("Helv", 8, FW_NORMAL));
    TEXTMETRIC tm;
    GetTextMetrics(w.dc, &tm);
    POINT one;
    GetTextExtentPoint(w.dc, "Expand File", 11, &one);

    // The bottom starts equal to the top, so the height found afterwards comes entirely from
    // DT_CALCRECT, which measures without drawing.
    RECT r{10, 10, 300, 10};
    EXPECT_EQ(DrawText(w.dc, "Expand File", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, one.x);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);

    RECT two{10, 10, 300, 10};
    // "\r\n" counts as one break, like "\n" alone, which makes three lines and not four.
    EXPECT_EQ(DrawText(w.dc, "Expand\r\nFile\nnow", -1, &two, DT_CALCRECT), 3 * tm.tmHeight);

    // Two thirds of the width of "Expand File" holds either word but not both, so each of the four
    // words takes its own line.
    RECT narrow{0, 0, one.x * 2 / 3, 0};
    int h = DrawText(w.dc, "Expand File Expand File", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(h, 4 * tm.tmHeight) << "each word on a line of its own";

    // '&' prefixes: not drawn, the marked letter underlined, "&&" one ampersand.
    POINT file, amp;
    GetTextExtentPoint(w.dc, "File", 4, &file);
    // GetTextExtentPoint knows no prefixes and measures the '&' as a character. This is the width
    // DrawText must reach for "A&&B".
    GetTextExtentPoint(w.dc, "A&B", 3, &amp);
    RECT pr{0, 0, 300, 0};
    DrawText(w.dc, "&File", -1, &pr, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(pr.right, file.x);
    RECT ar{0, 0, 300, 0};
    DrawText(w.dc, "A&&B", -1, &ar, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(ar.right, amp.x);
    RECT nr{0, 0, 300, 0};
    // DT_NOPREFIX turns the '&' back into an ordinary character, so the text is wider than "File".
    DrawText(w.dc, "&File", -1, &nr, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(nr.right, file.x);

    SetTextColor(w.dc, RGB(0, 0, 0));
    SetBkMode(w.dc, TRANSPARENT);
    RECT draw{0, 20, 200, 60};
    DrawText(w.dc, "&File", -1, &draw, DT_SINGLELINE | DT_LEFT | DT_TOP);
    // The strip covers only rows below the baseline. "File" has no descenders, so ink found there
    // can only be the underline.
    RECT ink_under = ink_box({0, 20 + tm.tmAscent + 1, 200, 20 + tm.tmHeight}, RGB(255, 255, 255));
    EXPECT_FALSE(ink_under.left >= ink_under.right) << "the underline below the baseline";
    int f_width = 0;
    {
        POINT fp;
        GetTextExtentPoint(w.dc, "F", 1, &fp);
        f_width = fp.x;
    }
    EXPECT_LE(ink_under.right, f_width + 1) << "only under the F";

    // A wrapped line keeps its '&' mark: "File" moves to the second line with its F underlined.
    RECT wrapped{0, 60, one.x * 2 / 3, 100};
    DrawText(w.dc, "Expand &File", -1, &wrapped, DT_WORDBREAK);
    // The same strip one line height lower, for the second line of the wrapped text.
    RECT second_under = ink_box({0, 60 + tm.tmHeight + tm.tmAscent + 1, 200, 60 + 2 * tm.tmHeight},
                                RGB(255, 255, 255));
    EXPECT_LT(second_under.left, second_under.right) << "underline on the second line";
    EXPECT_LE(second_under.right, f_width + 1);
    RECT first_under =
        ink_box({0, 60 + tm.tmAscent + 1, 200, 60 + tm.tmHeight}, RGB(255, 255, 255));
    // Descenders of the first line ("p") may reach below the baseline, but no underline spans it.
    EXPECT_LT(first_under.right - first_under.left, one.x / 2);

    // Centred in both directions, and clipped to its rectangle.
    RECT centre{100, 100, 300, 140};
    DrawText(w.dc, "Expand File", -1, &centre, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    RECT ink = ink_box({100, 100, 300, 140}, RGB(255, 255, 255));
    int mid_x = (ink.left + ink.right) / 2;
    // The rectangle's middle is x = (100 + 300) / 2 = 200. The slack is for the blank space at the
    // sides of the glyphs and for rounding.
    EXPECT_NEAR(mid_x, 200, 3);
    EXPECT_GE(ink.top, 100 + (40 - tm.tmHeight) / 2);
    EXPECT_LE(ink.bottom, 100 + (40 - tm.tmHeight) / 2 + tm.tmHeight);
    RECT tiny{0, 200, 12, 210};
    DrawText(w.dc, "Expand File", -1, &tiny, DT_SINGLELINE);
    // The searched area is larger than the 12 x 10 rectangle on the right, top and bottom, so text
    // that escaped the clipping would be found.
    RECT clipped = ink_box({0, 195, 100, 230}, RGB(255, 255, 255));
    EXPECT_LE(clipped.right, 12);
    EXPECT_GE(clipped.top, 200);
    EXPECT_LE(clipped.bottom, 210);
}

TEST(Text, ZivoFontReplacesTheFace) {
    gdi_test::use_screen(24);
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 320, 240}});
    const char* text = "Expand File Now";
    // Measures the text under one setting of ZIVO_FONT; nullptr means unset. The variable changes
    // before the font is created, and each call makes a new font, so the width belongs to that
    // setting.
    auto width_with = [&](const char* font) {
        if (font)
            setenv("ZIVO_FONT", font, 1);
        else
            unsetenv("ZIVO_FONT");
        HFONT f = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH, "Helv");
        HGDIOBJ old = SelectObject(w.dc, f);
        POINT p;
        GetTextExtentPoint(w.dc, text, 15, &p);
        SelectObject(w.dc, old);
        DeleteObject(f);
        return p.x;
    };
    int sans = width_with(nullptr);
    // This needs the condensed face installed at this path. If it were absent, the fallback would
    // give the same width as sans and the comparison below would fail.
    int condensed = width_with("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf");
    int missing = width_with("/nonexistent/font.ttf");
    // The environment belongs to the whole process, so a value left here would change the fonts of
    // later tests.
    unsetenv("ZIVO_FONT");
    EXPECT_LT(condensed, sans);
    EXPECT_EQ(missing, sans) << "an unusable ZIVO_FONT falls back to DejaVu Sans";
}

}  // namespace
