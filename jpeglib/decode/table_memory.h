// The library's table memory: one 65536-byte block of lookup tables and block buffers, locked
// only while in use. Region offsets are fixed (the palette code relies on them).
#pragma once

#include <cstdint>

namespace zj {

bool allocate_tables();      // once, at initialisation; false when the block cannot be had
void lock_tables();          // lock count one afterwards; sets the region pointers
void unlock_tables();        // unless keep-locked: unlock fully, clear the region pointers
void fill_decoder_tables();  // inverse-DCT multiplication tables, forward and inverse colour
                             // tables and the clamping table (tables locked by the caller)
uint8_t* table_base();       // the locked block, or null while unlocked

constexpr uint32_t table_memory_size = 65536;

// Offsets of the regions in the block.
namespace table_offset {
constexpr uint32_t idct_multiply = 0x0000;   // six tables of 2048 int16: C1, C2, C3, C5, C6, C7
constexpr uint32_t colour_area = 0x6000;     // the colour tables start here
constexpr uint32_t forward_colour = 0x6000;  // seven tables of 256 int16
constexpr uint32_t inverse_colour = 0x6E00;  // Cr->R, Cb->G, Cr->G, Cb->B: 512 int16 each
constexpr uint32_t clamp = 0x7E00;           // 1536 int16, entry j stands for j - 512
constexpr uint32_t block_sets = 0x8A00;      // four sets of Y, Cb, Cr, R, G, B blocks
constexpr uint32_t palette_slices = 0x9780;  // Y slice, Cb cell, Cr cell, Y error: 256 int16 each
constexpr uint32_t box_index = 0x9F80;       // 3584 bytes
constexpr uint32_t cb_centre = 0xAF80;       // 3584 bytes
constexpr uint32_t cr_centre = 0xBF80;       // 3584 bytes
}  // namespace table_offset

constexpr uint32_t idct_table_entries = 2048;  // indices x + 1024 for x = -1024..1023
constexpr uint32_t block_set_bytes = 768;      // one set: six blocks of 64 int16

// Pointers to the regions while the block is locked; all null while it is unlocked.
struct table_regions {
    int16_t* idct_multiply = nullptr;   // table k at idct_multiply + k * 2048 (k: 0..5 for C1..C7)
    int16_t* forward_colour = nullptr;  // table t at forward_colour + t * 256
    int16_t* cr_to_r = nullptr;         // each indexed by chroma + 256
    int16_t* cb_to_g = nullptr;
    int16_t* cr_to_g = nullptr;
    int16_t* cb_to_b = nullptr;
    int16_t* clamp = nullptr;       // indexed by value + 512
    int16_t* block_sets = nullptr;  // set s, block b (Y, Cb, Cr, R, G, B) at + (s * 6 + b) * 64
    uint8_t* palette_slices = nullptr;
    uint8_t* box_index = nullptr;
    uint8_t* cb_centre = nullptr;
    uint8_t* cr_centre = nullptr;
};
extern table_regions tables;

// Handle of the block (0 before allocate_tables succeeded); for checks of the lock count.
uint16_t table_handle();

}  // namespace zj
