// The colour mapper: blocks of 64 pixels in the four accepted layouts mapped to default-palette
// indices, the dither cycle over 32 blocks, the chroma carry and its cut-off, refused types.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "palette/dither_state.h"
#include "zivojpeg.h"

namespace {

using block = std::array<uint16_t, 256>;

struct rgb {
    int r, g, b;
};

// A block of 64 pixels in the given layout; pixel i is colour(i).
template <typename F>
block make_block(int16_t type, F colour) {
    block w{};
    for (int i = 0; i < 64; ++i) {
        rgb c = colour(i);
        switch (type) {
            case RGB_565:
                w[i] = uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
                break;
            case RGB_555:
                w[i] = uint16_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
                break;
            default:
                w[i] = uint16_t(c.r);
                w[64 + i] = uint16_t(c.g);
                w[128 + i] = uint16_t(c.b);
        }
    }
    return w;
}

block uniform_block(int16_t type, rgb c) {
    return make_block(type, [c](int) { return c; });
}

std::set<int> indices_over_cycle(int16_t type, rgb c, int blocks = 32) {
    std::set<int> seen;
    for (int k = 0; k < blocks; ++k) {
        block w = uniform_block(type, c);
        EXPECT_EQ(jdll_GetDefPalIndex(w.data(), type), 1);
        for (int i = 192; i < 256; ++i) seen.insert(w[i]);
    }
    return seen;
}

TEST(ColourMapper, BlackAndWhiteInEveryBlockOfEveryLayout) {
    const int16_t types[] = {RGB_565, RGB_555, RGB_888, BGR_888};
    for (int16_t type : types) {
        SCOPED_TRACE(type);
        EXPECT_EQ(indices_over_cycle(type, {0, 0, 0}), std::set<int>{0});
        EXPECT_EQ(indices_over_cycle(type, {255, 255, 255}), std::set<int>{237});
    }
}

// Over one cycle of 32 dither values a uniform colour stays on its nearest entries.
TEST(ColourMapper, DitherCyclesOverNearestEntries) {
    struct {
        const char* name;
        rgb colour;
        std::set<int> entries;
    } cases[] = {{"mid grey", {128, 128, 128}, {102, 107, 130, 135}},
                 {"pure red", {255, 0, 0}, {33, 53}},
                 {"pure blue", {0, 0, 255}, {1, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> seen = indices_over_cycle(RGB_888, c.colour);
        for (int i : seen) EXPECT_TRUE(c.entries.count(i)) << "index " << i;
        EXPECT_GT(seen.size(), 1u) << "the dither moves between entries";
    }
}

TEST(ColourMapper, DitherSequenceRepeatsEvery32Blocks) {
    std::vector<block> results;
    for (int k = 0; k < 64; ++k) {
        block w = uniform_block(RGB_888, {128, 128, 128});
        ASSERT_EQ(jdll_GetDefPalIndex(w.data(), RGB_888), 1);
        results.push_back(w);
    }
    std::set<block> distinct(results.begin(), results.begin() + 32);
    EXPECT_GT(distinct.size(), 1u);
    for (int k = 0; k < 32; ++k) EXPECT_EQ(results[k], results[k + 32]) << "block " << k;
}

TEST(ColourMapper, InputPlanesAreKeptAndBothByteOrdersMapAlike) {
    auto colour = [](int i) { return rgb{(i * 37) & 0xFF, (i * 91) & 0xFF, (i * 53) & 0xFF}; };
    zj::dither_state = zj::initial_dither_state;
    block a = make_block(RGB_888, colour);
    block original = a;
    ASSERT_EQ(jdll_GetDefPalIndex(a.data(), RGB_888), 1);
    zj::dither_state = zj::initial_dither_state;
    block b = make_block(BGR_888, colour);
    ASSERT_EQ(jdll_GetDefPalIndex(b.data(), BGR_888), 1);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 192, original.begin()));
    for (int i = 192; i < 256; ++i) EXPECT_LT(a[i], 238);
}

TEST(ColourMapper, UnlistedTypesAndNullBlockAreRefused) {
    const int16_t refused[] = {JPG_24, 0, 1, 2, 6, 11, 17, 19, -1};
    for (int16_t type : refused) {
        SCOPED_TRACE(type);
        block w;
        for (int i = 0; i < 256; ++i) w[i] = uint16_t(0xA5A5 + i);
        block before = w;
        uint32_t state = zj::dither_state;
        EXPECT_EQ(jdll_GetDefPalIndex(w.data(), type), 0);
        EXPECT_EQ(w, before);
        EXPECT_EQ(zj::dither_state, state) << "a refused block draws no dither value";
    }
    EXPECT_EQ(jdll_GetDefPalIndex(nullptr, RGB_888), 0);
}

// Y' of a 24-bit pixel, by the conversion the mapper uses (twice the usual weights, rounded).
int luma(rgb c) {
    auto t = [](int v, int k) { return (v * k + 6400) / 12800; };
    return int16_t(t(c.r, 7654) + t(c.g, 15027) + t(c.b, 2918) - 255) >> 1;
}

// Pixel 0 varies in chroma at one Y'; pixels 1..63 are mid grey, which sits on a Cb and Cr cell
// boundary and so shows any chroma carried into it. With the dither value 0 the carry into
// pixel 1 depends on pixel 0's Y' alone when |Y'| >= 80, and on its chroma as well inside.
TEST(ColourMapper, NoChromaCarryAtOrBeyond80) {
    std::map<int, std::vector<rgb>> by_luma;
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 5)
            for (int b = 0; b < 256; b += 5) by_luma[luma({r, g, b})].push_back({r, g, b});

    struct {
        int y;
        bool carries;
    } cases[] = {{-81, false}, {-80, false}, {-79, true}, {79, true}, {80, false}, {81, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        const std::vector<rgb>& first_pixels = by_luma[c.y];
        ASSERT_GT(first_pixels.size(), 10u);
        std::set<std::vector<uint16_t>> rests;
        for (rgb p0 : first_pixels) {
            zj::dither_state = 0;  // dither value 0 for the block
            block w = make_block(RGB_888, [p0](int i) { return i == 0 ? p0 : rgb{128, 128, 128}; });
            ASSERT_EQ(jdll_GetDefPalIndex(w.data(), RGB_888), 1);
            rests.insert(std::vector<uint16_t>(w.begin() + 193, w.end()));
        }
        if (c.carries)
            EXPECT_GT(rests.size(), 1u);
        else
            EXPECT_EQ(rests.size(), 1u);
    }
    zj::dither_state = zj::initial_dither_state;
}

}  // namespace
