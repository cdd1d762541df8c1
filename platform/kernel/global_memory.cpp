// Global memory: GlobalAlloc, GlobalReAlloc, GlobalLock, GlobalUnlock, GlobalFree, GlobalSize,
// GlobalFlags and hmemcpy over a table of heap blocks reached through 16-bit handles.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "handle_table.h"
#include "kernel_internal.h"
#include "platform/kernel.h"

namespace zivo {
namespace {

struct Block {
    BYTE* data = nullptr;
    DWORD size = 0;      // the size the caller asked for
    DWORD capacity = 0;  // what is allocated; shrinking keeps it so a locked block never moves
    UINT flags = 0;
    unsigned locks = 0;
};

// 4095 blocks, 15 generations per slot.
using BlockTable = HandleTable<Block, 12>;

struct GlobalHeap {
    std::mutex lock;
    BlockTable blocks;
    int failures_pending = 0;
    DWORD failing_size = 0;  // allocations of exactly this size fail (0: none)
    int failing_size_count = 0;
};

// ZIVO_TEST_FAIL_ALLOCATION=BYTES[xCOUNT]: the first COUNT (default 1) allocations of exactly
// BYTES bytes fail, so that a scripted run of a program can reach its out-of-memory paths.
void read_failure_setting(GlobalHeap& h) {
    const char* setting = std::getenv("ZIVO_TEST_FAIL_ALLOCATION");
    if (!setting) return;
    char* end = nullptr;
    const unsigned long bytes = std::strtoul(setting, &end, 10);
    long count = 1;
    if (end && *end == 'x') count = std::strtol(end + 1, nullptr, 10);
    if (bytes > 0 && count > 0) {
        h.failing_size = static_cast<DWORD>(bytes);
        h.failing_size_count = static_cast<int>(count);
    }
}

GlobalHeap& heap() {
    static GlobalHeap* instance = [] {
        auto* h = new GlobalHeap;  // never destroyed: modules may free at exit
        read_failure_setting(*h);
        return h;
    }();
    return *instance;
}

// True when a test control says this allocation must fail.
bool take_injected_failure(GlobalHeap& h, DWORD bytes) {
    if (h.failing_size_count > 0 && bytes == h.failing_size) {
        --h.failing_size_count;
        return true;
    }
    if (h.failures_pending <= 0) return false;
    --h.failures_pending;
    return true;
}

// A picture's block is tens of megabytes, filled once: where the system offers huge pages it
// takes them, which makes it a few dozen page faults instead of thousands.
void advise_huge_pages(BYTE* data, size_t bytes) {
    constexpr size_t kLarge = size_t(4) << 20;
    constexpr uintptr_t kPage = 4096;
    if (!data || bytes < kLarge) return;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kPage - 1);
    madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

// One byte at least, so that a block of size 0 still has an address to lock. A cleared block
// comes from calloc, which need not write the zeros of memory fresh from the system.
BYTE* allocate_bytes(DWORD bytes, bool cleared) {
    const size_t size = bytes ? bytes : 1;
    BYTE* data = static_cast<BYTE*>(cleared ? std::calloc(size, 1) : std::malloc(size));
    advise_huge_pages(data, bytes);
    return data;
}

// A block grown from a few bytes to a picture's size with its new part cleared: a fresh cleared
// block with the old bytes copied in costs less than a move and a clearing of megabytes.
constexpr DWORD kFreshClearedGrowth = DWORD(4) << 20;

}  // namespace

HGLOBAL global_alloc_copy(UINT flags, const void* data, DWORD bytes) {
    HGLOBAL mem = GlobalAlloc(flags & ~GMEM_ZEROINIT, bytes);
    if (!mem) return 0;
    GlobalHeap& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (bytes) std::memcpy(block->data, data, bytes);
    return mem;
}

}  // namespace zivo

using zivo::Block;
using zivo::heap;

// Allocates a block; GMEM_ZEROINIT clears it. Fails with 0 past ZIVO_GLOBAL_SIZE_LIMIT, when the
// table is full or when the test control injects a failure. Every GMEM_ flag is accepted.
extern "C" HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    if (zivo::take_injected_failure(h, bytes) || bytes > ZIVO_GLOBAL_SIZE_LIMIT) return 0;
    Block block;
    block.data = zivo::allocate_bytes(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!block.data) return 0;
    block.size = bytes;
    block.capacity = bytes ? bytes : 1;
    block.flags = flags;
    HGLOBAL mem = HGLOBAL(h.blocks.add(block));
    if (!mem) std::free(block.data);
    return mem;
}

