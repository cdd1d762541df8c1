// Palettes on the 8-bit screen: the static colours, foreground realisation and its result, two
// windows with competing palettes (the foreground one wins, the background one's UpdateColors
// remaps its pixels), the window manager's hooks, memory DCs, 24-bit DIBs through a realised
// palette, and palettes on the other depths.
#include <cstdlib>
#include <functional>

#include "gdi_test_util.h"

namespace {

HPALETTE make_palette(int n, const std::function<COLORREF(int)>& colour) {
    LOGPALETTE* lp =
        static_cast<LOGPALETTE*>(std::calloc(1, sizeof(LOGPALETTE) + n * sizeof(PALETTEENTRY)));
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(n);
    for (int i = 0; i < n; ++i) {
        COLORREF c = colour(i);
        lp->palPalEntry[i] = {GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    HPALETTE p = CreatePalette(lp);
    std::free(lp);
    return p;
}

COLORREF system_colour(HDC dc, int index) {
    PALETTEENTRY e{};
    GetSystemPaletteEntries(dc, static_cast<UINT>(index), 1, &e);
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

class Palette8 : public ::testing::Test {
  protected:
    void SetUp() override {
        gdi_test::use_screen(8);
        gdi_test::clear_screen(RGB(0, 0, 0));
    }
    void TearDown() override { zivo::set_gdi_hooks(zivo::gdi_hooks{}); }
};

TEST_F(Palette8, SystemPaletteHasTwentyStaticColours) {
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 10, 10}});
    EXPECT_EQ(GetSystemPaletteEntries(w.dc, 0, 0, nullptr), 256u);
    EXPECT_EQ(system_colour(w.dc, 0), RGB(0, 0, 0));
    EXPECT_EQ(system_colour(w.dc, 7), RGB(192, 192, 192));
    EXPECT_EQ(system_colour(w.dc, 9), RGB(166, 202, 240));
    EXPECT_EQ(system_colour(w.dc, 248), RGB(128, 128, 128));
    EXPECT_EQ(system_colour(w.dc, 255), RGB(255, 255, 255));
    // A solid colour that is not static is drawn in the nearest static colour.
    EXPECT_EQ(GetNearestColor(w.dc, RGB(164, 200, 240)), RGB(166, 202, 240));
    // A palette of 236 new colours fills exactly the non-static entries.
    HPALETTE p = make_palette(236, [](int i) { return RGB(i + 1, 3, 7); });
    SelectPalette(w.dc, p, FALSE);
    EXPECT_EQ(RealizePalette(w.dc), 236u);
    EXPECT_EQ(system_colour(w.dc, 10), RGB(1, 3, 7));
    EXPECT_EQ(system_colour(w.dc, 245), RGB(236, 3, 7));
    EXPECT_EQ(system_colour(w.dc, 9), RGB(166, 202, 240));
    EXPECT_EQ(system_colour(w.dc, 246), RGB(255, 251, 240));
    EXPECT_EQ(RealizePalette(w.dc), 0u) << "nothing changed the second time";
    SelectPalette(w.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(p);
}

TEST_F(Palette8, PaletteColoursThatAreStaticUseTheStaticEntries) {
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 10, 10}});
    HPALETTE p = make_palette(3, [](int i) {
        return i == 0 ? RGB(255, 0, 0) : i == 1 ? RGB(10, 20, 30) : RGB(10, 20, 30);
    });
    SelectPalette(w.dc, p, FALSE);
    // Two entries are mapped anew, and they share the one system entry their colour got.
    EXPECT_EQ(RealizePalette(w.dc), 2u);
    EXPECT_EQ(system_colour(w.dc, 11), RGB(0, 0, 51)) << "the next entry keeps its colour";
    SetPixel(w.dc, 0, 0, PALETTEINDEX(0));
    SetPixel(w.dc, 1, 0, PALETTEINDEX(1));
    SetPixel(w.dc, 2, 0, PALETTEINDEX(2));
    EXPECT_EQ(zivo::screen_raw_pixel(0, 0), 249);
    EXPECT_EQ(zivo::screen_raw_pixel(1, 0), 10);
    EXPECT_EQ(zivo::screen_raw_pixel(2, 0), 10);
    EXPECT_EQ(zivo::screen_pixel(1, 0), RGB(10, 20, 30));
    EXPECT_EQ(GetNearestColor(w.dc, PALETTERGB(12, 22, 29)), RGB(10, 20, 30));
    SelectPalette(w.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(p);
}

