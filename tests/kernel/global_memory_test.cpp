// Global memory: handle misuse, lock counts, ZEROINIT on grow, limits and injected failures.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/kernel.h"

namespace {

// Checks movable memory blocks through their handles: allocation, locking to get a pointer,
// resizing, and freeing. Most tests write a byte pattern, resize the block and look at it again,
// to tell kept bytes from cleared ones. A pointer from GlobalLock is fetched anew after a resize
// that may move the block. Failures are injected through counters that the allocation calls use
// up, so the order and number of calls in those tests matter. freed_handle supplies a stale handle
// for the misuse cases.
HGLOBAL freed_handle() {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_EQ(GlobalFree(mem), 0);
    return mem;
}

TEST(GlobalMemory, MisusedHandlesAreRefused) {
    struct Case {
        const char* name;
        HGLOBAL handle;
    } cases[] = {
        {"zero", 0},
        {"freed", freed_handle()},
        {"never issued", 0xFFFF},
        {"index past the table", 0x0FFF},
        {"foreign", 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GlobalLock(c.handle), nullptr);
        EXPECT_FALSE(GlobalUnlock(c.handle));
        EXPECT_EQ(GlobalSize(c.handle), 0u);
        EXPECT_EQ(GlobalFlags(c.handle), UINT(GMEM_INVALID_HANDLE));
        EXPECT_EQ(GlobalReAlloc(c.handle, 32, GMEM_MOVEABLE), 0);
        // GlobalFree returns 0 on success and the handle itself on failure. For the zero handle
        // the two look the same, so that case shows only that the call does no harm.
        EXPECT_EQ(GlobalFree(c.handle), c.handle);
    }
}

TEST(GlobalMemory, FreedHandleIsNotHandedOutAgainAtOnce) {
    HGLOBAL first = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(first, 0);
    GlobalFree(first);
    HGLOBAL second = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_NE(second, first);
    // Checked while the second block is live: a stale handle must not reach somebody else's
    // memory.
    EXPECT_EQ(GlobalLock(first), nullptr);
    GlobalFree(second);
}

TEST(GlobalMemory, LockCountAndUnlockUntilUnlocked) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 100);
    ASSERT_NE(mem, 0);
    void* first = GlobalLock(mem);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalLock(mem), first);
    EXPECT_EQ(GlobalLock(mem), first);
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 3u);
    EXPECT_TRUE(GlobalFlags(mem) & GMEM_DISCARDABLE);
    int unlocks = 0;
    while (GlobalUnlock(mem)) ++unlocks;  // the library's loop must end
    // GlobalUnlock is true while locks remain. Three locks go to 2 and 1, both true, and then to
    // 0, which is false and ends the loop after two counts. A further unlock stays false and must
    // not take the count below zero.
    EXPECT_EQ(unlocks, 2);
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 0u);
    EXPECT_FALSE(GlobalUnlock(mem));
    EXPECT_EQ(GlobalFree(mem), 0);
}

TEST(GlobalMemory, ZeroInitClearsNewBlocksAndGrownParts) {
    HGLOBAL mem = GlobalAlloc(GHND, 64);
    ASSERT_NE(mem, 0);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
    for (int i = 0; i < 64; ++i) ASSERT_EQ(bytes[i], 0) << i;
    // A nonzero pattern is needed, as otherwise old bytes brought back by the later growth would
    // look like cleared ones.
    std::memset(bytes, 0xAB, 64);
    GlobalUnlock(mem);

    // Shrinking and growing back must clear what lay beyond the smaller size, not bring back
    // the old bytes.
    ASSERT_EQ(GlobalReAlloc(mem, 8, GMEM_MOVEABLE), mem);
    ASSERT_EQ(GlobalReAlloc(mem, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), mem);
    EXPECT_EQ(GlobalSize(mem), 4096u);
    bytes = static_cast<unsigned char*>(GlobalLock(mem));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 0xAB) << i;
    for (int i = 8; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << i;
    GlobalUnlock(mem);
    GlobalFree(mem);
}

