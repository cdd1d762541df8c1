// The table memory block: allocation at initialisation and the lock discipline around every use.
#include "table_memory.h"

#include "platform/kernel.h"
#include "state/library_state.h"

namespace zj {

table_regions tables;

namespace {

HGLOBAL block_handle = 0;

void set_regions(uint8_t* base) {
    auto words = [base](uint32_t offset) { return reinterpret_cast<int16_t*>(base + offset); };
    tables.idct_multiply = words(table_offset::idct_multiply);
    tables.forward_colour = words(table_offset::forward_colour);
    tables.cr_to_r = words(table_offset::inverse_colour);
    tables.cb_to_g = words(table_offset::inverse_colour + 1024);
    tables.cr_to_g = words(table_offset::inverse_colour + 2048);
    tables.cb_to_b = words(table_offset::inverse_colour + 3072);
    tables.clamp = words(table_offset::clamp);
    tables.block_sets = words(table_offset::block_sets);
    tables.palette_slices = base + table_offset::palette_slices;
    tables.box_index = base + table_offset::box_index;
    tables.cb_centre = base + table_offset::cb_centre;
    tables.cr_centre = base + table_offset::cr_centre;
}

uint8_t* locked_base = nullptr;

}  // namespace

bool allocate_tables() {
    if (block_handle) return true;
    block_handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_NOT_BANKED | GMEM_DDESHARE, table_memory_size);
    return block_handle != 0;
}

// Releases any earlier lock first, so that the lock count is exactly one afterwards.
void lock_tables() {
    if (!block_handle) return;
    while (GlobalUnlock(block_handle)) {
    }
    locked_base = static_cast<uint8_t*>(GlobalLock(block_handle));
    if (locked_base)
        set_regions(locked_base);
    else
        tables = table_regions{};
}

// A caller's source or destination function runs in the middle of an expansion and may call
// library entries that end with this; the keep-locked flag keeps the tables in place for the
// expansion.
void unlock_tables() {
    if (lib.keep_locked || !block_handle) return;
    while (GlobalUnlock(block_handle)) {
    }
    locked_base = nullptr;
    tables = table_regions{};
}

uint8_t* table_base() {
    return locked_base;
}

uint16_t table_handle() {
    return block_handle;
}

}  // namespace zj
