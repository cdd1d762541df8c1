// The working buffers that the convenience entries allocate for an expansion: the compressed-input
// buffer and the strip buffer (one block, or eight blocks reached through a pointer table).
#pragma once

#include <cstdint>

#include "zivojpeg.h"

namespace zj {

struct working_buffers {
    HGLOBAL input_handle = 0;
    void* input = nullptr;  // locked input block, or the static input buffer
    uint32_t input_size = 0;

    int strip_blocks = 0;  // 0, 1 or 8
    HGLOBAL strip_handle[8] = {};
    void* strip_block[8] = {};
    uint32_t strip_block_size[8] = {};
    uint32_t strip_total = 0;  // sum of the block sizes
    void* strip = nullptr;     // what the control block's strip_buf takes

    void* strip_table[8] = {};  // the eight block pointers when split
};

extern working_buffers work;

// Allocates and locks the buffers of a new expansion, freeing those of an earlier one first.
// False when both sizes are 0 or a strip block cannot be had (nothing is then left allocated);
// an input block that cannot be had is replaced by the library's static input buffer.
bool allocate_working_buffers(uint16_t input_size, uint32_t strip_size);

// Unlocks and frees whatever allocate_working_buffers left allocated.
void free_working_buffers();

}  // namespace zj
