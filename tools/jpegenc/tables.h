// Quantisation and Huffman tables for the fixture encoder: the typical tables of ISO/IEC 10918-1
// Annex K, the zig-zag order, and the two ways of scaling a base table by a quality setting.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace fixtures {

// Zig-zag order (ISO/IEC 10918-1 Figure A.6): kZigzag[k] is the natural (row-major) index of the
// k-th coefficient in zig-zag order.
extern const std::array<int, 64> kZigzag;

// A quantisation table. `values` are in natural row-major order (the encoder uses them so);
// the DQT writer emits them in zig-zag order. precision 0 writes 8-bit values (Pq = 0), 1 writes
// 16-bit values (Pq = 1).
struct QuantTable {
    std::array<uint16_t, 64> values{};
    int precision = 0;
};

// Table K.1 (luminance) and K.2 (chrominance), natural order.
QuantTable annex_k_luma_quant();
QuantTable annex_k_chroma_quant();

// Every entry set to `value` (1 gives the finest possible quantisation).
QuantTable flat_quant(uint16_t value);

// cjpeg's `-quality` scaling (1..100; 50 leaves the base table; entries clamped to 1..255).
QuantTable quality_scaled(const QuantTable& base, int quality);

// The system's own scaling of a base table by a quality factor q: q clamped to -8..100;
// q = -8 gives (b + 8) / 16, q = 0 gives b, any other q gives b * (q + 8) / 8; the low 8 bits are
// kept and a value whose low 8 bits are 0 becomes 1. This is what the header templates of the
// compact JPEG files carry.
QuantTable zivo_scaled(const QuantTable& base, int q);

// A Huffman table as a DHT segment carries it: 16 code-length counts (BITS) and the symbol values
// (HUFFVAL) in code order.
struct HuffmanTable {
    std::array<uint8_t, 16> counts{};
    std::vector<uint8_t> values;
};

// The typical tables of Annex K: K.3 luminance DC, K.4 chrominance DC, K.5 luminance AC,
// K.6 chrominance AC. These are also the system's default tables.
HuffmanTable annex_k_luma_dc();
HuffmanTable annex_k_chroma_dc();
HuffmanTable annex_k_luma_ac();
HuffmanTable annex_k_chroma_ac();

// Builds a table from symbol frequencies (ISO/IEC 10918-1 Annex K.2: code lengths limited to 16
// bits, the all-ones code reserved). Symbols with frequency 0 get no code.
HuffmanTable optimal_huffman(const std::array<uint32_t, 256>& frequencies);

// The code of one symbol: length 0 means the table has no code for it.
struct HuffmanCode {
    uint16_t code = 0;
    uint8_t length = 0;
};

// Derives the code of every symbol (ISO/IEC 10918-1 Annex C, Figures C.1 to C.3).
std::array<HuffmanCode, 256> huffman_codes(const HuffmanTable& table);

}  // namespace fixtures
