// The default palette: entry counts written into a caller's LOGPALETTE, its colours, and the
// lookup tables at their fixed offsets in the table memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "decode/table_memory.h"
#include "palette/box_table.h"
#include "zivojpeg.h"

namespace {

// Checks the palette that jdll_GetZivoDefPal writes into a LOGPALETTE laid over a byte buffer, and
// the colour lookup tables that lead to its boxes. The count in palNumEntries goes in as the
// caller's room and comes out as the entries written, so each test that passes a palette sets it
// before the call. The buffer starts as 0xCD bytes so that memory the call leaves alone can be
// recognised. The last test reads the table memory between lock_tables and unlock_tables and
// compares it with zj::palette_boxes.
struct palette_buffer {
    std::vector<uint8_t> bytes;
    // LOGPALETTE already contains one PALETTEENTRY, so the buffer has space for entries + 1 of
    // them.
    explicit palette_buffer(int entries)
        : bytes(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(entries), 0xCD) {}
    LOGPALETTE* get() { return reinterpret_cast<LOGPALETTE*>(bytes.data()); }
};

TEST(DefaultPalette, EntryCounts) {
    struct {
        const char* name;
        WORD room;
        WORD expected;
    } cases[] = {{"room for 256", 256, 238},
                 {"room for 238", 238, 238},
                 {"room for 16", 16, 16},
                 {"room for 1", 1, 1},
                 {"room for none", 0, 0}};
    // Reference palette with room to spare. Each case is compared with its start, so a smaller
    // room must give the first colours of the same palette and not another selection.
    palette_buffer full(256);
    full.get()->palNumEntries = 256;
    ASSERT_EQ(jdll_GetZivoDefPal(full.get()), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        palette_buffer p(256);
        p.get()->palVersion = 0x300;
        p.get()->palNumEntries = c.room;
        ASSERT_EQ(jdll_GetZivoDefPal(p.get()), 1);
        EXPECT_EQ(p.get()->palVersion, 0x300);
        EXPECT_EQ(p.get()->palNumEntries, c.expected);
        for (int i = 0; i < c.expected; ++i) {
            const PALETTEENTRY& e = p.get()->palPalEntry[i];
            const PALETTEENTRY& f = full.get()->palPalEntry[i];
            EXPECT_EQ(std::tie(e.peRed, e.peGreen, e.peBlue, e.peFlags),
                      std::tie(f.peRed, f.peGreen, f.peBlue, f.peFlags));
        }
        // Nothing is written past the entries given.
        if (c.expected < 256) {
            // With room for 16, entry 16 must still hold the 0xCD fill; with room for 256, entry
            // 238 must.
            EXPECT_EQ(p.get()->palPalEntry[c.expected].peRed, 0xCD);
        }
    }
}

TEST(DefaultPalette, NullPointerIsRefused) {
    EXPECT_EQ(jdll_GetZivoDefPal(nullptr), 0);
}

TEST(DefaultPalette, ColoursAreDistinctFromDarkGreyToLightGrey) {
    palette_buffer p(256);
    p.get()->palNumEntries = 256;
    ASSERT_EQ(jdll_GetZivoDefPal(p.get()), 1);
    ASSERT_EQ(p.get()->palNumEntries, 238);
    std::set<std::tuple<int, int, int>> colours;
    for (int i = 0; i < 238; ++i) {
        const PALETTEENTRY& e = p.get()->palPalEntry[i];
        EXPECT_EQ(e.peFlags, 0);
        // The remainders cannot be negative, so their sum is 0 only when each channel is a
        // multiple of 4.
        EXPECT_EQ(e.peRed % 4 + e.peGreen % 4 + e.peBlue % 4, 0) << "entry " << i;
        colours.insert({e.peRed, e.peGreen, e.peBlue});
    }
    EXPECT_EQ(colours.size(), 238u);
    const PALETTEENTRY& first = p.get()->palPalEntry[0];
    const PALETTEENTRY& last = p.get()->palPalEntry[237];
    EXPECT_EQ(std::tie(first.peRed, first.peGreen, first.peBlue), std::make_tuple(16, 16, 16));
    EXPECT_EQ(std::tie(last.peRed, last.peGreen, last.peBlue), std::make_tuple(240, 240, 240));
}

// The boxes partition the colour space: the tables at their fixed offsets in the block take the
// centre of every box (stored and mirrored) back to that box, and every cell of every slice to a
// box that contains the cell's start.
TEST(DefaultPalette, LookupTablesAtFixedOffsetsFindEveryBox) {
    palette_buffer p(256);
    p.get()->palNumEntries = 256;
    ASSERT_EQ(jdll_GetZivoDefPal(p.get()), 1);
    zj::lock_tables();
    const uint8_t* base = zj::table_base();
    ASSERT_NE(base, nullptr);
    // The first four tables lie 0x200 bytes apart, one entry for each value from -256 to 255,
    // which is why they are indexed with value + 256. The box tables lie 0x1000 bytes apart, space
    // for 16 slices of 256 cells.
    const uint8_t* slice_of = base + 0x9780;
    const uint8_t* cb_cell_of = base + 0x9980;
    const uint8_t* cr_cell_of = base + 0x9B80;
    const int8_t* y_error_of = reinterpret_cast<const int8_t*>(base + 0x9D80);
    const uint8_t* box_of = base + 0x9F80;
    const int8_t* cb_centre_of = reinterpret_cast<const int8_t*>(base + 0xAF80);
    const int8_t* cr_centre_of = reinterpret_cast<const int8_t*>(base + 0xBF80);

    for (int i = 0; i < zj::palette_box_count; ++i) {
        const zj::palette_box& b = zj::palette_boxes[i];
        // Box coordinates count in steps of 4, and only luminance is shifted by 128: a y_centre of
        // 32 gives y = 0, read at index 256.
        int y = 4 * b.y_centre - 128, cb = 4 * b.cb_centre, cr = 4 * b.cr_centre;
        int at = slice_of[y + 256] * 256 + cb_cell_of[cb + 256] + cr_cell_of[cr + 256];
        EXPECT_EQ(box_of[at], i) << "box " << i;
        EXPECT_EQ(cb_centre_of[at], 4 * b.cb_centre);
        EXPECT_EQ(cr_centre_of[at], 4 * b.cr_centre);
        EXPECT_EQ(y_error_of[y + 256], 0) << "centre of box " << i;
    }
    for (int y = -256; y < 256; ++y) {
        // One sample for each 16-wide chroma cell. The same value serves as cb and cr, so the walk
        // covers the cells where both are equal.
        for (int c = -256; c < 256; c += 16) {
            int v = c < -128 ? -128 : c > 127 ? 127 : c;  // values beyond take the end cells
            int at = slice_of[y + 256] * 256 + cb_cell_of[c + 256] + cr_cell_of[c + 256];
            const zj::palette_box& b = zj::palette_boxes[box_of[at]];
            int y6 = (y < -128 ? -128 : y > 127 ? 127 : y) + 128;
            ASSERT_TRUE(y6 >= 4 * b.y_start && y6 < 4 * (b.y_start + b.y_length)) << y;
            // First chroma value of the cell in box units: 16 gives 144 / 16 * 4 - 32 = 4, and 127
            // gives 15 * 4 - 32 = 28.
            int cell_start = (v + 128) / 16 * 4 - 32;
            ASSERT_TRUE(cell_start >= b.cb_start && cell_start < b.cb_start + b.cb_length);
            ASSERT_TRUE(cell_start >= b.cr_start && cell_start < b.cr_start + b.cr_length);
        }
    }
    zj::unlock_tables();
}

}  // namespace
