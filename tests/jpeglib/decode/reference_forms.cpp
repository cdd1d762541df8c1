/*
 * Decodes JPEG entropy-coded data into pixels in plain, slow steps, giving the tests results to
 * hold the product's stages against. The reader keeps a byte position and a bit index; the restart
 * check and block decoder advance it, using Huffman tables that must have been derived beforehand.
 * The inverse DCT turns the zigzag-ordered coefficients into samples, which the caller places in
 * blocks 0 to 2 of its sets. Writing a colour MCU then works inside those sets: it spreads the
 * chroma, converts to RGB, packs if needed and copies to the rows.
 */
#include "reference_forms.h"

#include <cstring>

#include "decode/huffman.h"
#include "zivojpeg.h"

namespace zj_test {

// ---- Bit reader ---------------------------------------------------------------------------
uint16_t reference_reader::window(bool& stuffing) {
    // Builds the next 16 bits from up to three data bytes, skipping the byte after each 0xFF. Here
    // q follows the index of the last byte taken, or of the skipped one behind it, and stuffing
    // tells consume() that such a skip occurred.
    stuffing = false;
    size_t p = pos;
    uint8_t b0 = at(p), b1 = at(p + 1);
    size_t q = p + 1;
    // The position rests on a stuffed zero when the previous read ended exactly at the 0xFF before
    // it. This moves pos for good, even when called from peek16().
    if (b0 == 0x00 && p != 0 && at(p - 1) == 0xFF) {
        ++pos;
        p = pos;
        b0 = b1;
        b1 = at(p + 1);
        ++q;
    }
    if (b0 == 0xFF) {
        stuffing = true;
        ++q;
        b1 = at(q);
    }
    if (b1 == 0xFF) {
        stuffing = true;
        ++q;
    }
    uint16_t w = uint16_t(b0 * 256 + b1);
    // bit is the index of the next unread bit, 7 being the top. At bit 4 three bits are used up,
    // so the window shifts left by 3 and the third byte gives its top 3 bits.
    if (bit != 7) w = uint16_t(uint16_t(w << (7 - bit)) | (at(q + 1) >> (bit + 1)));
    return w;
}

uint16_t reference_reader::peek16() {
    bool stuffing;
    return window(stuffing);
}

uint32_t reference_reader::consume(int n) {
    // Returns before window(), so reading zero bits does not even step over a stuffed zero.
    if (n == 0) return 0;
    bool stuffing;
    uint16_t w = window(stuffing);
    uint32_t result = uint32_t(w) >> (16 - n);
    size_t bytes = size_t(n >> 3);
    // The skipped bytes count only if the read goes past the byte before them. For FF 00 A5 at bit
    // 3, reading 6 bits takes 4 from FF and 2 from A5: pos moves by 2 and bit becomes 5.
    if (stuffing && n - 1 > bit) {
        bool first_ff = at(pos) == 0xFF;
        if (first_ff) ++bytes;
        if (n - 1 - 8 > 0 && n - 1 - 8 > bit) {
            size_t second = pos + 1 + (first_ff ? 1 : 0);
            if (at(second) == 0xFF) ++bytes;
        }
    }
    pos += bytes;
    bit -= n % 8;
    if (bit < 0) {
        ++pos;
        bit += 8;
    }
    return result;
}

size_t reference_reader::normalised_offset() const {
    // The reader can stop on the stuffed zero after using up a 0xFF; this gives the offset of the
    // next data byte without moving the reader.
    if (bit == 7 && pos != 0 && at(pos) == 0x00 && at(pos - 1) == 0xFF) return pos + 1;
    return pos;
}

// Returns 1 to 8 for markers 0xD0 to 0xD7, and 0 when none was taken. On the early returns the
// reader and predictors are untouched.
int reference_restart_check(reference_reader& r, int16_t predictors[3]) {
    if (r.at(r.pos) != 0xFF) {
        // The current byte may hold just leftover padding bits; it is dropped only if a marker,
        // not a stuffed 0xFF, comes next.
        if (r.at(r.pos + 1) == 0xFF && r.at(r.pos + 2) != 0x00)
            ++r.pos;
        else
            return 0;
    }
    // FF 00 is data, so it is skipped only when another 0xFF follows that is not itself stuffed.
    if (r.at(r.pos) == 0xFF && r.at(r.pos + 1) == 0x00) {
        if (r.at(r.pos + 2) != 0xFF) return 0;
        if (r.at(r.pos + 3) == 0x00) return 0;
        r.pos += 2;
    }
    // From here on the state is reset even if the marker turns out not to be a restart marker, in
    // which case the result is still 0.
    r.bit = 7;
    predictors[0] = predictors[1] = predictors[2] = 0;
    while (r.at(r.pos) == 0xFF && r.at(r.pos + 1) == 0xFF) ++r.pos;
    uint8_t m = r.at(r.pos + 1);
    if (r.at(r.pos) == 0xFF && m >= 0xD0 && m <= 0xD7) {
        r.pos += 2;
        return (m & 0x0F) + 1;
    }
    return 0;
}

// ---- Block decoding -----------------------------------------------------------------------
namespace {
const uint16_t mask[17] = {0,   1,    3,    7,    15,   31,    63,    127,  255,
                           511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
uint16_t extend_word(int s) {
    return uint16_t(0xFFFF << s);
}

int16_t receive(reference_reader& r, int s) {
    uint32_t v = r.consume(s);
    // A clear top bit means a negative value: for s = 3 the bits 010 give 0xFFF8 | 3 = 0xFFFB,
    // which is -5, while 101 stays 5.
    if (s != 0 && (v >> (s - 1)) == 0) return int16_t(extend_word(s) | uint16_t(v + 1));
    return int16_t(v);
}
}  // namespace

// Writes the coefficients in zigzag order and returns the DC value, which the caller passes in as
// p for the component's next block.
int16_t reference_decode_block(reference_reader& r, int16_t p, int c, int16_t coefficients[64]) {
    const zj::dc_huffman_table& dc = zj::dc_tables[c];
    const zj::ac_huffman_table& ac = zj::ac_tables[c];
    for (int k = 0; k < 64; ++k) coefficients[k] = 0;

    uint16_t w = r.peek16();
    // The codes are compared with a full 16-bit window, so they stand left-aligned and ascending;
    // the search stops at the last one not above w.
    int i = 0;
    while (i < dc.count && dc.code[i + 1] <= w) ++i;
    if (i >= dc.count) {  // matches no code: the block ends
        coefficients[0] = p;
        return p;
    }
    r.consume(dc.length[i]);
    int s = dc.value[i];
    if (s > 16) {
        coefficients[0] = p;
        return p;
    }
    p = int16_t(p + receive(r, s));
    coefficients[0] = p;

    int k = 1;
    while (k <= 63) {
        w = r.peek16();
        int l = 0;
        while (l < 17 && ac.first[l + 1] <= w) ++l;
        if (l == 17) break;
        // Distance from the first code of this length, plus the number of shorter codes. If
        // first[4] is 0xA000 and shorter[4] is 3, the window 0xB400 gives 1 + 3 = 4.
        int index = ((uint16_t(w - ac.first[l]) >> (16 - l)) & mask[l]) + ac.shorter[l];
        if (index >= ac.count) break;
        r.consume(l);
        int rs = ac.value[index];
        if (rs == 0) break;
        // Sixteen zeros with no value bits behind them; the block is already cleared, so only k
        // moves.
        if (rs == 0xF0) {
            k += 16;
            continue;
        }
        k += rs >> 4;
        // A run past the end finishes the block with its value bits left unread.
        if (k > 63) break;
        s = rs & 15;
        coefficients[k] = receive(r, s);
        ++k;
    }
    return p;
}

// ---- Inverse DCT --------------------------------------------------------------------------
namespace {
const uint8_t zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                            12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                            35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                            58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
// Each is 1024 * sqrt(2) * cos(k * pi / 16), rounded, for k = 1, 2, 3, 5, 6, 7. The >> 8 leaves a
// factor of 4, matching the << 2 applied to x[0] and x[4].
const int constant_of_table[6] = {1420, 1338, 1204, 805, 554, 283};

struct multiply {
    const uint8_t* tables;
    // table index: 0 C1, 1 C2, 2 C3, 3 C5, 4 C6, 5 C7
    int16_t operator()(int table, int16_t x) const {
        // Each table has 2048 two-byte entries, starting at x = -1024; values outside are computed
        // instead.
        if (x >= -1024 && x <= 1023) {
            int16_t v;
            std::memcpy(&v, tables + table * 4096 + 2 * (x + 1024), 2);
            return v;
        }
        return int16_t((int32_t(x) * constant_of_table[table]) >> 8);
    }
};

void one_dimensional(const int16_t x[8], int s, int16_t y[8], const multiply& t) {
    // Every sum is cut to 16 bits at once, so overflow wraps at each step; the order of the terms
    // does not change the result.
    auto add = [](int a, int b) { return int16_t(a + b); };
    auto sub = [](int a, int b) { return int16_t(a - b); };
    int16_t a = int16_t(x[0] << 2), b = int16_t(x[4] << 2);
    int16_t e[4], o[4];
    e[0] = add(add(add(a, b), t(1, x[2])), t(4, x[6]));
    e[1] = sub(add(sub(a, b), t(4, x[2])), t(1, x[6]));
    e[2] = add(sub(sub(a, b), t(4, x[2])), t(1, x[6]));
    e[3] = sub(sub(add(a, b), t(1, x[2])), t(4, x[6]));
    o[0] = add(add(add(t(0, x[1]), t(2, x[3])), t(3, x[5])), t(5, x[7]));
    o[1] = sub(sub(sub(t(2, x[1]), t(5, x[3])), t(0, x[5])), t(3, x[7]));
    o[2] = add(add(sub(t(3, x[1]), t(0, x[3])), t(5, x[5])), t(2, x[7]));
    o[3] = sub(add(sub(t(5, x[1]), t(3, x[3])), t(2, x[5])), t(0, x[7]));
    for (int n = 0; n < 4; ++n) {
        int16_t sum = add(e[n], o[n]);
        int16_t difference = sub(e[n], o[n]);
        // Adds back the highest bit shifted out, which rounds, while the mirrored output is
        // floored. With s = 3, an even part of 0 and an odd part of 554 give 69 and -70.
        y[n] = int16_t((sum >> s) + ((sum >> (s - 1)) & 1));
        y[7 - n] = int16_t(difference >> s);
    }
}
}  // namespace

void reference_inverse_dct(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64],
                           const uint8_t* tables) {
    multiply t{tables};
    int16_t block[64] = {};
    // The product is cut to 16 bits, so large values wrap.
    for (int k = 0; k < 64; ++k)
        if (coefficients[k] != 0) block[zigzag[k]] = int16_t(coefficients[k] * quant[k]);
    int16_t intermediate[64];
    for (int r = 0; r < 8; ++r) {
        int16_t y[8];
        one_dimensional(block + 8 * r, 3, y, t);
        // Stored transposed, so that the second pass finds each column as eight consecutive
        // values.
        for (int n = 0; n < 8; ++n) intermediate[8 * n + r] = y[n];
    }
    for (int i = 0; i < 8; ++i) {
        int16_t y[8];
        one_dimensional(intermediate + 8 * i, 4, y, t);
        for (int n = 0; n < 8; ++n) out[8 * n + i] = y[n];
    }
}

// ---- Colour -------------------------------------------------------------------------------
void reference_upsample(int16_t* sets, int code) {
    int blocks = code == 9 ? 1 : code == 8 ? 2 : 4;
    for (int b = 1; b <= 2; ++b) {
        int16_t in[64];
        // Set 0 is both source and target, so the chroma is copied out before it is overwritten.
        std::memcpy(in, set_block(sets, 0, b), sizeof in);
        for (int k = 1; k < blocks; ++k) std::memcpy(set_block(sets, k, b), in, sizeof in);
        if (code == 9) continue;
        for (int k = 0; k < blocks; ++k) {
            int16_t* out = set_block(sets, k, b);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    int v = 0;
                    if (code == 8) v = in[8 * r + 4 * k + c / 2];
                    if (code == 13) v = in[8 * r + 2 * k + c / 4];
                    // Each set takes one 4x4 quarter and doubles it both ways: k = 3, r = 5, c = 2
                    // reads row 4 + 2, column 4 + 1, index 53.
                    if (code == 19) v = in[8 * (4 * (k / 2) + r / 2) + 4 * (k % 2) + c / 2];
                    out[8 * r + c] = int16_t(v);
                }
        }
    }
}

