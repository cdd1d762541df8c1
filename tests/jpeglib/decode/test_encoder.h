// A small baseline entropy coder for test streams: canonical codes from BITS/HUFFVAL, bits
// written most significant first with a 0x00 stuffed after every 0xFF, padding with ones.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zj_test {

// The table holds 16 counts, one per code length, followed by the symbols in code order. With one
// code of length 2 and two of length 3, the codes are 00, then (0 + 1) << 1 = 010, then 011.
struct code_book {
    uint32_t code[256] = {};
    int length[256] = {};  // 0: symbol absent
    explicit code_book(const uint8_t* table) {
        uint32_t c = 0;
        int k = 0;
        for (int l = 1; l <= 16; ++l) {
            for (int j = 0; j < table[l - 1]; ++j, ++k, ++c) {
                code[table[16 + k]] = c;
                length[table[16 + k]] = l;
            }
            c <<= 1;
        }
    }
};

// The accumulator holds fewer than 8 bits between calls. A put of 0 bits writes nothing, which is
// what a zero DC difference needs for its magnitude; an absent symbol, having length 0, also
// vanishes silently.
struct bit_writer {
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;
    int used = 0;
    bool stuff = true;

    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            acc = (acc << 1) | ((value >> i) & 1);
            if (++used == 8) emit();
        }
    }
    void emit() {
        bytes.push_back(uint8_t(acc));
        if (stuff && uint8_t(acc) == 0xFF) bytes.push_back(0x00);
        acc = 0;
        used = 0;
    }
    // On a byte boundary this adds nothing, so it can be called before every marker.
    void pad() {
        while (used != 0) put(1, 1);
    }
    // The bytes go out unstuffed and ahead of any bits still in the accumulator, so call pad()
    // first.
    void raw(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); }
};

inline int category(int v) {
    int a = std::abs(v), s = 0;
    while (a) {
        ++s;
        a >>= 1;
    }
    return s;
}
// Negative values are stored offset by 2^s - 1: -5 has s = 3 and becomes -5 + 7 = 2, bits 010. The
// leading 0 marks it as negative.
inline uint32_t magnitude_bits(int v, int s) {
    return uint32_t(v >= 0 ? v : v + (1 << s) - 1);
}

// Encodes a block (zigzag order) given the DC difference.
inline void encode_block(bit_writer& w, const code_book& dc, const code_book& ac, int dc_diff,
                         const int16_t coefficients[64]) {
    int s = category(dc_diff);
    w.put(dc.code[s], dc.length[s]);
    w.put(magnitude_bits(dc_diff, s), s);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        int v = coefficients[k];
        if (v == 0) {
            ++run;
            continue;
        }
        // A run of 20 zeros becomes one 0xF0 code and a remaining run of 4. Only a later non-zero
        // coefficient triggers this; trailing zeros are covered by the single end code.
        while (run >= 16) {
            w.put(ac.code[0xF0], ac.length[0xF0]);
            run -= 16;
        }
        s = category(v);
        int rs = (run << 4) | s;
        w.put(ac.code[rs], ac.length[rs]);
        w.put(magnitude_bits(v, s), s);
        run = 0;
    }
    // A block whose last coefficient is non-zero has no end code.
    if (run > 0) w.put(ac.code[0], ac.length[0]);
}

}  // namespace zj_test
