// Annex K tables, zig-zag order and quality scaling for the fixture encoder.
#include "tables.h"

#include <algorithm>

namespace fixtures {

// The extern declaration in tables.h gives this constant external linkage. Without that include, a
// namespace-scope const would be private to this translation unit.
const std::array<int, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// Each source line holds two rows of eight, so the second row of the table starts at the ninth
// number, 12.
constexpr std::array<uint16_t, 64> kLumaK1 = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The line breaks do not follow the rows here; count in eights to find an entry.
constexpr std::array<uint16_t, 64> kChromaK2 = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Does no checking: the counts must add up to the number of values, as they do for the four tables
// below (12, 12, 162 and 162).
HuffmanTable make_table(std::array<uint8_t, 16> counts, std::vector<uint8_t> values) {
    HuffmanTable t;
    t.counts = counts;
    t.values = std::move(values);
    return t;
}

}  // namespace

QuantTable annex_k_luma_quant() {
    return QuantTable{kLumaK1, 0};
}
QuantTable annex_k_chroma_quant() {
    return QuantTable{kChromaK2, 0};
}

QuantTable flat_quant(uint16_t value) {
    QuantTable t;
    t.values.fill(value);
    // 255 is the largest entry an 8-bit table can hold, so 256 and up switch to 16-bit output.
    t.precision = value > 255 ? 1 : 0;
    return t;
}

QuantTable quality_scaled(const QuantTable& base, int quality) {
    quality = std::clamp(quality, 1, 100);
    // The scale is a percentage. Quality 25 gives 200, so an entry of 16 becomes 32; quality 75
    // gives 50, so it becomes 8. The clamp above keeps quality 0 from dividing by zero.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    QuantTable t = base;
    for (auto& v : t.values) {
        // Adding 50 rounds to the nearest integer. At quality 100 the scale is 0, and the lower
        // clamp turns every entry into 1, as a quantiser step of 0 would be unusable.
        v = static_cast<uint16_t>(std::clamp((v * scale + 50) / 100, 1, 255));
    }
    return t;
}

QuantTable zivo_scaled(const QuantTable& base, int q) {
    q = std::clamp(q, -8, 100);
    QuantTable t = base;
    t.precision = 0;
    for (auto& v : t.values) {
        const int b = v;
        // q = -8 needs its own case because the general formula would multiply by 0. With b = 16,
        // q = -8 gives 24 / 16 = 1, and q = 10 gives 16 * 18 / 8 = 36.
        int scaled = q == -8 ? (b + 8) / 16 : q == 0 ? b : (b * (q + 8)) / 8;
        // Large results wrap instead of saturating: b = 99 with q = 20 gives 346, which is stored
        // as 90. A result of 256 wraps to 0 and then becomes 1 below.
        scaled &= 0xFF;
        v = static_cast<uint16_t>(scaled == 0 ? 1 : scaled);
    }
    return t;
}

HuffmanTable annex_k_luma_dc() {
    return make_table({0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

HuffmanTable annex_k_chroma_dc() {
    return make_table({0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                      {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
}

HuffmanTable annex_k_luma_ac() {
    return make_table(
        {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
        {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
         0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
         0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
         0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
         0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
         0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
         0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
         0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
         0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
         0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
         0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
}

HuffmanTable annex_k_chroma_ac() {
    return make_table(
        {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
        {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
         0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
         0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
         0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
         0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
         0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
         0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
         0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
         0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
         0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
         0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa});
}

// ISO/IEC 10918-1 K.2, Figures K.1 (code sizes), K.3 (limit to 16 bits) and K.4 (sort).
HuffmanTable optimal_huffman(const std::array<uint32_t, 256>& frequencies) {
    // 64-bit sums, because merging adds up to 256 counts of 32 bits each.
    std::array<int64_t, 257> freq{};
    bool any = false;
    for (int i = 0; i < 256; ++i) {
        freq[i] = frequencies[i];
        any = any || frequencies[i] != 0;
    }
    // Without this exit, only the reserved symbol would remain and no code length would ever be
    // assigned.
    if (!any) return HuffmanTable{};
    freq[256] = 1;  // reserved symbol: keeps the all-ones code out of the table
    // codesize[i] is the depth of symbol i so far. others[] links the symbols of a merged subtree
    // into a chain, with -1 at its end.
    std::array<int, 257> codesize{};
    std::array<int, 257> others;
    others.fill(-1);
    for (;;) {
        int c1 = -1, c2 = -1;
        for (int i = 0; i < 257; ++i) {  // least frequent, ties to the larger index
            if (freq[i] > 0 && (c1 < 0 || freq[i] <= freq[c1])) c1 = i;
        }
        for (int i = 0; i < 257; ++i) {
            if (freq[i] > 0 && i != c1 && (c2 < 0 || freq[i] <= freq[c2])) c2 = i;
        }
        // A single remaining subtree means the tree is complete. With one real symbol, it merges
        // once with the reserved one and both get length 1.
        if (c2 < 0) break;
        // The merged subtree lives on under c1, and a zero frequency takes c2 out of later
        // searches. Both chains then go one level deeper, so every member's code grows by a bit.
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codesize[c1];
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codesize[c1];
        }
        // The loop above has left c1 at the end of its chain, so this appends c2's chain without
        // losing any links.
        others[c1] = c2;
        ++codesize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codesize[c2];
        }
    }
    std::array<int, 40> bits{};
    for (int i = 0; i < 257; ++i) {
        if (codesize[i]) ++bits[codesize[i]];
    }
    for (int i = 39; i > 16; --i) {
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0) --j;
            // Two codes of length i share a prefix: one symbol takes that prefix at i - 1, and the
            // other joins a symbol of length j, both becoming j + 1. For i = 17 and j = 15, two
            // 17-bit codes and one 15-bit code become three 16-bit codes. The number of symbols
            // and the code space used stay the same.
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    }
    int longest = 16;
    while (bits[longest] == 0) --longest;
    // Codes are assigned in increasing order, so dropping one from the longest length frees the
    // last code, the all-ones one.
    bits[longest] -= 1;  // remove the reserved symbol
    HuffmanTable t;
    for (int i = 1; i <= 16; ++i) t.counts[i - 1] = static_cast<uint8_t>(bits[i]);
    // Sorts by the lengths from before the limiting, hence sizes beyond 16. Only the order
    // matters, since the counts deal out the final lengths. Index 256 is left out, matching the
    // count removed above.
    for (int size = 1; size < 40; ++size) {
        for (int s = 0; s < 256; ++s) {
            if (codesize[s] == size) t.values.push_back(static_cast<uint8_t>(s));
        }
    }
    return t;
}

std::array<HuffmanCode, 256> huffman_codes(const HuffmanTable& table) {
    std::array<HuffmanCode, 256> codes{};
    uint32_t code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        // The second condition stops at the end of `values` when the counts promise more symbols
        // than there are.
        for (int i = 0; i < table.counts[length - 1] && k < table.values.size(); ++i, ++k) {
            codes[table.values[k]] =
                HuffmanCode{static_cast<uint16_t>(code), static_cast<uint8_t>(length)};
            ++code;
        }
        // Moving to the next length appends a 0 bit. For the luminance DC counts, 00 is the only
        // 2-bit code; the next code, 01, becomes 010, and five 3-bit codes run from 010 to 110.
        // Then 111 becomes 1110.
        code <<= 1;
    }
    return codes;
}

}  // namespace fixtures
