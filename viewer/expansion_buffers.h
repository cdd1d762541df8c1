// The working buffers of one expansion through the library: an input block, and the strip
// buffer as one block or, above 65530 bytes, as 8 blocks with a table of their pointers (the
// library reads a strip size above 65530 as meaning such a table).
#pragma once

#include <cstdint>

#include "platform/types.h"
#include "zivojpeg.h"

namespace qzk {

// The largest strip buffer the library takes as one block; above it, 8 blocks and a table.
constexpr uint32_t kLargestSingleStripBlock = JPEG_LARGEST_SINGLE_STRIP;
constexpr int kStripBlocks = 8;

struct expansion_buffers {
    HGLOBAL input = 0;
    void* input_pointer = nullptr;
    uint32_t input_size = 0;
    HGLOBAL strip[kStripBlocks] = {};
    uint32_t strip_size[kStripBlocks] = {};
    void* strip_table[kStripBlocks] = {};  // the blocks' pointers, handed over when split

    expansion_buffers() = default;
    expansion_buffers(const expansion_buffers&) = delete;
    expansion_buffers& operator=(const expansion_buffers&) = delete;
    // Releases whatever is still allocated.
    ~expansion_buffers();
};

// Allocates (movable, discardable, locked) an input block of `input_size` bytes when it is not 0
// and, when `strip_size` is not 0, the strip buffer: one block, or 8 blocks of (strip_size + 7)
// / 8 bytes above kLargestSingleStripBlock. Buffers left from before are released first. False
// when nothing is wanted or a block cannot be had; everything of this call is released then.
bool allocate_expansion_buffers(expansion_buffers* buffers, uint16_t input_size,
                                uint32_t strip_size);
// Unlocks and frees the input block and/or the strip blocks, clearing their records.
void release_expansion_buffers(expansion_buffers* buffers, bool input, bool strip);
// The sum of the strip blocks' sizes.
uint32_t strip_buffer_size(const expansion_buffers& buffers);
// What the control block's strip_buf gets: the table when the strip is split, else the first
// block's pointer.
void* strip_buffer_for_library(expansion_buffers& buffers);

}  // namespace qzk
