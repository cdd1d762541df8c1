// Block decoding: DC difference with prediction (F.2.2.1), then the AC run/size symbols
// (F.2.2.2), each code found through the lookahead table or the full search.
//
// Two forms share the symbol steps. Where the input buffer holds more than a block can possibly
// take, the block is decoded with the read-ahead topped up before every three symbols with no
// test against the buffer's end; elsewhere (the last bytes of the buffer) each top-up is
// bounded by the bytes the buffer holds, as the bit reader's own does. Only the coefficients a
// symbol places are written, after one clear of the block (a ZRL places its sixteenth zero).
#include "block_decoder.h"

#include <cstring>

#include "huffman.h"
#include "inverse_dct.h"

namespace zj {

namespace {

using namespace lookahead;

// A copy of natural_order local to this library, reached without an indirection.
struct local_order {
    uint8_t v[64];
    constexpr local_order() : v() {
        for (int k = 0; k < 64; ++k) v[k] = natural_order[k];
    }
};
constexpr local_order natural_place{};

constexpr uint8_t identity_order[64] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
    22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
    44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};

// The most input one block can take: 64 symbols of at most 16 code and 16 extra bits and the
// 64 bits held ahead, every byte of them followed by a skipped byte, and the bytes the last
// top-up looks at.
constexpr size_t block_input_bound = (64 * 4 + 8) * 2 + 16;

// Eight bytes as a number, the first in the most significant place.
inline uint64_t load_be64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(v);
#else
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&v);
    uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r = (r << 8) | b[i];
    return r;
#endif
}

