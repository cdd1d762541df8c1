// DIB transfers in each screen depth: SetDIBitsToDevice with its clipping, CreateDIBitmap with
// CBM_INIT for RGB colour tables and for an identity index table with DIB_PAL_COLORS, the DIB
// pixel depths 1, 4, 8 and 24, and headers that are refused.
#include <cstring>

#include "gdi_test_util.h"

namespace {

using gdi_test::standard;

// A bottom-up DIB in one block: header, colour table, rows padded to 4 bytes. The pixel area is
// exactly as large as the rows it holds, so a read past it is a fault the sanitizers catch.
struct dib {
    std::vector<uint8_t> header_block;  // BITMAPINFOHEADER + colour table
    std::vector<uint8_t> pixels;
    int width, height, bits;
    size_t stride;
    dib(int w, int h, int b, int colours_bytes = 0)
        : header_block(sizeof(BITMAPINFOHEADER) + colours_bytes), width(w), height(h), bits(b) {
        stride = ((static_cast<size_t>(w) * b + 31) / 32) * 4;
        pixels.assign(stride * h, 0);
        auto* hd = info();
        hd->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        hd->bmiHeader.biWidth = w;
        hd->bmiHeader.biHeight = h;
        hd->bmiHeader.biPlanes = 1;
        hd->bmiHeader.biBitCount = static_cast<WORD>(b);
        hd->bmiHeader.biSizeImage = static_cast<DWORD>(pixels.size());
    }
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(header_block.data()); }
    // Top-down row y, as the picture is seen.
    uint8_t* row(int y) { return &pixels[stride * (height - 1 - y)]; }
    void set24(int x, int y, COLORREF c) {
        uint8_t* p = row(y) + 3 * x;
        p[0] = GetBValue(c);
        p[1] = GetGValue(c);
        p[2] = GetRValue(c);
    }
    RGBQUAD* quads() {
        return reinterpret_cast<RGBQUAD*>(header_block.data() + sizeof(BITMAPINFOHEADER));
    }
    WORD* indices() {
        return reinterpret_cast<WORD*>(header_block.data() + sizeof(BITMAPINFOHEADER));
    }
};

COLORREF picture(int x, int y) {
    return standard(1 + (x + 3 * y) % 15);
}

dib picture24(int w, int h) {
    dib d(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d.set24(x, y, picture(x, y));
    return d;
}

class Dib : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        gdi_test::use_screen(GetParam());
        gdi_test::clear_screen(RGB(0, 0, 0));
    }
};

struct to_device_case {
    const char* name;
    int x, y, width, height, src_x, src_y;
    unsigned first, lines;
};

TEST_P(Dib, SetDIBitsToDeviceClipsDestinationSourceAndScanLines) {
    const int W = 8, H = 6;
    const to_device_case cases[] = {
        {"whole", 0, 0, W, H, 0, 0, 0, H},
        {"negative_destination", -3, -2, W, H, 0, 0, 0, H},
        {"source_part", 4, 4, 4, 3, 2, 1, 0, H},  // lower-left origin: rows 2..4 from the top
        {"extents_beyond_the_dib", 0, 0, 20, 15, 0, 0, 0, H},
        {"band_of_scan_lines", 0, 0, W, H, 0, 0, 2, 2},  // only rows 2 and 3 from the bottom given
        {"lines_beyond_the_dib", 0, 0, W, H, 0, 0, 4, 9},
    };
    dib full = picture24(W, H);
    for (const to_device_case& c : cases) {
        gdi_test::clear_screen(RGB(0, 0, 0));
        // The window covers 40 x 30 at (100, 100) minus a covered strip (columns 104..105).
        gdi_test::test_window w(5, {100, 100}, {{100, 100, 104, 130}, {106, 100, 140, 130}});
        // The buffer holds exactly the scan lines claimed (clipped to the DIB).
        unsigned held = std::min<unsigned>(c.lines, H - std::min<unsigned>(c.first, H));
        std::vector<uint8_t> band(full.stride * held);
        if (held) std::memcpy(band.data(), &full.pixels[full.stride * c.first], band.size());
        int r = SetDIBitsToDevice(w.dc, c.x, c.y, c.width, c.height, c.src_x, c.src_y, c.first,
                                  c.lines, band.data(), full.info(), DIB_RGB_COLORS);
        EXPECT_EQ(r, static_cast<int>(held)) << c.name;
        int top_row = H - c.src_y - c.height;  // top-down row of the source rectangle's top
        for (int sy = 100; sy < 130; ++sy)
            for (int sx = 100; sx < 140; ++sx) {
                int lx = sx - 100 - c.x, ly = sy - 100 - c.y;  // offset in the destination
                int px = c.src_x + lx, py = top_row + ly;      // DIB pixel, top-down
                int from_bottom = H - 1 - py;
                bool drawn =
                    lx >= 0 && ly >= 0 && lx < c.width && ly < c.height && px >= 0 && px < W &&
                    py >= 0 && py < H && from_bottom >= static_cast<int>(c.first) &&
                    from_bottom < static_cast<int>(c.first + held) && (sx < 104 || sx >= 106);
                COLORREF want = drawn ? picture(px, py) : RGB(0, 0, 0);
                ASSERT_EQ(zivo::screen_pixel(sx, sy), want) << c.name << " at " << sx << "," << sy;
            }
        EXPECT_EQ(zivo::screen_pixel(99, 100), RGB(0, 0, 0)) << c.name;
    }
}

