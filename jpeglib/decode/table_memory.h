// The library's table memory: one 65536-byte block of lookup tables and block buffers, locked
// only while in use. Region offsets are fixed (the palette code relies on them).
#pragma once

#include <cstdint>

namespace zj {

bool allocate_tables();     // once, at initialisation; false when the block cannot be had
void lock_tables();         // lock count one afterwards; sets the region pointers
void unlock_tables();       // unless keep-locked: unlock fully, clear the region pointers
void fill_decoder_tables(); // inverse-DCT multiplication tables, forward and inverse colour
                            // tables and the clamping table (tables locked by the caller)
uint8_t* table_base();      // the locked block, or null while unlocked

}  // namespace zj