// Changes a block's size (or only its flags with GMEM_MODIFY), keeping its handle and contents.
// GMEM_ZEROINIT clears the grown part. A locked block is moved only when GMEM_MOVEABLE is given,
// as Windows does; otherwise growing it past its place fails. On failure the block is unchanged.
extern "C" HGLOBAL GlobalReAlloc(HGLOBAL mem, DWORD bytes, UINT flags) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (!block) return 0;
    if (flags & GMEM_MODIFY) {
        block->flags = (block->flags & ~(GMEM_DISCARDABLE | GMEM_MOVEABLE)) |
                       (flags & (GMEM_DISCARDABLE | GMEM_MOVEABLE));
        return mem;
    }
    if (zivo::take_injected_failure(h, bytes) || bytes > ZIVO_GLOBAL_SIZE_LIMIT) return 0;
    if (bytes > block->capacity) {
        if (block->locks > 0 && !(flags & GMEM_MOVEABLE)) return 0;
        const bool fresh = (flags & GMEM_ZEROINIT) && bytes >= zivo::kFreshClearedGrowth &&
                           block->size < bytes / 2;
        BYTE* grown = fresh ? zivo::allocate_bytes(bytes, true)
                            : static_cast<BYTE*>(std::realloc(block->data, bytes));
        if (!grown) return 0;
        if (fresh) {
            std::memcpy(grown, block->data, block->size);
            std::free(block->data);
            block->size = bytes;  // cleared already
        } else {
            zivo::advise_huge_pages(grown, bytes);
        }
        block->data = grown;
        block->capacity = bytes;
    } else if (block->locks == 0 && bytes < block->capacity / 2) {
        // An unlocked block that shrinks a lot gives the memory back; a locked one stays put.
        if (BYTE* shrunk = static_cast<BYTE*>(std::realloc(block->data, bytes ? bytes : 1))) {
            block->data = shrunk;
            block->capacity = bytes ? bytes : 1;
        }
    }
    if ((flags & GMEM_ZEROINIT) && bytes > block->size) {
        std::memset(block->data + block->size, 0, bytes - block->size);
    }
    block->size = bytes;
    return mem;
}

// Locks a block and returns its address; NULL for a bad handle. The lock count stops at 255.
extern "C" void* GlobalLock(HGLOBAL mem) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (!block) return nullptr;
    if (block->locks < GMEM_LOCKCOUNT) ++block->locks;
    return block->data;
}

// Decrements the lock count; non-zero while the block is still locked, 0 once it is unlocked
// (also for an unlocked block or a bad handle, so that unlock-until-unlocked loops end).
extern "C" BOOL GlobalUnlock(HGLOBAL mem) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (!block || block->locks == 0) return FALSE;
    --block->locks;
    return block->locks != 0;
}

// Frees a block, locked or not, as Windows does; 0 on success, the handle when it is not valid.
extern "C" HGLOBAL GlobalFree(HGLOBAL mem) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (!block) return mem;
    std::free(block->data);
    h.blocks.remove(mem);
    return 0;
}

// The size the block was given; 0 for a bad handle.
extern "C" DWORD GlobalSize(HGLOBAL mem) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    return block ? block->size : 0;
}

// The lock count in GMEM_LOCKCOUNT plus GMEM_DISCARDABLE; GMEM_INVALID_HANDLE for a bad handle.
extern "C" UINT GlobalFlags(HGLOBAL mem) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    Block* block = h.blocks.find(mem);
    if (!block) return GMEM_INVALID_HANDLE;
    return (block->locks & GMEM_LOCKCOUNT) | (block->flags & GMEM_DISCARDABLE);
}

// Copies bytes across any distance; overlapping ranges are copied as if through a buffer.
extern "C" void hmemcpy(void* dest, const void* src, long count) {
    if (count <= 0 || !dest || !src) return;
    std::memmove(dest, src, size_t(count));
}

extern "C" void zivo_fail_next_allocations(int count) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    h.failures_pending = count > 0 ? count : 0;
}

extern "C" void zivo_fail_allocations_of_size(DWORD bytes, int count) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    h.failing_size = bytes;
    h.failing_size_count = count > 0 ? count : 0;
}

extern "C" unsigned zivo_global_block_count(void) {
    auto& h = heap();
    std::lock_guard guard(h.lock);
    return h.blocks.live_count();
}
