// The bit reader: taking bytes into the read-ahead, and its position in the input buffer.
#include "bit_reader.h"

#include <bit>

namespace zj {

void reader_start(bit_reader& r, const uint8_t* data, size_t size, size_t offset, int bit_index) {
    r.data = data;
    r.size = size;
    r.next = offset;
    r.bits = 0;
    r.count = 0;
    r.skipped = 0;
    reader_fill(r);
    int drop = 7 - (bit_index & 7);
    reader_skip(r, drop);
}

// The bytes that still hold unread bits are the newest ceil(count / 8) taken; each of them
// occupied one byte of the buffer, plus one for the byte skipped after it.
bit_position reader_position(const bit_reader& r) {
    int held = (r.count + 7) >> 3;
    // Skipped bytes are rare in the read-ahead: most positions need no count of them.
    uint32_t recent = held ? r.skipped & ((1u << held) - 1) : 0;
    uint32_t skips = recent ? std::popcount(recent) : 0;
    bit_position p;
    p.offset = r.next - size_t(held) - skips;
    p.bit_index = (r.count & 7) ? (r.count & 7) - 1 : 7;
    return p;
}

}  // namespace zj
