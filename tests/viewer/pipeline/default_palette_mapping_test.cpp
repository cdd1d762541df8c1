// map_to_default_palette: 24-bit rows shrink in place to rows of default-palette indices, 64
// pixels per library call, and the colour table takes the default palette's colours only while
// the start-up image is shown. The test program wraps jdll_GetDefPalIndex (linker --wrap) to see
// each call's work block. The library dithers: each block starts from a dither value that
// advances by one step per call and repeats every 32 calls, and errors carry from pixel to
// pixel within a block. The oracle therefore replays the blocks the viewer made, at the same
// step of the dither cycle, and takes each pixel's index from the library's answer.
#include "default_palette_mapping.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "image_writers.h"
#include "platform/kernel.h"
#include "viewer_dib.h"
#include "viewer_state.h"
#include "zivojpeg.h"

extern "C" int16_t __real_jdll_GetDefPalIndex(uint16_t* block, int16_t type);

namespace {

using Block = std::array<uint16_t, 256>;
std::vector<Block> g_calls;  // each call's work block as the viewer handed it over

}  // namespace

extern "C" int16_t __wrap_jdll_GetDefPalIndex(uint16_t* block, int16_t type) {
    Block seen;
    std::copy(block, block + 256, seen.begin());
    g_calls.push_back(seen);
    return __real_jdll_GetDefPalIndex(block, type);
}

namespace pipeline_test {
namespace {

using qzk::viewer;

constexpr size_t kDitherCycle = 32;

// The library's answers to `blocks`, asked for at the step of the dither cycle at which the
// first of them was asked (every block since then was one of them).
std::vector<Block> replayed(const std::vector<Block>& blocks) {
    Block idle{};
    for (size_t i = blocks.size() % kDitherCycle; i % kDitherCycle != 0; ++i)
        __real_jdll_GetDefPalIndex(idle.data(), RGB_888);
    std::vector<Block> answers;
    for (Block b : blocks) {
        __real_jdll_GetDefPalIndex(b.data(), RGB_888);
        answers.push_back(b);
    }
    return answers;
}

// A 24-bit viewer DIB of `width` x `height` with the given padded pixel rows.
std::vector<uint8_t> dib(int width, int height, const Bytes& pixels) {
    std::vector<uint8_t> block(40 + 1024 + pixels.size());
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = 40;
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = uint32_t(pixels.size());
    std::copy(pixels.begin(), pixels.end(), block.begin() + 1064);
    return block;
}

class DefaultPaletteMapping : public testing::Test {
  protected:
    void SetUp() override {
        viewer = qzk::viewer_state{};
        g_calls.clear();
    }
    void TearDown() override {
        if (viewer.default_logpalette) GlobalFree(viewer.default_logpalette);
        viewer.default_logpalette = 0;
    }
};

TEST_F(DefaultPaletteMapping, ThreePixelRowsOfTwelveBytesBecomeIndexRowsOfFour) {
    const int width = 3, height = 5;
    const Bytes pixels = pattern(12 * height, 21);
    std::vector<uint8_t> block = dib(width, height, pixels);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    qzk::map_to_default_palette(header);
    EXPECT_EQ(header->biBitCount, 8);
    EXPECT_EQ(header->biClrUsed, 256u);
    EXPECT_EQ(header->biClrImportant, 238u);
    EXPECT_EQ(header->biSizeImage, 4u * height);
    ASSERT_EQ(g_calls.size(), size_t(height));  // one call per row of 3 pixels
    const std::vector<Block> answers = replayed(g_calls);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgr = &pixels[size_t(y) * 12 + 3 * x];
            EXPECT_EQ(g_calls[y][x], bgr[2]) << "red, row " << y << " pixel " << x;
            EXPECT_EQ(g_calls[y][64 + x], bgr[1]) << "green, row " << y << " pixel " << x;
            EXPECT_EQ(g_calls[y][128 + x], bgr[0]) << "blue, row " << y << " pixel " << x;
            EXPECT_EQ(block[1064 + 4 * y + x], answers[y][192 + x])
                << "row " << y << " pixel " << x;
        }
}

TEST_F(DefaultPaletteMapping, HundredPixelRowTakesTwoCallsOf64And36) {
    const Bytes pixels = pattern(300, 22);
    std::vector<uint8_t> block = dib(100, 1, pixels);
    qzk::map_to_default_palette(reinterpret_cast<BITMAPINFOHEADER*>(block.data()));
    ASSERT_EQ(g_calls.size(), 2u);
    for (int j = 0; j < 64; ++j) {
        EXPECT_EQ(g_calls[0][j], pixels[3 * j + 2]) << j;
        EXPECT_EQ(g_calls[0][64 + j], pixels[3 * j + 1]) << j;
        EXPECT_EQ(g_calls[0][128 + j], pixels[3 * j]) << j;
    }
    // The second call carries pixels 64..99; the words beyond them still hold the first call's.
    for (int j = 0; j < 64; ++j) {
        const uint16_t red = j < 36 ? pixels[3 * (64 + j) + 2] : pixels[3 * j + 2];
        EXPECT_EQ(g_calls[1][j], red) << j;
    }
    const std::vector<Block> answers = replayed(g_calls);
    for (int x = 0; x < 100; ++x) EXPECT_EQ(block[1064 + x], answers[x / 64][192 + x % 64]) << x;
}

TEST_F(DefaultPaletteMapping, ColourTableTakesTheDefaultPaletteOnlyUnderTheStartupImage) {
    viewer.default_logpalette = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4 + 256 * 4);
    auto* palette = static_cast<LOGPALETTE*>(GlobalLock(viewer.default_logpalette));
    palette->palVersion = 0x300;
    palette->palNumEntries = 256;
    ASSERT_EQ(jdll_GetZivoDefPal(palette), 1);
    ASSERT_EQ(palette->palNumEntries, 238);
    std::vector<PALETTEENTRY> colours(palette->palPalEntry, palette->palPalEntry + 238);
    GlobalUnlock(viewer.default_logpalette);

    const Bytes before = pattern(1024, 23);
    for (bool shown : {true, false}) {
        viewer.startup_image_shown = shown;
        std::vector<uint8_t> block = dib(8, 2, pattern(48, 24));
        std::copy(before.begin(), before.end(), block.begin() + 40);
        qzk::map_to_default_palette(reinterpret_cast<BITMAPINFOHEADER*>(block.data()));
        Bytes expected = before;
        if (shown)
            for (size_t i = 0; i < colours.size(); ++i) {
                expected[4 * i] = colours[i].peBlue;
                expected[4 * i + 1] = colours[i].peGreen;
                expected[4 * i + 2] = colours[i].peRed;
                expected[4 * i + 3] = 0;
            }
        EXPECT_EQ(Bytes(block.begin() + 40, block.begin() + 1064), expected) << shown;
    }
}

}  // namespace
}  // namespace pipeline_test