TEST_F(Palette8, TwentyFourBitDibThroughARealisedPalette) {
    // A 4 x 4 x 4 cube of colours none of which is static or in the start-up palette.
    auto cube = [](int i) {
        return RGB(30 + 60 * (i % 4) + 1, 30 + 60 * (i / 4 % 4) + 1, 30 + 60 * (i / 16) + 1);
    };
    HPALETTE p = make_palette(64, cube);
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 320, 240}});
    // The DIB holds the cube's colours and, in its second row, colours a little off them.
    const int W = 64;
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader = {sizeof(BITMAPINFOHEADER), W, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> px(W * 3 * 2);
    for (int x = 0; x < W; ++x) {
        COLORREF c = cube(x);
        uint8_t* top = &px[W * 3 + 3 * x];  // bottom-up: the second stored row is the top
        top[0] = GetBValue(c), top[1] = GetGValue(c), top[2] = GetRValue(c);
        uint8_t* low = &px[3 * x];
        low[0] = static_cast<uint8_t>(GetBValue(c) + 4),
        low[1] = static_cast<uint8_t>(GetGValue(c) - 5),
        low[2] = static_cast<uint8_t>(GetRValue(c) + 3);
    }
    // Without the palette, the colours are matched to what the system palette holds.
    SetDIBitsToDevice(w.dc, 0, 10, W, 2, 0, 0, 0, 2, px.data(), info, DIB_RGB_COLORS);
    int exact_without = 0;
    for (int x = 0; x < W; ++x) exact_without += zivo::screen_pixel(x, 10) == cube(x);
    EXPECT_EQ(exact_without, 0);
    SelectPalette(w.dc, p, FALSE);
    EXPECT_EQ(RealizePalette(w.dc), 64u);
    SetDIBitsToDevice(w.dc, 0, 0, W, 2, 0, 0, 0, 2, px.data(), info, DIB_RGB_COLORS);
    for (int x = 0; x < W; ++x) {
        EXPECT_EQ(zivo::screen_pixel(x, 0), cube(x)) << x;
        EXPECT_EQ(zivo::screen_pixel(x, 1), cube(x))
            << "near colours map to the nearest palette entry, " << x;
    }
    SelectPalette(w.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteObject(p);
}

// Two windows as the window manager would run them: the hooks answer which one is active and
// pass palette changes on, and each window's WM_PALETTECHANGED handler realises its palette and
// calls UpdateColors when that changed anything.
struct two_windows {
    static inline two_windows* self = nullptr;
    HWND active = 1;
    HPALETTE pal[3] = {};
    RECT area[3] = {{}, {0, 0, 100, 50}, {100, 0, 200, 50}};
    bool update_colours = true;
    bool shown[3] = {false, false, false};  // only existing windows hear of palette changes
    std::vector<std::pair<char, HWND>> calls;

    HDC dc_of(HWND w) {
        return zivo::create_window_dc(w, POINT{area[w].left, area[w].top}, &area[w], 1);
    }

    void palette_changed(HWND changer) {
        for (HWND w = 1; w <= 2; ++w) {
            if (w == changer || !shown[w]) continue;
            HDC dc = dc_of(w);
            HPALETTE old = SelectPalette(dc, pal[w], FALSE);
            if (RealizePalette(dc) && update_colours) UpdateColors(dc);
            SelectPalette(dc, old, FALSE);
            zivo::release_window_dc(dc);
        }
    }

    // The window realises its palette and paints one column per palette entry.
    void activate_and_paint(HWND w, int entries) {
        active = w;
        shown[w] = true;
        HDC dc = dc_of(w);
        HPALETTE old = SelectPalette(dc, pal[w], FALSE);
        RealizePalette(dc);
        for (int k = 0; k < entries; ++k) {
            HBRUSH b = CreateSolidBrush(PALETTEINDEX(k));
            RECT r{k, 0, k + 1, 50};
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        SelectPalette(dc, old, FALSE);
        zivo::release_window_dc(dc);
    }

    two_windows() {
        self = this;
        zivo::gdi_hooks h;
        h.is_foreground = [](HWND w) { return w == self->active; };
        h.palette_changing = [](HWND w) { self->calls.push_back({'-', w}); };
        h.palette_changed = [](HWND w) {
            self->calls.push_back({'+', w});
            self->palette_changed(w);
        };
        zivo::set_gdi_hooks(h);
    }
};

COLORREF colour_a(int i) {
    return RGB(2 * i + 11, 50, 200 - i);
}
COLORREF colour_b(int i) {
    return RGB(60, 2 * i + 21, 30 + i);
}

TEST_F(Palette8, ForegroundPaletteWinsAndBackgroundWindowUpdatesItsColours) {
    for (bool update : {true, false}) {
        SCOPED_TRACE(update ? "with UpdateColors" : "without UpdateColors");
        gdi_test::use_screen(8);
        two_windows t;
        t.update_colours = update;
        t.pal[1] = make_palette(100, colour_a);
        t.pal[2] = make_palette(100, colour_b);
        t.activate_and_paint(1, 100);
        for (int k = 0; k < 100; ++k) ASSERT_EQ(zivo::screen_pixel(k, 10), colour_a(k));
        t.calls.clear();
        t.activate_and_paint(2, 100);
        // Window 2 took the entries window 1 had; window 1 moved to free entries.
        ASSERT_GE(t.calls.size(), 2u);
        EXPECT_EQ(t.calls[0], std::make_pair('-', HWND(2)));
        EXPECT_EQ(t.calls[1], std::make_pair('+', HWND(2)));
        for (int k = 0; k < 100; ++k) ASSERT_EQ(zivo::screen_pixel(100 + k, 10), colour_b(k));
        int right = 0;
        for (int k = 0; k < 100; ++k) right += zivo::screen_pixel(k, 10) == colour_a(k);
        if (update)
            EXPECT_EQ(right, 100) << "UpdateColors remapped the background window's pixels";
        else
            EXPECT_EQ(right, 0) << "its pixels show the foreground window's colours";
        zivo::set_gdi_hooks(zivo::gdi_hooks{});
        DeleteObject(t.pal[1]);
        DeleteObject(t.pal[2]);
    }
}

TEST_F(Palette8, WithoutFreeEntriesTheBackgroundWindowGetsNearestColours) {
    two_windows t;
    t.pal[1] = make_palette(236, [](int i) { return RGB(255 - i, 10, 10); });
    t.pal[2] = make_palette(236, [](int i) { return RGB(10, 10, 20 + i); });
    t.activate_and_paint(1, 100);
    t.activate_and_paint(2, 100);
    HDC dc = t.dc_of(1);
    std::vector<uint32_t> sys;
    for (int i = 0; i < 256; ++i) {
        COLORREF c = system_colour(dc, i);
        sys.push_back(c);
    }
    zivo::release_window_dc(dc);
    for (int k = 0; k < 100; ++k) {
        COLORREF want = RGB(255 - k, 10, 10);
        // The colour of the system palette nearest to what the pixel showed.
        long best = -1, best_d = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            int dr = GetRValue(sys[i]) - GetRValue(want), dg = GetGValue(sys[i]) - GetGValue(want),
                db = GetBValue(sys[i]) - GetBValue(want);
            if (dr * dr + dg * dg + db * db < best_d)
                best_d = dr * dr + dg * dg + db * db, best = i;
        }
        ASSERT_EQ(zivo::screen_pixel(k, 10), sys[best]) << k;
    }
    for (int k = 0; k < 100; ++k) ASSERT_EQ(zivo::screen_pixel(100 + k, 10), RGB(10, 10, 20 + k));
    zivo::set_gdi_hooks(zivo::gdi_hooks{});
    DeleteObject(t.pal[1]);
    DeleteObject(t.pal[2]);
}

TEST_F(Palette8, HooksSeeTheOldPaletteBeforeAndTheNewOneAfter) {
    static COLORREF seen_before, seen_after;
    zivo::gdi_hooks h;
    h.palette_changing = [](HWND) {
        HDC d = gdi_test::desktop_dc();
        seen_before = system_colour(d, 10);
        zivo::release_window_dc(d);
    };
    h.palette_changed = [](HWND) {
        HDC d = gdi_test::desktop_dc();
        seen_after = system_colour(d, 10);
        zivo::release_window_dc(d);
    };
    zivo::set_gdi_hooks(h);
    HDC d = gdi_test::desktop_dc();
    COLORREF original = system_colour(d, 10);
    zivo::release_window_dc(d);
    PALETTEENTRY other[2] = {{7, 8, 9, 0}, {1, 2, 3, 0}};
    EXPECT_EQ(zivo::realize_foreign_palette(99, other, 2), 2u);
    EXPECT_EQ(seen_before, original);
    EXPECT_EQ(seen_after, RGB(7, 8, 9));
}

TEST_F(Palette8, MemoryDcRealisationLeavesTheSystemPaletteAlone) {
    static int calls = 0;
    calls = 0;
    zivo::gdi_hooks h;
    h.palette_changed = [](HWND) { ++calls; };
    zivo::set_gdi_hooks(h);
    HPALETTE p = make_palette(10, [](int i) { return RGB(i, 200, 100); });
    HDC mem = CreateCompatibleDC(0);
    SelectPalette(mem, p, FALSE);
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 10, 10}});
    COLORREF before = system_colour(w.dc, 10);
    RealizePalette(mem);
    EXPECT_EQ(system_colour(w.dc, 10), before);
    EXPECT_EQ(calls, 0);
    // Deleting the palette while the memory DC still holds it: the DC falls back to the default
    // palette and the handle is dead.
    EXPECT_TRUE(DeleteObject(p));
    EXPECT_EQ(GetObject(p, 0, nullptr), 0);
    EXPECT_EQ(zivo::describe_dc(mem).palette, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(mem), 0u);
    DeleteDC(mem);
}

TEST(PaletteOtherDepths, PalettesOnlySupplyColours) {
    for (int bits : {4, 24}) {
        gdi_test::use_screen(bits);
        gdi_test::test_window w(1, {0, 0}, {{0, 0, 10, 10}});
        HPALETTE p = make_palette(2, [](int i) { return i ? RGB(250, 10, 10) : RGB(10, 20, 200); });
        SelectPalette(w.dc, p, FALSE);
        EXPECT_EQ(RealizePalette(w.dc), 0u) << bits;
        EXPECT_EQ(GetSystemPaletteEntries(w.dc, 0, 0, nullptr), 0u) << bits;
        SetPixel(w.dc, 0, 0, PALETTEINDEX(1));
        EXPECT_EQ(zivo::screen_pixel(0, 0), bits == 24 ? RGB(250, 10, 10) : RGB(255, 0, 0)) << bits;
        SelectPalette(w.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        DeleteObject(p);
    }
}

}  // namespace
