// Progressive decoding of one block (G.1.2), its coefficients in zigzag order (the order the
// bands and correction bits follow). Every symbol's code is found through the table's
// lookahead entry when its code is short (the common case) and by the full search otherwise.
#include "progressive_blocks.h"

#include "block_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zj {

namespace {

using namespace lookahead;

inline uint32_t entry_of(const uint32_t* table, const bit_reader& r) {
    return table[r.bits >> (64 - lookahead_bits)];
}

inline int code_length(uint32_t e) {
    return int(e >> code_length_shift) & int(code_length_mask);
}

// The run/size symbol of an AC code (its extra bits left in the reader): false when the window
// matches no code. At least 32 bits are held.
inline bool read_run_size(bit_reader& r, const ac_huffman_table& ac, int& run, int& size) {
    uint32_t e = entry_of(ac.decoded, r);
    int length = code_length(e);
    if (length == 0) {
        int index = 0;
        length = ac_search(ac, reader_peek16(r), index);
        if (length <= 0) return false;
        run = ac.value[index] >> 4;
        size = ac.value[index] & 15;
    } else if (e & end_of_block) {
        run = size = 0;
    } else {
        run = int(e >> run_shift) & int(run_mask);
        size = (e & partial) ? int(e >> value_shift) : int(e & consumed_mask) - length;
    }
    reader_skip(r, length);
    return true;
}

// A correction bit (G.1.2.3): a coefficient whose bit Al is still 0 moves away from zero by it.
// Hot path: one bit, the read-ahead topped up only when it is empty.
inline void refine(bit_reader& r, int16_t& c, int p1) {
    if (r.count < 1) reader_fill(r);
    if (reader_take(r, 1) && (c & p1) == 0) c = int16_t(c >= 0 ? c + p1 : c - p1);
}

// The places of the block's non-zero coefficients, bit k for coefficient k.
inline uint64_t non_zero_places(const int16_t block[64]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i* v = reinterpret_cast<const __m128i*>(block);
    uint64_t places = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i zeros = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_loadu_si128(v + 2 * i), zero),
                                        _mm_cmpeq_epi16(_mm_loadu_si128(v + 2 * i + 1), zero));
        places |= uint64_t(~uint32_t(_mm_movemask_epi8(zeros)) & 0xFFFF) << (16 * i);
    }
    return places;
#else
    uint64_t places = 0;
    for (int k = 0; k < 64; ++k) places |= uint64_t(block[k] != 0) << k;
    return places;
#endif
}

}  // namespace

int16_t decode_dc_first(bit_reader& r, const dc_huffman_table& dc, int16_t predictor, int al,
                        int16_t block[64]) {
    reader_ensure32(r);
    uint32_t e = entry_of(dc.decoded, r);
    int16_t difference = 0;
    if (!(e & partial)) {
        reader_skip(r, int(e & consumed_mask));
        difference = int16_t(e >> value_shift);
    } else {
        int length = code_length(e), size;
        if (length == 0) {
            int i = dc_search(dc, reader_peek16(r));
            if (i >= dc.count) return predictor;  // no code matches
            length = dc.length[i];
            size = dc.value[i];
        } else {
            size = int(e >> value_shift);
        }
        reader_skip(r, length);
        if (size <= 16) {
            reader_ensure32(r);
            difference = extend(reader_take(r, size), size);
        }
    }
    predictor = int16_t(predictor + difference);
    block[0] = int16_t(predictor * (1 << al));
    return predictor;
}

void decode_dc_refine(bit_reader& r, int al, int16_t block[64]) {
    reader_ensure32(r);
    if (reader_take(r, 1)) block[0] = int16_t(block[0] | (1 << al));
}

void decode_ac_first(bit_reader& r, const ac_huffman_table& ac, int ss, int se, int al,
                     uint32_t& eob_run, int16_t block[64]) {
    if (eob_run) {
        --eob_run;
        return;
    }
    const uint32_t* table = ac.decoded;
    for (int k = ss; k <= se;) {
        reader_ensure32(r);
        uint32_t e = entry_of(table, r);
        // Hot path: a whole entry holds the coefficient with its extra bits.
        if (!(e & partial) && (e >> value_shift) != 0) {
            reader_skip(r, int(e & consumed_mask));
            k += int(e >> run_shift) & int(run_mask);
            if (k > se) return;
            block[k] = int16_t(int16_t(e >> value_shift) * (1 << al));
            ++k;
            continue;
        }
        int run = 0, size = 0;
        if (!read_run_size(r, ac, run, size)) return;
        if (size) {
            k += run;
            if (k > se) return;
            reader_ensure32(r);
            block[k] = int16_t(extend(reader_take(r, size), size) * (1 << al));
            ++k;
        } else if (run == 15) {
            k += 16;  // sixteen zero coefficients
        } else {
            // EOBn: this band ends here, and the next 2^n - 1 + (n extra bits) bands too.
            eob_run = (1u << run) - 1;
            if (run) {
                reader_ensure32(r);
                eob_run += reader_take(r, run);
            }
            return;
        }
    }
}

void decode_ac_refine(bit_reader& r, const ac_huffman_table& ac, int ss, int se, int al,
                      uint32_t& eob_run, int16_t block[64]) {
    const int p1 = 1 << al;
    int k = ss;
    if (eob_run == 0) {
        for (; k <= se; ++k) {
            reader_ensure32(r);
            int run = 0, size = 0;
            if (!read_run_size(r, ac, run, size)) return;
            int value = 0;
            if (size) {  // a new coefficient of magnitude 1 (any other size is read as 1)
                reader_ensure32(r);
                value = reader_take(r, 1) ? p1 : -p1;
            } else if (run != 15) {
                eob_run = 1u << run;  // counts this block
                if (run) {
                    reader_ensure32(r);
                    eob_run += reader_take(r, run);
                }
                break;
            }
            // Past `run` zero coefficients (correcting the non-zero ones on the way) to the
            // place of the new one; a ZRL passes sixteen zeros.
            for (; k <= se; ++k) {
                int16_t& c = block[k];
                if (c != 0) {
                    refine(r, c, p1);
                } else {
                    if (run == 0) break;
                    --run;
                }
            }
            if (value && k <= se) block[k] = int16_t(value);
        }
    }
    if (eob_run > 0) {
        // The rest of the band in an end-of-band run: corrections only.
        // Hot path: only the non-zero coefficients from k to se, in order.
        uint64_t band = (~uint64_t(0) >> (63 - se)) & (~uint64_t(0) << k);
        for (uint64_t places = non_zero_places(block) & band; places; places &= places - 1)
            refine(r, block[__builtin_ctzll(places)], p1);
        --eob_run;
    }
}

}  // namespace zj
