/*
 * Assembles the grey and colour JPEG header templates at compile time from the Annex K tables, and
 * scales quantisation tables by a factor. The built templates are constants; a static object
 * copies them at start-up into the writable arrays that a header writer completes, so other static
 * initialisers must not rely on those arrays. The segment tables give each segment's place within
 * a template and must change together with the builders. Default Huffman tables are served from
 * the constant colour template, so edits to the writable copy cannot reach them.
 */
#include "formats/header_templates.h"

#include <array>
#include <cstring>

namespace zj {

// ---- Annex K tables ---------------------------------------------------------------------------

constexpr uint16_t base_luma_quant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

constexpr uint16_t base_chroma_quant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Indexed by position in zigzag order, giving the row-by-row index of the coefficient: position 2
// holds 8, the first coefficient of the second row. The base tables above are in row order and
// pass through this map before they are written or scaled.
constexpr uint8_t zigzag_to_natural[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

namespace {

// K.3 luminance DC, K.4 chrominance DC: BITS then HUFFVAL.
constexpr uint8_t k3_luma_dc[16 + 12] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0,  0,
                                         0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t k4_chroma_dc[16 + 12] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0,  0,
                                           0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// K.5 luminance AC.
constexpr uint8_t k5_luma_ac[16 + 162] = {
    0,    2,    1,    3,    3,    2,    4,    3,    5,    5,    4,    4,    0,    0,    1,
    0x7d, 0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51,
    0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15,
    0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a,
    0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98,
    0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// K.6 chrominance AC.
constexpr uint8_t k6_chroma_ac[16 + 162] = {
    0,    2,    1,    2,    4,    4,    3,    4,    7,    5,    4,    4,    0,    1,    2,
    0x77, 0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07,
    0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23,
    0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17,
    0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43,
    0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a,
    0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79,
    0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9,
    0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6,
    0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// The 38-character product notice that starts both comment texts.
#define ZJ_NOTICE "Written by ZIVOJPEG, Zivo JPEG library"
// sizeof counts the terminating zero, hence the - 1.
static_assert(sizeof ZJ_NOTICE - 1 == 38);

// ---- Template assembly ------------------------------------------------------------------------

template <size_t N>
struct template_builder {
    // Since the builders run at compile time, a write beyond N stops the build; writing too little
    // is caught by the size assertions on `at`.
    std::array<uint8_t, N> bytes{};
    size_t at = 0;
    constexpr void put(uint8_t b) { bytes[at++] = b; }
    // JPEG stores its 16-bit numbers high byte first.
    constexpr void put16(unsigned v) {
        put(uint8_t(v >> 8));
        put(uint8_t(v & 0xFF));
    }
    // The length field counts its own two bytes but not the marker, hence 2 + comment_area_size.
    // Zeros fill the rest of the area, so both templates have a comment segment of the same 150
    // bytes whatever the length of the text; a text longer than the area would move every later
    // segment.
    constexpr void comment(const char* text) {
        put(0xFF), put(0xFE), put16(2 + comment_area_size);
        size_t i = 0;
        for (; text[i]; ++i) put(uint8_t(text[i]));
        for (; i < size_t(comment_area_size); ++i) put(0);
    }
    constexpr void quant_values(const uint16_t (&base)[64]) {
        for (int k = 0; k < 64; ++k) put(uint8_t(base[zigzag_to_natural[k]]));
    }
    // The high four bits of class_and_id are the class (0 DC, 1 AC) and the low four the table
    // number, so 0x11 is AC table 1. The table already has its 16 counts in front of the values.
    constexpr void huffman(uint8_t class_and_id, const uint8_t* table, size_t size) {
        put(class_and_id);
        for (size_t i = 0; i < size; ++i) put(table[i]);
    }
};

// Each length leaves out the two marker bytes: DQT is 2 + 1 + 64 = 67, and DHT is 2 + (1 + 28) +
// (1 + 178) = 210. Height, width and restart interval are written as 0 to be filled in later.
// There is no SOI at the front, as the template begins with its comment segment.
constexpr auto build_grey() {
    template_builder<grey_template_size> t;
    t.comment(ZJ_NOTICE " - Abbrev. format tables:Monochrome");
    t.put(0xFF), t.put(0xDB), t.put16(67), t.put(0x00), t.quant_values(base_luma_quant);
    t.put(0xFF), t.put(0xC0), t.put16(11), t.put(8), t.put16(0), t.put16(0), t.put(1);
    t.put(0x01), t.put(0x11), t.put(0x00);
    t.put(0xFF), t.put(0xC4), t.put16(210);
    t.huffman(0x00, k3_luma_dc, sizeof k3_luma_dc);
    t.huffman(0x10, k5_luma_ac, sizeof k5_luma_ac);
    t.put(0xFF), t.put(0xDD), t.put16(4), t.put16(0);
    t.put(0xFF), t.put(0xDA), t.put16(8), t.put(1), t.put(0x01), t.put(0x00);
    t.put(0x00), t.put(0x3F), t.put(0x00);
    return t;
}

// Two quantisation tables make DQT 2 + 2 * 65 = 132, and four Huffman tables make DHT 2 + 2 * (29
// + 179) = 418. Luminance starts with sampling 2x1 (0x21) and uses tables 0; both chrominance
// components are 1x1 and share tables 1, as the 0x11 selectors in the scan header say.
constexpr auto build_colour() {
    template_builder<colour_template_size> t;
    t.comment(ZJ_NOTICE " - Abbrev. format tables:Color");
    t.put(0xFF), t.put(0xDB), t.put16(132);
    t.put(0x00), t.quant_values(base_luma_quant);
    t.put(0x01), t.quant_values(base_chroma_quant);
    t.put(0xFF), t.put(0xC0), t.put16(17), t.put(8), t.put16(0), t.put16(0), t.put(3);
    t.put(0x01), t.put(0x21), t.put(0x00);
    t.put(0x02), t.put(0x11), t.put(0x01);
    t.put(0x03), t.put(0x11), t.put(0x01);
    t.put(0xFF), t.put(0xC4), t.put16(418);
    t.huffman(0x00, k3_luma_dc, sizeof k3_luma_dc);
    t.huffman(0x10, k5_luma_ac, sizeof k5_luma_ac);
    t.huffman(0x01, k4_chroma_dc, sizeof k4_chroma_dc);
    t.huffman(0x11, k6_chroma_ac, sizeof k6_chroma_ac);
    t.put(0xFF), t.put(0xDD), t.put16(4), t.put16(0);
    t.put(0xFF), t.put(0xDA), t.put16(12), t.put(3);
    t.put(0x01), t.put(0x00), t.put(0x02), t.put(0x11), t.put(0x03), t.put(0x11);
    t.put(0x00), t.put(0x3F), t.put(0x00);
    return t;
}

constexpr auto grey_built = build_grey();
constexpr auto colour_built = build_colour();
static_assert(grey_built.at == grey_template_size, "grey template is 460 bytes");
static_assert(colour_built.at == colour_template_size, "colour template is 743 bytes");

}  // namespace

uint8_t grey_header_template[grey_template_size];
uint8_t colour_header_template[colour_template_size];
uint8_t header_prefix[header_prefix_size];
const uint8_t built_in_header_prefix[header_prefix_size] = {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
    0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};

// Offset and length of each segment in the order the builder writes them, marker included: DHT has
// length 210 + 2 = 212 and starts at 232, where the frame header of 13 bytes at 219 ends. The
// lengths add up to the template size.
const template_segment grey_template_segments[6] = {{0, 150},   {150, 69}, {219, 13},
                                                    {232, 212}, {444, 6},  {450, 10}};
const template_segment colour_template_segments[6] = {{0, 150},   {150, 134}, {284, 19},
                                                      {303, 420}, {723, 6},   {729, 14}};

const char grey_comment_text[] = ZJ_NOTICE " - Abbrev. format tables:Monochrome";
const char colour_comment_text[] = ZJ_NOTICE " - Abbrev. format tables:Color";

namespace {

// The templates start as built above; the writer completes copies of them in place.
struct template_initialiser {
    template_initialiser() {
        std::memcpy(grey_header_template, grey_built.bytes.data(), grey_template_size);
        std::memcpy(colour_header_template, colour_built.bytes.data(), colour_template_size);
        std::memcpy(header_prefix, built_in_header_prefix, header_prefix_size);
    }
} initialise_templates;

// The factor works in eighths around 0: base 16 stays 16 at 0, becomes 32 at 8 and 8 at -4. At -8
// the general formula would multiply by 0, so that case divides by 16 with rounding instead, and
// 16 gives 24 / 16 = 1.
int16_t scaled_entry(uint16_t base, int q) {
    int value;
    if (q == -8)
        value = (base + 8) / 16;
    else if (q == 0)
        value = base;
    else
        value = (base * (q + 8)) / 8;
    // The low byte is kept because the entries are 8-bit in the templates' DQT, and 0 becomes 1
    // because a quantiser step of 0 is not valid.
    value &= 0xFF;
    return int16_t(value == 0 ? 1 : value);
}

// Below -8 the multiplier q + 8 would turn negative; at the upper end, 100 multiplies by 108 / 8 =
// 13.5.
int clamp_factor(int q) {
    return q < -8 ? -8 : (q > 100 ? 100 : q);
}

}  // namespace

// `base` is in row order while `out` comes back in zigzag order, ready to be stored in a DQT
// segment as it is.
void scale_quant_table(const uint16_t (&base)[64], int factor, int16_t out[64]) {
    factor = clamp_factor(factor);
    for (int k = 0; k < 64; ++k) out[k] = scaled_entry(base[zigzag_to_natural[k]], factor);
}

const uint8_t* default_huffman_tables(uint32_t* size) {
    // The built (never rewritten) colour template's DHT payload: four tables, each a class/id
    // byte, 16 counts and the values, in the order K.3, K.5, K.4, K.6.
    const template_segment dht = colour_template_segments[seg_dht];
    *size = uint32_t(dht.length - 4);
    // Skipping the marker and length field leaves 420 - 4 = 416 bytes, starting at 303 + 4 = 307.
    // The pointer refers to static storage and must not be freed.
    return colour_built.bytes.data() + dht.offset + 4;
}

}  // namespace zj