inline bool holds_ff(uint64_t v) {
    uint64_t x = ~v;  // a 0xFF byte of v is a zero byte of x
    return ((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0;
}

// The reader's state in registers for one block. In the unbounded form, `bits` may hold more
// bits below the `count` it counts: they are the next bytes' own bits (a top-up only ever puts
// there the bytes that follow, none of them 0xFF), so a later top-up ORs the same bits again.
struct block_bits {
    uint64_t bits;
    int count;
    const uint8_t* data;
    size_t next;
    size_t size;
    uint32_t skipped;
};

// Hot path: tops the read-ahead up to 56..63 bits without looking at the buffer's end (the
// caller has made sure the block's bytes all lie in the buffer); `count` is at most 63.
[[gnu::always_inline]] inline void top_up_unbounded(block_bits& b) {
    uint64_t v = load_be64(b.data + b.next);
    if (__builtin_expect(!holds_ff(v), 1)) {
        int taken = (63 - b.count) >> 3;
        b.bits |= v >> b.count;
        b.next += size_t(taken);
        b.count |= 56;
        b.skipped <<= taken;
        return;
    }
    while (b.count <= 56) {  // byte by byte; the byte after a 0xFF is never data
        uint8_t byte = b.data[b.next++];
        uint32_t skip = byte == 0xFF;
        b.next += skip;
        b.bits |= uint64_t(byte) << (56 - b.count);
        b.count += 8;
        b.skipped = (b.skipped << 1) | skip;
    }
}

// The bit reader's own top-up, bounded by the bytes the buffer holds.
inline void top_up_bounded(block_bits& b) {
    bit_reader r{b.data, b.size, b.next, b.bits, b.count, b.skipped};
    reader_fill(r);
    b.bits = r.bits;
    b.count = r.count;
    b.next = r.next;
    b.skipped = r.skipped;
}

template <bool unbounded>
[[gnu::always_inline]] inline void top_up(block_bits& b) {
    if constexpr (unbounded)
        top_up_unbounded(b);
    else if (b.count < 32)
        top_up_bounded(b);
}

[[gnu::always_inline]] inline void skip_bits(block_bits& b, int n) {
    b.bits <<= n;
    b.count -= n;
}

// n bits (0..16) as an unsigned number.
[[gnu::always_inline]] inline uint32_t take_bits(block_bits& b, int n) {
    if (n == 0) return 0;
    uint32_t v = uint32_t(b.bits >> (64 - n));
    skip_bits(b, n);
    return v;
}

[[gnu::always_inline]] inline uint32_t entry_for(const uint32_t* table, const block_bits& b) {
    return table[b.bits >> (64 - lookahead_bits)];
}

// What the full search for one symbol leaves: the reader, the next place, and whether the
// block goes on.
struct symbol_result {
    block_bits b;
    int k;
    bool go_on;
};

// A symbol whose code is longer than the lookahead prefix: the full search, then its extra
// bits. The block ends at EOB, at a window that matches no code and at a place beyond 63; at
// least 32 bits are held. Out of line, with the reader passed by value, so that the hot loop
// keeps its own in registers.
template <bool natural>
[[gnu::noinline]] symbol_result searched_symbol(block_bits b, const ac_huffman_table& ac, int k,
                                                int16_t* __restrict out) {
    constexpr const uint8_t* place = natural ? natural_place.v : identity_order;
    int index = 0;
    int length = ac_search(ac, uint16_t(b.bits >> 48), index);
    if (length < 0) return {b, k, false};  // no code matches
    int rs = ac.value[index];
    skip_bits(b, length);
    if (rs == 0) return {b, k, false};                 // end of block
    if (rs == 0xF0) return {b, k + 16, k + 16 <= 63};  // sixteen zeros
    int size = rs & 15;
    k += rs >> 4;
    if (k > 63) return {b, k, false};  // would land beyond the block
    out[place[k]] = extend(take_bits(b, size), size);
    ++k;
    return {b, k, k <= 63};
}

// One symbol of the hot loop. A whole entry is stored at once; a partial one takes its extra
// bits after the code, or the full search. Returns false when the block ends (EOB, no matching
// code, a place beyond 63); `slow` is set when the symbol may have taken more than a whole
// entry's bits (the caller tops up after it). At least 32 bits are held.
template <bool natural>
[[gnu::always_inline]] inline bool ac_symbol(block_bits& b, const ac_huffman_table& ac,
                                             const uint32_t* __restrict table, int& k,
                                             int16_t* __restrict out, bool& slow) {
    constexpr const uint8_t* place = natural ? natural_place.v : identity_order;
    uint32_t e = entry_for(table, b);
    int run = int(e >> run_shift) & int(run_mask);
    if (__builtin_expect((e & partial) != 0, 0)) {
        slow = true;
        int length = int(e >> code_length_shift) & int(code_length_mask);
        if (length == 0) {
            symbol_result r = searched_symbol<natural>(b, ac, k, out);
            b = r.b;
            k = r.k;
            return r.go_on;
        }
        skip_bits(b, length);
        if (e & end_of_block) return false;
        k += run;
        if (k > 63) return false;  // would land beyond the block
        int size = int(e >> value_shift);
        out[place[k]] = extend(take_bits(b, size), size);
        ++k;
        return k <= 63;
    }
    k += run;
    if (__builtin_expect(k > 63, 0)) {  // would land beyond the block: its code only
        skip_bits(b, int(e >> code_length_shift) & int(code_length_mask));
        return false;
    }
    skip_bits(b, int(e & consumed_mask));
    out[place[k]] = int16_t(e >> value_shift);
    ++k;
    return k <= 63;
}

// The DC difference (F.2.2.1); false when the block ends at its code (no code matches, or a
// category above 16).
inline bool dc_difference(block_bits& b, const dc_huffman_table& dc, int16_t& difference) {
    uint32_t e = entry_for(dc.decoded, b);
    if (__builtin_expect((e & partial) == 0, 1)) {
        skip_bits(b, int(e & consumed_mask));
        difference = int16_t(e >> value_shift);
        return true;
    }
    int length = int(e >> code_length_shift) & int(code_length_mask);
    int size;
    if (length == 0) {
        int i = dc_search(dc, uint16_t(b.bits >> 48));
        if (i >= dc.count) return false;  // no code matches
        length = dc.length[i];
        size = dc.value[i];
    } else {
        size = int(e >> value_shift);
    }
    skip_bits(b, length);
    if (size > 16) return false;
    difference = extend(take_bits(b, size), size);
    return true;
}

// Coefficient k is stored at place[k]: zigzag order (identity) or natural order. The order is
// chosen by a flag rather than by the table's address, which not every compiler accepts as a
// template argument when the table is a member of a constant.
template <bool natural, bool unbounded>
int16_t decode_block_with(block_bits& b, int16_t predictor, const dc_huffman_table& dc,
                          const ac_huffman_table& ac, int16_t* __restrict out) {
    const uint32_t* __restrict table = ac.decoded;
    std::memset(out, 0, 64 * sizeof(int16_t));

    top_up<unbounded>(b);
    int16_t difference = 0;
    if (!dc_difference(b, dc, difference)) {
        out[0] = predictor;
        return predictor;
    }
    predictor = int16_t(predictor + difference);
    out[0] = predictor;

    // Hot loop: three symbols per top-up in the unbounded form. After a top-up at least 56
    // bits are held; a whole entry takes at most lookahead_bits (11) of them, so after two
    // whole entries the third symbol still finds the 31 that any symbol may need. The bounded
    // form tops up to its 32 before every symbol.
    static_assert(56 - 2 * lookahead_bits >= 31, "three symbols must fit one top-up");
    int k = 1;
    for (;;) {
        top_up<unbounded>(b);
        bool slow = false;
        if (!ac_symbol<natural>(b, ac, table, k, out, slow)) break;
        if (slow) continue;
        if constexpr (!unbounded) top_up<false>(b);
        if (!ac_symbol<natural>(b, ac, table, k, out, slow)) break;
        if (slow) continue;
        if constexpr (!unbounded) top_up<false>(b);
        if (!ac_symbol<natural>(b, ac, table, k, out, slow)) break;
    }
    return predictor;
}

template <bool natural>
int16_t decode_block_into(bit_reader& reader, int16_t predictor, const dc_huffman_table& dc,
                          const ac_huffman_table& ac, int16_t* coefficients) {
    block_bits b{reader.bits, reader.count, reader.data, reader.next, reader.size, reader.skipped};
    if (b.count < 64 && reader.next + block_input_bound <= reader.size) {
        predictor = decode_block_with<natural, true>(b, predictor, dc, ac, coefficients);
        // Only the counted bits stay: the bit reader keeps none below them.
        b.bits = b.count ? b.bits & (~uint64_t(0) << (64 - b.count)) : 0;
    } else {
        predictor = decode_block_with<natural, false>(b, predictor, dc, ac, coefficients);
    }
    reader.bits = b.bits;
    reader.count = b.count;
    reader.next = b.next;
    reader.skipped = b.skipped;
    return predictor;
}

}  // namespace

int16_t decode_block(bit_reader& r, int16_t predictor, int table_class, int16_t coefficients[64]) {
    return decode_block_into<false>(r, predictor, dc_tables[table_class & 1],
                                    ac_tables[table_class & 1], coefficients);
}

int16_t decode_block_natural(bit_reader& r, int16_t predictor, int table_class,
                             int16_t coefficients[64]) {
    return decode_block_into<true>(r, predictor, dc_tables[table_class & 1],
                                   ac_tables[table_class & 1], coefficients);
}

int16_t decode_block_with(bit_reader& r, int16_t predictor, const dc_huffman_table& dc,
                          const ac_huffman_table& ac, int16_t coefficients[64]) {
    return decode_block_into<false>(r, predictor, dc, ac, coefficients);
}

}  // namespace zj
