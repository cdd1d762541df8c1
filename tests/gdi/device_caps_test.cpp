// Device capabilities in each screen mode, and the ZIVO_SCREEN syntax.
#include "gdi_test_util.h"

namespace {

// Selects a screen with use_screen, then compares what GetDeviceCaps answers for a window DC and a
// compatible memory DC with the values in a caps_case. The depth and BitBlt switch of the case are
// both the input to use_screen and part of the expected answer. The setting parser is tested
// separately and needs no screen: it returns whether the text is valid and fills a screen_config.
struct caps_case {
    const char* name;
    int bits;
    bool bitblt;
    int numcolors;
    int sizepalette;
    bool palette;
};

class DeviceCaps : public ::testing::TestWithParam<caps_case> {};

TEST_P(DeviceCaps, ReportsTheScreenMode) {
    const caps_case& c = GetParam();
    gdi_test::use_screen(c.bits, 640, 480, c.bitblt);
    gdi_test::test_window w(1, {0, 0}, {{0, 0, 100, 100}});
    EXPECT_EQ(GetDeviceCaps(w.dc, BITSPIXEL), c.bits);
    EXPECT_EQ(GetDeviceCaps(w.dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(w.dc, HORZRES), 640);
    EXPECT_EQ(GetDeviceCaps(w.dc, VERTRES), 480);
    EXPECT_EQ(GetDeviceCaps(w.dc, NUMCOLORS), c.numcolors);
    EXPECT_EQ(GetDeviceCaps(w.dc, SIZEPALETTE), c.sizepalette);
    int raster = GetDeviceCaps(w.dc, RASTERCAPS);
    EXPECT_EQ((raster & RC_BITBLT) != 0, c.bitblt);
    // Stretching is reported under the same switch as BitBlt, while RC_DIBTODEV below stays set
    // without it.
    EXPECT_EQ((raster & RC_STRETCHBLT) != 0, c.bitblt);
    EXPECT_EQ((raster & RC_PALETTE) != 0, c.palette);
    EXPECT_NE(raster & RC_DIBTODEV, 0);
    // A memory DC answers for the screen it is compatible with.
    HDC mem = CreateCompatibleDC(w.dc);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), c.bits);
    EXPECT_EQ(GetDeviceCaps(mem, RASTERCAPS), raster);
    DeleteDC(mem);
    EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 0) << "a deleted DC is refused";
}

// With 256 colours NUMCOLORS is 20, not the palette size; in true colour it is -1. SIZEPALETTE is
// 0 wherever RC_PALETTE is not reported.
INSTANTIATE_TEST_SUITE_P(
    Modes, DeviceCaps,
    ::testing::Values(caps_case{"colours16", 4, true, 16, 0, false},
                      caps_case{"palette256", 8, true, 20, 256, true},
                      caps_case{"truecolour", 24, true, -1, 0, false},
                      caps_case{"colours16_nobitblt", 4, false, 16, 0, false},
                      caps_case{"palette256_nobitblt", 8, false, 20, 256, true},
                      caps_case{"truecolour_nobitblt", 24, false, -1, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenSetting, ParsesSizeDepthAndNoBitBlt) {
    struct row {
        const char* text;
        bool ok;
        int w, h, bits;
        bool bitblt;
    };
    // A capital X also separates the numbers. In the refused rows the zeros are only fillers.
    const row rows[] = {
        {"1024x768x24", true, 1024, 768, 24, true},
        {"640x480x8,nobitblt", true, 640, 480, 8, false},
        {"800X600X4", true, 800, 600, 4, true},
        {"640x480x16", false, 0, 0, 0, true},
        {"640x480", false, 0, 0, 0, true},
        {"640x480x8,fast", false, 0, 0, 0, true},
        {"10x10x8", false, 0, 0, 0, true},
        {"99999999x480x8", false, 0, 0, 0, true},
        {"", false, 0, 0, 0, true},
    };
    for (const row& r : rows) {
        zivo::screen_config c;
        EXPECT_EQ(zivo::parse_screen_setting(r.text, &c), r.ok) << r.text;
        // What a refused text leaves in the config is not checked.
        if (!r.ok) continue;
        EXPECT_EQ(c.width, r.w) << r.text;
        EXPECT_EQ(c.height, r.h) << r.text;
        EXPECT_EQ(c.bits, r.bits) << r.text;
        EXPECT_EQ(c.bitblt, r.bitblt) << r.text;
    }
}

}  // namespace
