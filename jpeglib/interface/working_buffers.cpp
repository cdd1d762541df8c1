// The library's own working buffers, used by the convenience entries only: callers of
// jpeg_dll_expand supply theirs.
#include "interface/working_buffers.h"

#include "platform/kernel.h"
#include "state/static_input_buffer.h"

namespace zj {

working_buffers work;

namespace {

bool allocate_strip(uint32_t strip_size) {
    int blocks = strip_size > JPEG_LARGEST_SINGLE_STRIP ? 8 : 1;
    // Rounding up lets the eight blocks cover the whole strip: 100001 bytes, when split, become
    // blocks of 12501, 100008 in total.
    uint32_t block_size = blocks == 8 ? (strip_size + 7) / 8 : strip_size;
    for (int i = 0; i < blocks; ++i) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, block_size);
        void* p = h ? GlobalLock(h) : nullptr;
        if (!p) {
            if (h) GlobalFree(h);
            return false;
        }
        // Recorded block by block, so that when a later allocation fails, free_working_buffers can
        // release the ones already held.
        work.strip_handle[i] = h;
        work.strip_block[i] = p;
        work.strip_block_size[i] = block_size;
        work.strip_total += block_size;
        work.strip_blocks = i + 1;
    }
    if (blocks == 1) {
        work.strip = work.strip_block[0];
    } else {
        // A split strip is not contiguous: work.strip then points to this table of block pointers,
        // not to pixel memory.
        for (int i = 0; i < 8; ++i) work.strip_table[i] = work.strip_block[i];
        work.strip = work.strip_table;
    }
    return true;
}

void allocate_input(uint16_t input_size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, input_size);
    void* p = h ? GlobalLock(h) : nullptr;
    if (p) {
        work.input_handle = h;
        work.input = p;
        work.input_size = input_size;
        return;
    }
    // input_handle stays 0 on this path, which keeps free_working_buffers from unlocking or
    // freeing the static buffer.
    if (h) GlobalFree(h);
    // The static buffer serves only at its full size, which the expansion engine insists on.
    work.input = static_input_buffer;
    // This can differ from the size asked for, so the length must be read from work.input_size.
    work.input_size = JPEG_STATIC_BUFFER_SIZE;
}

}  // namespace

bool allocate_working_buffers(uint16_t input_size, uint32_t strip_size) {
    if (input_size == 0 && strip_size == 0) return false;
    // Must come first: allocate_strip overwrites the handles and adds to strip_total, so old
    // blocks would leak and the total would be wrong.
    free_working_buffers();
    bool ok = strip_size == 0 || allocate_strip(strip_size);
    if (ok && input_size != 0) allocate_input(input_size);
    if (!ok) free_working_buffers();
    return ok;
}

void free_working_buffers() {
    if (work.input_handle) {
        GlobalUnlock(work.input_handle);
        GlobalFree(work.input_handle);
    }
    work.input_handle = 0;
    work.input = nullptr;
    work.input_size = 0;
    for (int i = 0; i < work.strip_blocks; ++i) {
        GlobalUnlock(work.strip_handle[i]);
        GlobalFree(work.strip_handle[i]);
    }
    // Zeroing the handles and strip_blocks makes a repeated call harmless.
    work = working_buffers{};
}

}  // namespace zj
