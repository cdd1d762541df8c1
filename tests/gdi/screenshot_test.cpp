// Headless screenshots: a test scene drawn in each mode, written as PNG and read back with
// libpng; the file's pixels are the colours the display shows. The files stay in
// build/tests/gdi-screens for looking at.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gdi_test_util.h"
#include "png_file.h"

namespace {

using gdi_test::standard;

using png_image = zivo_test::rgb_image;
using zivo_test::read_png;

// The result of mkdir is ignored because the directory usually exists from an earlier run. Only
// the last level is created, so its parent must already be there; otherwise writing the PNG fails
// and the test reports it.
std::string screens_dir() {
    std::string dir = std::string(ZIVO_BIN_DIR) + "/../tests/gdi-screens";
    mkdir(dir.c_str(), 0755);
    return dir;
}

// A window with a caption, a 24-bit gradient picture (through a realised palette on the 8-bit
// screen), the same picture at 50 % turned by half a turn, colour swatches, a framed rectangle
// and text.
void draw_scene(int bits) {
    gdi_test::clear_screen(RGB(0, 128, 128));
    // The visible area is 560 x 410 pixels with its origin at (40, 30). All drawing below uses
    // window coordinates, so a point (x, y) appears at (40 + x, 30 + y) on the screen.
    gdi_test::test_window w(1, {40, 30}, {{40, 30, 600, 440}});
    RECT client{0, 0, 560, 410};
    FillRect(w.dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    HBRUSH caption = CreateSolidBrush(RGB(0, 0, 128));
    RECT bar{0, 0, 560, 20};
    FillRect(w.dc, &bar, caption);
    DeleteObject(caption);
    SetBkMode(w.dc, TRANSPARENT);
    SetTextColor(w.dc, RGB(255, 255, 255));
    HGDIOBJ old_font = SelectObject(w.dc, GetStockObject(SYSTEM_FONT));
    char title[64];
    std::snprintf(title, sizeof title, "Zivo GDI test scene - %d-bit screen", bits);
    DrawText(w.dc, title, -1, &bar, DT_SINGLELINE | DT_CENTER | DT_VCENTER);

    // The gradient: red across, green down, blue constant.
    const int W = 256, H = 128;
    // A DIB row must fill a multiple of 4 bytes. Here it takes 256 * 3 = 768, so no padding is
    // needed; another width might need some.
    std::vector<uint8_t> px(static_cast<size_t>(W) * 3 * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // A positive height means a bottom-up DIB, so picture row 0 is stored last, in row
            // 127. Each pixel is stored as blue, green, red.
            uint8_t* p = &px[(static_cast<size_t>(H - 1 - y) * W + x) * 3];
            p[0] = 160;
            p[1] = static_cast<uint8_t>(y * 2);
            p[2] = static_cast<uint8_t>(x);
        }
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, H, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // LOGPALETTE already contains one entry, so the block has room for one more than the 224 used.
    std::vector<uint8_t> lp_block(sizeof(LOGPALETTE) + 224 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(lp_block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 224;
    // 16 reds by 14 greens at the gradient's constant blue. Entry 223 has red 15 * 17 = 255 and
    // green 13 * 19 = 247, so the entries span the whole gradient.
    for (int i = 0; i < 224; ++i)
        lp->palPalEntry[i] = {static_cast<BYTE>((i % 16) * 17), static_cast<BYTE>((i / 16) * 19),
                              160, 0};
    HPALETTE pal = CreatePalette(lp);
    // Selected and realised before the pictures are drawn, since on the 8-bit screen their colours
    // are matched through this palette.
    HPALETTE old_pal = SelectPalette(w.dc, pal, FALSE);
    RealizePalette(w.dc);
    SetDIBitsToDevice(w.dc, 20, 40, W, H, 0, 0, 0, H, px.data(), &info, DIB_RGB_COLORS);
    HBITMAP bm = CreateDIBitmap(w.dc, &info.bmiHeader, CBM_INIT, px.data(), &info, DIB_RGB_COLORS);
    HDC mem = CreateCompatibleDC(w.dc);
    HGDIOBJ old_bm = SelectObject(mem, bm);
    // Shrinking drops rows and columns instead of combining them, so it mixes no new colours.
    SetStretchBltMode(w.dc, COLORONCOLOR);
    // Negative extents mirror both axes, which makes the half turn. The target starts at (428,
    // 104) and runs left and up to about (300, 40).
    StretchBlt(w.dc, 300 + W / 2, 40 + H / 2, -W / 2, -H / 2, mem, 0, 0, W, H, SRCCOPY);
    StretchBlt(w.dc, 300, 110, 96, 48, mem, 100, 40, 32, 16, SRCCOPY);  // 300 %
    // The bitmap has to leave the memory DC before it can be deleted.
    SelectObject(mem, old_bm);
    DeleteDC(mem);
    DeleteObject(bm);

    for (int i = 0; i < 16; ++i) {
        HBRUSH b = CreateSolidBrush(standard(i));
        // Swatches are 28 pixels wide with a gap of 4. Swatch 9 starts at x = 20 + 9 * 32 = 308 in
        // the window, 348 on the screen.
        RECT r{20 + i * 32, 190, 20 + i * 32 + 28, 220};
        FillRect(w.dc, &r, b);
        DeleteObject(b);
    }
    HBRUSH light = CreateSolidBrush(RGB(164, 200, 240));
    HGDIOBJ old_brush = SelectObject(w.dc, light);
    Rectangle(w.dc, 20, 240, 220, 262);
    HBRUSH dark = CreateSolidBrush(RGB(0, 0, 128));
    // One pixel inside the rectangle on the left, top and bottom, so the frame stays visible
    // around the bar.
    RECT barfill{21, 241, 21 + 136, 261};
    FillRect(w.dc, &barfill, dark);
    DeleteObject(dark);
    SelectObject(w.dc, old_brush);
    DeleteObject(light);

    SetTextColor(w.dc, RGB(0, 0, 0));
    // This font is not deleted here: equal requests return the same handle, so other users may
    // share it.
    SelectObject(w.dc, zivo::font_for_points("Helv", 8, FW_NORMAL));
    RECT body{20, 280, 540, 400};
    DrawText(
        w.dc,
        "Expanding photo.jpg into a 24-bit DIB.\nThe text wraps at word breaks when a line would "
        "not fit the rectangle it is given, and &File underlines its F.",
        -1, &body, DT_WORDBREAK);
    SelectObject(w.dc, old_font);
    // The palette is deselected first, because it must not be deleted while the DC still uses it.
    SelectPalette(w.dc, old_pal, FALSE);
    DeleteObject(pal);
}

class Screenshot : public ::testing::TestWithParam<int> {};

TEST_P(Screenshot, SceneIsWrittenInTheColoursOnShow) {
    int bits = GetParam();
    gdi_test::use_screen(bits, 640, 480);
    draw_scene(bits);
    std::string path = screens_dir() + "/scene-" + std::to_string(bits) + ".png";
    ASSERT_TRUE(zivo::screen_write_png(path.c_str(), nullptr));
    png_image img;
    ASSERT_TRUE(read_png(path, &img));
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t* p = &img.rgb[(static_cast<size_t>(y) * 640 + x) * 3];
            // An ASSERT stops at the first wrong pixel and names it, instead of reporting up to
            // 307200 failures.
            ASSERT_EQ(RGB(p[0], p[1], p[2]), zivo::screen_pixel(x, y)) << x << "," << y;
        }
    // Fixed points of the scene: the desktop, the window background, a swatch.
    EXPECT_EQ(zivo::screen_pixel(5, 5), RGB(0, 128, 128));
    // Window point (5, 400) lies left of and below the text rectangle, so only the light grey
    // background can show.
    EXPECT_EQ(zivo::screen_pixel(45, 460 - 30), RGB(192, 192, 192));
    EXPECT_EQ(zivo::screen_pixel(40 + 20 + 9 * 32 + 5, 30 + 200), RGB(255, 0, 0));
    // One window's area.
    RECT area{40, 30, 600, 440};
    std::string part = screens_dir() + "/window-" + std::to_string(bits) + ".png";
    ASSERT_TRUE(zivo::screen_write_png(part.c_str(), &area));
    png_image win;
    ASSERT_TRUE(read_png(part, &win));
    EXPECT_EQ(win.width, 560);
    EXPECT_EQ(win.height, 410);
    // The cropped file starts at the area's top left corner, so its first pixel is screen pixel
    // (40, 30).
    EXPECT_EQ(RGB(win.rgb[0], win.rgb[1], win.rgb[2]), zivo::screen_pixel(40, 30));
    // This area lies wholly beyond the 640 x 480 screen, so there is nothing to write and the call
    // must report failure.
    RECT outside{700, 500, 800, 600};
    EXPECT_FALSE(zivo::screen_write_png((screens_dir() + "/none.png").c_str(), &outside));
    EXPECT_FALSE(zivo::screen_write_png("/nonexistent-dir/x.png", nullptr));
}

// The generated names, such as bits8, are plain letters and digits, because the test framework
// accepts no spaces or dashes there.
INSTANTIATE_TEST_SUITE_P(Modes, Screenshot, ::testing::Values(4, 8, 24),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
