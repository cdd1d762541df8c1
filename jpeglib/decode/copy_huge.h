// copy_huge: the library's copy for blocks that may cross 64 KB segment boundaries.
#pragma once

#include <cstdint>

namespace zj {

// Largest piece copied at once; a piece also never runs past the end of either pointer's segment.
constexpr uint32_t huge_piece_limit = 65472;

// The next piece for pointers at these segment offsets with `remaining` bytes to go.
uint32_t huge_piece(uint32_t dest_offset, uint32_t src_offset, uint32_t remaining);

// Copies `count` bytes in pieces. On flat memory a segment is each 64 KB-aligned range of
// addresses, so a pointer's offset is its low 16 bits and crossing a segment end is an ordinary
// pointer increment. `on_piece`, when given, sees every piece's size (for tests and tracing).
void copy_huge(void* dest, const void* src, uint32_t count,
               void (*on_piece)(uint32_t size, void* context) = nullptr, void* context = nullptr);

}  // namespace zj