namespace {
int16_t word(const uint8_t* tables, uint32_t offset, int index) {
    int16_t v;
    std::memcpy(&v, tables + offset + 2 * index, 2);
    return v;
}
int limit(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

void reference_convert_set(int16_t* sets, int s, const uint8_t* tables) {
    const uint32_t colour = 0x6000;
    for (int i = 0; i < 64; ++i) {
        int16_t y = set_block(sets, s, 0)[i];
        // Clamped and shifted to 0..511, since each chroma table holds 512 words.
        int cb = limit(set_block(sets, s, 1)[i], -256, 255) + 256;
        int cr = limit(set_block(sets, s, 2)[i], -256, 255) + 256;
        // Twice the sample plus twice 128, and 1 to round the later >> 1: y = 5 gives 267, and 267
        // >> 1 = 133 when chroma adds nothing.
        int16_t e = int16_t(2 * y + 257);
        int16_t r = int16_t(int16_t(e + word(tables, colour + 3584, cr)) >> 1);
        int16_t g = int16_t(int16_t(int16_t(e - word(tables, colour + 5632, cr)) -
                                    word(tables, colour + 4608, cb)) >>
                            1);
        int16_t b = int16_t(int16_t(e + word(tables, colour + 6656, cb)) >> 1);
        set_block(sets, s, 3)[i] = word(tables, colour + 7680, limit(r, -512, 1023) + 512);
        set_block(sets, s, 4)[i] = word(tables, colour + 7680, limit(g, -512, 1023) + 512);
        set_block(sets, s, 5)[i] = word(tables, colour + 7680, limit(b, -512, 1023) + 512);
    }
}

void reference_pack16_set(int16_t* sets, int s, bool rgb565) {
    for (int i = 0; i < 64; ++i) {
        unsigned r = uint16_t(set_block(sets, s, 3)[i]);
        unsigned g = uint16_t(set_block(sets, s, 4)[i]);
        unsigned b = uint16_t(set_block(sets, s, 5)[i]);
        unsigned v = rgb565 ? ((r & 0xF8) << 8) | ((g << 3) & 0x07E0) | ((b >> 3) & 0x1F)
                            : (((r >> 1) & 0x7C) << 8) | ((g << 2) & 0x03E0) | ((b >> 3) & 0x1F);
        // The packed pixel replaces red, so all three colours are read first. Red 255, green 128,
        // blue 8 give 0xFC01 in 565 and 0x7E01 in 555.
        set_block(sets, s, 3)[i] = int16_t(uint16_t(v));
    }
}

void reference_write_mcu(int16_t* sets, int code, int format, uint8_t* const* rows,
                         uint32_t row_length, uint32_t mcu_byte_x, const uint8_t* tables) {
    struct placement {
        int blocks;
        int x16[4], x24[4], group[4];
    };
    // x16 counts pixels and is doubled to bytes below, x24 already counts bytes, and group 1
    // selects rows 8 to 15.
    placement p9{1, {0}, {0}, {0}};
    placement p8{2, {0, 8}, {0, 24}, {0, 0}};
    placement p13{4, {0, 8, 16, 24}, {0, 24, 48, 72}, {0, 0, 0, 0}};
    placement p19{4, {0, 8, 0, 8}, {0, 24, 0, 24}, {0, 0, 1, 1}};
    const placement& p = code == 9 ? p9 : code == 8 ? p8 : code == 13 ? p13 : p19;
    bool sixteen = format == RGB_565 || format == RGB_555;
    reference_upsample(sets, code);
    for (int k = 0; k < p.blocks; ++k) {
        reference_convert_set(sets, k, tables);
        if (sixteen) reference_pack16_set(sets, k, format == RGB_565);
        uint32_t x = mcu_byte_x + uint32_t(sixteen ? 2 * p.x16[k] : p.x24[k]);
        for (int r = 0; r < 8; ++r) {
            uint8_t* row = rows[8 * p.group[k] + r];
            for (int c = 0; c < 8; ++c) {
                int i = 8 * r + c;
                if (sixteen) {
                    uint32_t at = x + 2 * c;
                    // Drops pixels right of the image; the writes would otherwise land in the next
                    // row of the strip.
                    if (at >= row_length) continue;
                    uint16_t v = uint16_t(set_block(sets, k, 3)[i]);
                    // Low byte first, whatever the byte order of the machine.
                    row[at] = uint8_t(v);
                    row[at + 1] = uint8_t(v >> 8);
                } else {
                    uint32_t at = x + 3 * c;
                    if (at >= row_length) continue;
                    bool bgr = format == BGR_888;
                    row[at] = uint8_t(set_block(sets, k, bgr ? 5 : 3)[i]);
                    row[at + 1] = uint8_t(set_block(sets, k, 4)[i]);
                    row[at + 2] = uint8_t(set_block(sets, k, bgr ? 3 : 5)[i]);
                }
            }
        }
    }
}

void reference_write_grey(const int16_t y[64], uint8_t* const* rows, uint32_t row_length,
                          uint32_t x) {
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            if (x + c >= row_length) continue;
            int16_t v = y[8 * r + c];
            // Adding 128 wraps outside -128..127, so the two tests after it replace the byte with
            // 255 or 0.
            uint8_t byte = uint8_t(v + 128);
            if (v > 127) byte = 255;
            if (v < -128) byte = 0;
            rows[r][x + c] = byte;
        }
}

}  // namespace zj_test