TEST(GlobalMemory, LockedBlockMovesOnlyWhenAllowed) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 16);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
    std::memset(bytes, 7, 16);
    // Without GMEM_MOVEABLE a locked block has to stay where it is, since callers hold its
    // address. The refused call must leave the size at 16.
    EXPECT_EQ(GlobalReAlloc(mem, 1 << 20, 0), 0);  // would move a locked block
    EXPECT_EQ(GlobalSize(mem), 16u);
    EXPECT_EQ(GlobalReAlloc(mem, 8, 0), mem);  // shrinking stays in place
    EXPECT_EQ(GlobalLock(mem), bytes);
    // Growing back within the old place must still clear the grown part.
    EXPECT_EQ(GlobalReAlloc(mem, 12, GMEM_ZEROINIT), mem);
    // These bytes held 7 before the block was cut to 8, so zeros here prove that growing within
    // the old place clears them too.
    for (int i = 8; i < 12; ++i) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(GlobalReAlloc(mem, 8, 0), mem);
    EXPECT_EQ(GlobalReAlloc(mem, 1 << 20, GMEM_MOVEABLE), mem);
    // The lock at the start and the one after the first shrink are both still held; moving the
    // block must not lose them.
    EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 2u);
    // The move was allowed, so the earlier pointer may no longer be valid and the address is asked
    // for again.
    bytes = static_cast<unsigned char*>(GlobalLock(mem));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(bytes[i], 7);
    GlobalFree(mem);
}

TEST(GlobalMemory, ModifyChangesFlagsOnly) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 32);
    // With GMEM_MODIFY the size argument is ignored; taken literally, the 0 would empty the block.
    EXPECT_EQ(GlobalReAlloc(mem, 0, GMEM_MODIFY | GMEM_DISCARDABLE), mem);
    EXPECT_EQ(GlobalSize(mem), 32u);
    EXPECT_TRUE(GlobalFlags(mem) & GMEM_DISCARDABLE);
    GlobalFree(mem);
}

TEST(GlobalMemory, OversizedAndInjectedFailuresLeaveBlocksIntact) {
    unsigned live = zivo_global_block_count();
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, ZIVO_GLOBAL_SIZE_LIMIT + 1), 0);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0xFFFFFFFFu), 0);

    // Table memory unavailable at the first call, available at the second.
    zivo_fail_next_allocations(1);
    EXPECT_EQ(GlobalAlloc(GHND, 1000), 0);
    HGLOBAL mem = GlobalAlloc(GHND, 1000);
    ASSERT_NE(mem, 0);

    std::memset(GlobalLock(mem), 5, 1000);
    GlobalUnlock(mem);
    // The two failures are used up by the resize and the allocation that follow. The third call
    // fails for its size alone, and after all three the block must still have its 1000 bytes.
    zivo_fail_next_allocations(2);
    EXPECT_EQ(GlobalReAlloc(mem, 2000, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalAlloc(GHND, 10), 0);
    EXPECT_EQ(GlobalReAlloc(mem, ZIVO_GLOBAL_SIZE_LIMIT + 1, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(mem), 1000u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
    EXPECT_EQ(bytes[999], 5);
    GlobalUnlock(mem);
    GlobalFree(mem);
    EXPECT_EQ(zivo_global_block_count(), live);
}

TEST(GlobalMemory, InjectedFailuresBySizeHitOnlyThatSize) {
    // Arms two failures for requests of exactly 1032 bytes. The 1000-byte request passes without
    // using one up; the allocation and the resize to 1032 take one each, so the last request
    // succeeds.
    zivo_fail_allocations_of_size(1032, 2);
    HGLOBAL other = GlobalAlloc(GHND, 1000);
    EXPECT_NE(other, 0);
    EXPECT_EQ(GlobalAlloc(GHND, 1032), 0);
    EXPECT_EQ(GlobalReAlloc(other, 1032, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(other), 1000u);
    HGLOBAL third = GlobalAlloc(GHND, 1032);  // the count is spent
    EXPECT_NE(third, 0);
    GlobalFree(third);
    GlobalFree(other);
}

TEST(GlobalMemory, ZeroSizedBlockCanBeLockedAndGrown) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(mem, 0);
    // An empty block still needs a non-null address, because null is how GlobalLock reports
    // failure.
    EXPECT_NE(GlobalLock(mem), nullptr);
    GlobalUnlock(mem);
    EXPECT_EQ(GlobalReAlloc(mem, 10, GMEM_MOVEABLE | GMEM_ZEROINIT), mem);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(mem));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
    GlobalFree(mem);
}

TEST(GlobalMemory, HmemcpyCopiesOverlappingRanges) {
    std::vector<char> data = {'a', 'b', 'c', 'd', 'e', 'f'};
    hmemcpy(data.data() + 2, data.data(), 4);
    // Source and target share two bytes. A plain forward copy would read "ab" again after
    // overwriting "cd" and give "ababab".
    EXPECT_EQ(std::string(data.begin(), data.end()), "ababcd");
    hmemcpy(data.data(), nullptr, 4);  // ignored, no crash
    // A negative count must copy nothing; converted to an unsigned size it would become a huge
    // length.
    hmemcpy(data.data(), data.data() + 1, -3);
    EXPECT_EQ(std::string(data.begin(), data.end()), "ababcd");
}

}  // namespace