TEST_P(Dib, DepthsOneFourEightAndTwentyFour) {
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    const int W = 5, H = 2;
    dib d1(W, H, 1, 2 * 4), d4(W, H, 4, 16 * 4), d8(W, H, 8, 256 * 4);
    for (int i = 0; i < 16; ++i) {
        COLORREF c = standard(i);
        d4.quads()[i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
        d8.quads()[255 - i] = {GetBValue(c), GetGValue(c), GetRValue(c), 0};
    }
    d1.quads()[0] = {0, 0, 255, 0};      // red
    d1.quads()[1] = {255, 255, 255, 0};  // white
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int k = (x + 2 * y) % 16;
            if ((x + y) & 1) d1.row(y)[x >> 3] |= 0x80 >> (x & 7);
            d4.row(y)[x >> 1] |= static_cast<uint8_t>(k << ((x & 1) ? 0 : 4));
            d8.row(y)[x] = static_cast<uint8_t>(255 - k);
        }
    dib d24 = picture24(W, H);
    SetDIBitsToDevice(w.dc, 0, 0, W, H, 0, 0, 0, H, d1.pixels.data(), d1.info(), DIB_RGB_COLORS);
    SetDIBitsToDevice(w.dc, 0, 10, W, H, 0, 0, 0, H, d4.pixels.data(), d4.info(), DIB_RGB_COLORS);
    SetDIBitsToDevice(w.dc, 0, 20, W, H, 0, 0, 0, H, d8.pixels.data(), d8.info(), DIB_RGB_COLORS);
    SetDIBitsToDevice(w.dc, 0, 30, W, H, 0, 0, 0, H, d24.pixels.data(), d24.info(), DIB_RGB_COLORS);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int k = (x + 2 * y) % 16;
            EXPECT_EQ(zivo::screen_pixel(x, y),
                      ((x + y) & 1) ? RGB(255, 255, 255) : RGB(255, 0, 0));
            EXPECT_EQ(zivo::screen_pixel(x, 10 + y), standard(k));
            EXPECT_EQ(zivo::screen_pixel(x, 20 + y), standard(k));
            EXPECT_EQ(zivo::screen_pixel(x, 30 + y), picture(x, y));
        }
}

TEST_P(Dib, CreateDIBitmapWithIdentityIndexTableAndPaletteColours) {
    // The logical palette: standard colours in a shuffled order, so that index k of the DIB is
    // only right if it went through the palette.
    LOGPALETTE* lp =
        static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + 16 * sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = 16;
    for (int i = 0; i < 16; ++i) {
        COLORREF c = standard((i * 7) % 16);
        lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    HPALETTE pal = CreatePalette(lp);
    std::free(lp);
    ASSERT_NE(pal, 0);
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    HPALETTE old = SelectPalette(w.dc, pal, FALSE);
    RealizePalette(w.dc);
    const int W = 6, H = 4;
    dib d(W, H, 8, 256 * 2);
    for (int i = 0; i < 256; ++i) d.indices()[i] = static_cast<WORD>(i);  // identity index table
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) d.row(y)[x] = static_cast<uint8_t>((x + y * W) % 16);
    HBITMAP bm = CreateDIBitmap(w.dc, &d.info()->bmiHeader, CBM_INIT, d.pixels.data(), d.info(),
                                DIB_PAL_COLORS);
    ASSERT_NE(bm, 0);
    HDC mem = CreateCompatibleDC(w.dc);
    HGDIOBJ prev = SelectObject(mem, bm);
    ASSERT_TRUE(BitBlt(w.dc, 10, 10, W, H, mem, 0, 0, SRCCOPY));
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            EXPECT_EQ(zivo::screen_pixel(10 + x, 10 + y), standard((((x + y * W) % 16) * 7) % 16))
                << x << "," << y;
    BITMAP info{};
    ASSERT_EQ(GetObject(bm, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmWidth, W);
    EXPECT_EQ(info.bmHeight, H);
    EXPECT_EQ(info.bmBitsPixel, GetParam());
    SelectObject(mem, prev);
    DeleteDC(mem);
    DeleteObject(bm);
    SelectPalette(w.dc, old, FALSE);
    DeleteObject(pal);
}

TEST_P(Dib, RefusesHeadersItCannotDraw) {
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    dib good = picture24(4, 4);
    struct row {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER*);
    };
    const row rows[] = {
        {"core_header_size", [](BITMAPINFOHEADER* h) { h->biSize = 12; }},
        {"compressed", [](BITMAPINFOHEADER* h) { h->biCompression = 1; }},
        {"sixteen_bits", [](BITMAPINFOHEADER* h) { h->biBitCount = 16; }},
        {"two_planes", [](BITMAPINFOHEADER* h) { h->biPlanes = 2; }},
        {"zero_width", [](BITMAPINFOHEADER* h) { h->biWidth = 0; }},
        {"top_down", [](BITMAPINFOHEADER* h) { h->biHeight = -4; }},
        {"huge",
         [](BITMAPINFOHEADER* h) {
             h->biWidth = 60000;
             h->biHeight = 60000;
         }},
    };
    for (const row& r : rows) {
        dib d = good;
        r.spoil(&d.info()->bmiHeader);
        EXPECT_EQ(SetDIBitsToDevice(w.dc, 0, 0, 4, 4, 0, 0, 0, 4, d.pixels.data(), d.info(),
                                    DIB_RGB_COLORS),
                  0)
            << r.name;
        EXPECT_EQ(CreateDIBitmap(w.dc, &d.info()->bmiHeader, CBM_INIT, d.pixels.data(), d.info(),
                                 DIB_RGB_COLORS),
                  0)
            << r.name;
    }
    EXPECT_EQ(SetDIBitsToDevice(w.dc, 0, 0, 4, 4, 0, 0, 0, 4, good.pixels.data(), good.info(), 7),
              0)
        << "unknown colour use";
    EXPECT_EQ(zivo::screen_pixel(0, 0), RGB(0, 0, 0));
}

