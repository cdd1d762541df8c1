// Block decoding: DC difference with prediction (F.2.2.1), then the AC run/size symbols
// (F.2.2.2), each code found through the lookahead table or the full search.
#include "block_decoder.h"

#include <cstring>

#include "huffman.h"
#include "inverse_dct.h"

namespace zj {

namespace {

constexpr int lookahead_shift = 16 - lookahead_bits;

// F.2.2.1 EXTEND: an s-bit value whose top bit is 0 stands for r - 2^s + 1 (16-bit arithmetic).
inline int16_t extend(uint32_t r, int s) {
    if (s == 0) return 0;
    if ((r >> (s - 1)) == 0) return int16_t(r - (1u << s) + 1);
    return int16_t(r);
}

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

// Coefficient k is stored at place[k]: zigzag order (identity) or natural order. The order is
// chosen by a flag rather than by the table's address, which not every compiler accepts as a
// template argument when the table is a member of a constant.
template <bool natural>
int16_t decode_block_into(bit_reader& reader, int16_t predictor, int table_class,
                          int16_t coefficients[64]) {
    constexpr const uint8_t* place = natural ? natural_place.v : identity_order;
    // The reader's state lives in registers for the block and is stored back once at its end.
    bit_reader r = reader;
    struct store_back {
        bit_reader& to;
        const bit_reader& from;
        ~store_back() { to = from; }
    } store{reader, r};

    const dc_huffman_table& dc = dc_tables[table_class & 1];
    const ac_huffman_table& ac = ac_tables[table_class & 1];
    // The coefficient stores cannot change the tables: saying so lets the table addresses stay
    // in registers through the block.
    const uint32_t* __restrict decoded = ac.decoded;
    const uint16_t* __restrict fast = ac.fast;
    int16_t* __restrict out = coefficients;
    std::memset(out, 0, 64 * sizeof(int16_t));

    // DC: the code, then s bits of difference.
    reader_ensure32(r);
    uint16_t window = reader_peek16(r);
    int i = dc.fast[window >> lookahead_shift] - 1;
    if (i < 0) {
        i = dc_search(dc, window);
        if (i >= dc.count) {  // no code matches
            out[0] = predictor;
            return predictor;
        }
    }
    reader_skip(r, dc.length[i]);
    int s = dc.value[i];
    if (s > 16) {
        out[0] = predictor;
        return predictor;
    }
    predictor = int16_t(predictor + extend(reader_take(r, s), s));
    out[0] = predictor;

    // AC: hot loop.
    for (int k = 1; k <= 63;) {
        reader_ensure32(r);
        window = reader_peek16(r);
        uint32_t d = decoded[window >> lookahead_shift];
        if (d) {  // code and value in one look-up
            k += int(d >> 10) & 15;
            if (k > 63) {  // would land beyond the block
                reader_skip(r, int(d >> 5) & 31);
                break;
            }
            reader_skip(r, int(d & 31));
            out[place[k]] = int16_t(d >> 16);
            ++k;
            continue;
        }
        int length, rs;
        uint16_t f = fast[window >> lookahead_shift];
        if (f) {
            length = f >> 8;
            rs = f & 0xFF;
        } else {
            int index = 0;
            length = ac_search(ac, window, index);
            if (length < 0) break;  // no code matches
            rs = ac.value[index];
        }
        reader_skip(r, length);
        if (rs == 0) break;  // end of block
        if (rs == 0xF0) {    // sixteen zeros
            k += 16;
            continue;
        }
        k += rs >> 4;
        if (k > 63) break;  // would land beyond the block
        s = rs & 15;
        out[place[k]] = extend(reader_take(r, s), s);
        ++k;
    }
    return predictor;
}

}  // namespace

int16_t decode_block(bit_reader& r, int16_t predictor, int table_class, int16_t coefficients[64]) {
    return decode_block_into<false>(r, predictor, table_class, coefficients);
}

int16_t decode_block_natural(bit_reader& r, int16_t predictor, int table_class,
                             int16_t coefficients[64]) {
    return decode_block_into<true>(r, predictor, table_class, coefficients);
}

}  // namespace zj
