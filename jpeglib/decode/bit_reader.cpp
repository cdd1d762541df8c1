// The bit reader: taking bytes into the read-ahead, and its position in the input buffer.
#include "bit_reader.h"

#include <bit>

namespace zj {

namespace {

// True when any byte of v is 0xFF.
inline bool has_ff_byte(uint64_t v) {
    uint64_t x = ~v;
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

inline uint64_t load_big_endian(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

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

// Hot path: eight plain bytes at once when none of them is 0xFF; otherwise byte by byte, each
// 0xFF making the reader pass over the byte after it whatever it holds (a stuffed zero, or the
// second byte of a marker that the data ran into).
void reader_fill(bit_reader& r) {
    int room = (64 - r.count) >> 3;
    if (room == 0) return;
    if (r.next + 8 <= r.size) {
        uint64_t v = load_big_endian(r.data + r.next);
        if (!has_ff_byte(v)) {
            r.bits |= (v >> (64 - 8 * room)) << (64 - r.count - 8 * room);
            r.count += 8 * room;
            r.next += size_t(room);
            r.skipped <<= room;
            return;
        }
    }
    while (r.count <= 56) {
        uint8_t b = r.next < r.size ? r.data[r.next] : 0;
        ++r.next;
        uint32_t skip = 0;
        if (b == 0xFF) {
            ++r.next;
            skip = 1;
        }
        r.bits |= uint64_t(b) << (56 - r.count);
        r.count += 8;
        r.skipped = (r.skipped << 1) | skip;
    }
}

// The bytes that still hold unread bits are the newest ceil(count / 8) taken; each of them
// occupied one byte of the buffer, plus one for the byte skipped after it.
bit_position reader_position(const bit_reader& r) {
    int held = (r.count + 7) >> 3;
    uint32_t skips = held ? std::popcount(r.skipped & ((1u << held) - 1)) : 0;
    bit_position p;
    p.offset = r.next - size_t(held) - skips;
    p.bit_index = (r.count & 7) ? (r.count & 7) - 1 : 7;
    return p;
}

}  // namespace zj
