// The bit reader over the entropy-coded data in the input buffer (ISO/IEC 10918-1 F.2.2.4,
// F.2.2.5): bits most significant first, and the byte after every 0xFF is never data.
//
// The reader keeps up to 64 bits read ahead with the skipped bytes already removed, but its
// position is always known in the terms the scan loop uses: the offset of the byte that holds
// the next unread bit and that bit's index (7: the byte's most significant bit). A position
// never stands on the byte that follows a 0xFF, so a refill that moves the unread tail of the
// buffer to its front never separates a 0xFF from the byte it makes the reader skip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zj {

struct bit_reader {
    const uint8_t* data = nullptr;  // the input buffer
    size_t size = 0;                // bytes of it that may be read; beyond them the reader sees 0
    size_t next = 0;                // offset of the next byte to take into `bits`
    uint64_t bits = 0;              // read-ahead bits, the next one in the most significant bit
    int count = 0;                  // read-ahead bits held
    uint32_t skipped = 0;           // per byte taken, newest in bit 0: a skipped byte followed it
};

struct bit_position {
    size_t offset;  // byte holding the next unread bit
    int bit_index;  // 7..0
};

// Starts (or restarts after a refill) the reader at `offset` of `data`, before bit `bit_index`.
void reader_start(bit_reader& r, const uint8_t* data, size_t size, size_t offset,
                  int bit_index = 7);

// Where the reader stands, for the scan loop's refill test and for the restart check.
bit_position reader_position(const bit_reader& r);

// Takes bytes into the read-ahead until it holds at least 57 bits (defined below: inlined).
inline void reader_fill(bit_reader& r);

// ---- Hot path -----------------------------------------------------------------------------
// The next 16 bits; the caller has made sure at least 16 are held.
inline uint16_t reader_peek16(const bit_reader& r) {
    return uint16_t(r.bits >> 48);
}

inline void reader_skip(bit_reader& r, int n) {
    r.bits <<= n;
    r.count -= n;
}

// Takes n bits (0..16) as an unsigned number; the caller has made sure they are held.
inline uint32_t reader_take(bit_reader& r, int n) {
    if (n == 0) return 0;
    uint32_t v = uint32_t(r.bits >> (64 - n));
    reader_skip(r, n);
    return v;
}

inline void reader_ensure32(bit_reader& r) {
    if (r.count < 32) reader_fill(r);
}

// Reference-compatible primitives: peek 16 bits, and consume n bits (1..16; 0 gives 0).
inline uint16_t peek16(bit_reader& r) {
    reader_ensure32(r);
    return reader_peek16(r);
}
inline uint32_t consume(bit_reader& r, int n) {
    reader_ensure32(r);
    return reader_take(r, n);
}

// Hot path: eight plain bytes at once when none of them is 0xFF; otherwise byte by byte, each
// 0xFF making the reader pass over the byte after it whatever it holds (a stuffed zero, or the
// second byte of a marker that the data ran into).
inline void reader_fill(bit_reader& r) {
    int room = (64 - r.count) >> 3;
    if (room == 0) return;
    if (r.next + 8 <= r.size) {
        uint64_t v;  // the eight bytes, the first in the most significant place
        std::memcpy(&v, r.data + r.next, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        v = __builtin_bswap64(v);
#else
        {
            const uint8_t* p = r.data + r.next;
            v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
        }
#endif
        uint64_t x = ~v;  // a 0xFF byte of v is a zero byte of x
        if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) {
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

}  // namespace zj
