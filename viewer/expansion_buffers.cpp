// The input and strip buffers of one expansion, as the library expects them laid out.
#include "expansion_buffers.h"

#include "platform/kernel.h"

namespace qzk {
namespace {

// A moveable block may be moved or discarded only while unlocked, so each block stays locked until
// it is freed.
constexpr UINT kBufferFlags = GMEM_MOVEABLE | GMEM_DISCARDABLE;

// A locked block of `size` bytes, or 0.
HGLOBAL locked_block(uint32_t size, void** pointer) {
    HGLOBAL block = GlobalAlloc(kBufferFlags, size);
    *pointer = block ? GlobalLock(block) : nullptr;
    // The caller gets only 0 on failure, so a block that cannot be locked must be freed here or
    // its handle is lost.
    if (block && !*pointer) {
        GlobalFree(block);
        return 0;
    }
    return block;
}

// Clearing the record makes a second release harmless, as when the destructor follows an explicit
// release.
void free_block(HGLOBAL* block, void** pointer, uint32_t* size) {
    if (*block) {
        GlobalUnlock(*block);
        GlobalFree(*block);
    }
    *block = 0;
    *pointer = nullptr;
    *size = 0;
}

}  // namespace

expansion_buffers::~expansion_buffers() {
    release_expansion_buffers(this, true, true);
}

bool allocate_expansion_buffers(expansion_buffers* buffers, uint16_t input_size,
                                uint32_t strip_size) {
    const bool strip_wanted = strip_size > 0;
    if (input_size == 0 && !strip_wanted) return false;
    // Only the parts asked for are released: a call with input_size 0 keeps the present input
    // block.
    release_expansion_buffers(buffers, input_size != 0, strip_wanted);
    bool ok = true;
    if (input_size != 0) {
        buffers->input = locked_block(input_size, &buffers->input_pointer);
        buffers->input_size = buffers->input ? input_size : 0;
        ok = buffers->input != 0;
    }
    if (ok && strip_wanted) {
        const bool split = strip_size > kLargestSingleStripBlock;
        const int count = split ? kStripBlocks : 1;
        // Rounded up so the eight blocks cover the request: 65531 bytes give 8 blocks of 8192,
        // 65536 in all.
        const uint32_t each = split ? (strip_size + kStripBlocks - 1) / kStripBlocks : strip_size;
        for (int i = 0; i < count && ok; ++i) {
            buffers->strip[i] = locked_block(each, &buffers->strip_table[i]);
            buffers->strip_size[i] = buffers->strip[i] ? each : 0;
            ok = buffers->strip[i] != 0;
        }
    }
    // Strip blocks not reached still have handle 0 from the release above, so releasing all eight
    // is correct after a partial failure.
    if (!ok) release_expansion_buffers(buffers, input_size != 0, strip_wanted);
    return ok;
}

void release_expansion_buffers(expansion_buffers* buffers, bool input, bool strip) {
    if (input) free_block(&buffers->input, &buffers->input_pointer, &buffers->input_size);
    if (strip)
        for (int i = 0; i < kStripBlocks; ++i)
            free_block(&buffers->strip[i], &buffers->strip_table[i], &buffers->strip_size[i]);
}

uint32_t strip_buffer_size(const expansion_buffers& buffers) {
    uint32_t total = 0;
    for (uint32_t size : buffers.strip_size) total += size;
    return total;
}

void* strip_buffer_for_library(expansion_buffers& buffers) {
    // The sum alone tells the layout, since rounding up keeps a split buffer above the limit. The
    // table returned lies inside `buffers`, which must outlive its use.
    if (strip_buffer_size(buffers) > kLargestSingleStripBlock) return buffers.strip_table;
    return buffers.strip_table[0];
}

}  // namespace qzk
