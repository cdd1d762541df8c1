// The table memory: lock discipline with the keep-locked flag, and the contents of the decoder's
// tables at their fixed offsets in the block.
#include "decode/table_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

using namespace zj;

// GlobalFlags packs other flags beside the count, so the mask is needed to compare it as a number.
int lock_count() {
    return int(GlobalFlags(table_handle()) & GMEM_LOCKCOUNT);
}

// Each test starts with the tables allocated but unlocked. The flag is cleared before
// unlock_tables because a set flag makes that call keep the lock. TearDown repeats this, so a test
// that stops at a failed ASSERT does not hand its lock to the next one.
class TableMemory : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(allocate_tables());
        lib.keep_locked = false;
        unlock_tables();
    }
    void TearDown() override {
        lib.keep_locked = false;
        unlock_tables();
    }
};

TEST_F(TableMemory, BlockIs64KiB) {
    EXPECT_EQ(GlobalSize(table_handle()), 65536u);
}

TEST_F(TableMemory, LockCountCases) {
    struct {
        const char* name;
        int outside_locks;  // GlobalLock calls made by someone else before lock_tables
        int nested_locks;   // lock_tables calls
        bool keep_locked;
        int count_after_lock;
        int count_after_unlock;
    } cases[] = {
        {"single lock", 0, 1, false, 1, 0},
        {"two nested locks", 0, 2, false, 1, 0},
        {"earlier outside locks released", 3, 1, false, 1, 0},
        {"keep-locked flag holds the lock", 0, 2, true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // These locks bypass lock_tables. Three of them followed by one lock_tables call must
        // leave a count of 1, not 4.
        for (int i = 0; i < c.outside_locks; ++i) GlobalLock(table_handle());
        for (int i = 0; i < c.nested_locks; ++i) lock_tables();
        EXPECT_EQ(lock_count(), c.count_after_lock);
        ASSERT_NE(table_base(), nullptr);
        uint8_t* base = table_base();
        // The flag is set only after locking, so it is the unlock alone that has to honour it.
        lib.keep_locked = c.keep_locked;
        unlock_tables();
        EXPECT_EQ(lock_count(), c.count_after_unlock);
        if (c.keep_locked) {
            EXPECT_EQ(table_base(), base);
            // The clamp pointer stands at the start of its table, which is the entry for -512, not
            // the entry for 0.
            EXPECT_EQ(reinterpret_cast<uint8_t*>(tables.clamp), base + 0x7E00);
        } else {
            // Once unlocked, the base and the pointers derived from it must be null, so that a
            // stale address cannot be used.
            EXPECT_EQ(table_base(), nullptr);
            EXPECT_EQ(tables.clamp, nullptr);
            EXPECT_EQ(tables.idct_multiply, nullptr);
        }
        // The keep-locked case still holds its lock here; the next case would otherwise start from
        // a count of 1.
        lib.keep_locked = false;
        unlock_tables();
    }
}

// The tables must be locked, since the base is null otherwise. The copy avoids reading an int16_t
// through a byte pointer.
int16_t word_at(uint32_t byte_offset) {
    int16_t v;
    std::memcpy(&v, table_base() + byte_offset, 2);
    return v;
}

// T_k(x) for k = 1, 2, 3, 5, 6, 7 at x = -1024, -1, 1, 100, 1023, read at their byte offsets.
TEST_F(TableMemory, MultiplicationTableRows) {
    // Filling writes through the locked base, so the lock comes first. TearDown releases it.
    lock_tables();
    fill_decoder_tables();
    const int xs[5] = {-1024, -1, 1, 100, 1023};
    const int16_t rows[6][5] = {
        {-5680, -6, 5, 554, 5674}, {-5352, -6, 5, 522, 5346}, {-4816, -5, 4, 470, 4811},
        {-3220, -4, 3, 314, 3216}, {-2216, -3, 2, 216, 2213}, {-1132, -2, 1, 110, 1130},
    };
    // Each row takes 4096 bytes: 2048 two-byte entries for x from -1024 to 1023. For k = 1 and x =
    // -1 the offset is 4096 + 2 * 1023 = 6142. Here k counts rows, so k = 3 is T_5.
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(word_at(k * 4096 + 2 * (xs[j] + 1024)), rows[k][j]) << k << " " << xs[j];
    // No rounding term: T(x) is the floor, so T(-x) = -T(x) - 1 wherever x * C / 256 is not whole.
    EXPECT_EQ(word_at(2 * (0 + 1024)), 0);
}

TEST_F(TableMemory, ColourAndClampTableRows) {
    lock_tables();
    fill_decoder_tables();
    // The index is the value plus the table's lower bound: Cr = 255 is entry 255 + 256 = 511, and
    // clamp 100 is entry 100 + 512 = 612. The Y, Cb and Cr tables take component values from 0, so
    // they need no bias. Their entries are at about double scale: the three Y entries at 255 add
    // up to 152 + 299 + 58 = 509.
    struct {
        const char* name;
        uint32_t offset;
        int index;
        int16_t value;
    } cases[] = {
        {"Cr to R at -256", 0x6000 + 3584, 0, -718},
        {"Cr to R at 0", 0x6000 + 3584, 256, 0},
        {"Cr to R at 255", 0x6000 + 3584, 511, 715},
        {"Cb to B at -256", 0x6000 + 6656, 0, -906},
        {"Cb to B at 0", 0x6000 + 6656, 256, 0},
        {"Cb to B at 255", 0x6000 + 6656, 511, 902},
        {"Cb to G at 255", 0x6000 + 4608, 511, 175},
        {"Cr to G at -256", 0x6000 + 5632, 0, -366},
        {"clamp -512", 0x7E00, 0, 0},
        {"clamp -1", 0x7E00, 511, 0},
        {"clamp 0", 0x7E00, 512, 0},
        {"clamp 100", 0x7E00, 612, 100},
        {"clamp 255", 0x7E00, 767, 255},
        {"clamp 256", 0x7E00, 768, 255},
        {"clamp 1023", 0x7E00, 1535, 255},
        {"Y from R at 0", 0x6000, 0, 0},
        {"Y from R at 255", 0x6000, 255, 152},
        {"Y from G at 255", 0x6000 + 512, 255, 299},
        {"Y from B at 255", 0x6000 + 1024, 255, 58},
        {"Cb from R at 255", 0x6000 + 1536, 255, 86},
        {"Cb from G at 255", 0x6000 + 2048, 255, 169},
        {"Cr from G at 255", 0x6000 + 2560, 255, 214},
        {"Cr from B at 255", 0x6000 + 3072, 255, 41},
    };
    for (const auto& c : cases) EXPECT_EQ(word_at(c.offset + 2 * c.index), c.value) << c.name;
}

}  // namespace