TEST_P(Dib, SetDIBitsAndGetDIBitsRoundTrip) {
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    dib d = picture24(7, 3);
    HBITMAP bm = CreateCompatibleBitmap(w.dc, 7, 3);
    ASSERT_EQ(SetDIBits(w.dc, bm, 0, 3, d.pixels.data(), d.info(), DIB_RGB_COLORS), 3);
    dib back(7, 3, 24);
    ASSERT_EQ(GetDIBits(w.dc, bm, 0, 3, back.pixels.data(), back.info(), DIB_RGB_COLORS), 3);
    EXPECT_EQ(back.pixels, d.pixels);
    DeleteObject(bm);
}

// CreateDIBitmap turns 24-bit rows into the true-colour screen's words 16 bytes at a time where
// the processor can, and the rest of each row one pixel at a time: every width gives the
// picture back exactly, the last pixels of each row included.
TEST(DibToBitmap, EveryRowWidthComesBackExactlyOnTheTrueColourScreen) {
    gdi_test::use_screen(24);
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    for (int width = 1; width <= 40; ++width) {
        dib d(width, 3, 24);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < width; ++x)
                d.set24(x, y, RGB((x * 37 + y * 11) & 255, (x * 91 + 7) & 255, (x * 53 + y) & 255));
        HBITMAP bm = CreateDIBitmap(w.dc, &d.info()->bmiHeader, CBM_INIT, d.pixels.data(), d.info(),
                                    DIB_RGB_COLORS);
        ASSERT_NE(bm, 0) << width;
        dib back(width, 3, 24);
        ASSERT_EQ(GetDIBits(w.dc, bm, 0, 3, back.pixels.data(), back.info(), DIB_RGB_COLORS), 3);
        EXPECT_EQ(back.pixels, d.pixels) << "width " << width;
        DeleteObject(bm);
    }
}

// A picture of more than two million pixels is converted by several threads, each on its own
// rows: the bitmap holds it exactly, every row in its place.
TEST(DibToBitmap, ALargePictureComesBackExactlyFromEveryThreadsRows) {
    gdi_test::use_screen(24);
    gdi_test::test_window w(5, {0, 0}, {{0, 0, 320, 240}});
    const int width = 2051, height = 1031;
    dib d(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = d.row(y);
        for (int x = 0; x < width * 3; ++x)
            p[x] = static_cast<uint8_t>((x * 7 + y * 13) ^ (y >> 3));
    }
    HBITMAP bm = CreateDIBitmap(w.dc, &d.info()->bmiHeader, CBM_INIT, d.pixels.data(), d.info(),
                                DIB_RGB_COLORS);
    ASSERT_NE(bm, 0);
    dib back(width, height, 24);
    ASSERT_EQ(GetDIBits(w.dc, bm, 0, height, back.pixels.data(), back.info(), DIB_RGB_COLORS),
              height);
    EXPECT_TRUE(back.pixels == d.pixels);
    DeleteObject(bm);
}

INSTANTIATE_TEST_SUITE_P(Depths, Dib, ::testing::Values(4, 8, 24),
                         [](const auto& info) { return "bits" + std::to_string(info.param); });

}  // namespace
