// copy_huge: pieces never cross a 64 KB boundary on either side.
#include "copy_huge.h"

#include <algorithm>
#include <cstring>

namespace zj {

uint32_t huge_piece(uint32_t dest_offset, uint32_t src_offset, uint32_t remaining) {
    // The larger offset is nearer its segment's end, so it sets the room: offsets 0xFFF0 and
    // 0x0010 leave 16 bytes. Room is at least 1, so the loop in copy_huge always advances.
    uint32_t room = 65536 - std::max(dest_offset & 0xFFFF, src_offset & 0xFFFF);
    return std::min({remaining, huge_piece_limit, room});
}

void copy_huge(void* dest, const void* src, uint32_t count, void (*on_piece)(uint32_t, void*),
               void* context) {
    auto* d = static_cast<uint8_t*>(dest);
    auto* s = static_cast<const uint8_t*>(src);
    while (count > 0) {
        // Cutting the addresses to 32 bits loses nothing, as huge_piece uses only their low 16.
        uint32_t piece = huge_piece(uint32_t(reinterpret_cast<uintptr_t>(d)),
                                    uint32_t(reinterpret_cast<uintptr_t>(s)), count);
        std::memmove(d, s, piece);
        if (on_piece) on_piece(piece, context);
        d += piece;
        s += piece;
        count -= piece;
    }
}

}  // namespace zj
