// The built-in JPEG header templates: a grey and a colour table header (COM, DQT, SOF0, DHT,
// DRI, SOS), the 20-byte SOI + JFIF APP0 prefix, and the base quantisation tables. The header
// writer completes the templates for one compact file; the parser reads them back in place of the
// missing header; the colour template's DHT is the source of the default Huffman tables.
#pragma once

#include <cstdint>

namespace zj {

// One segment of a template: its offset inside the template and its length, marker included.
struct template_segment {
    uint16_t offset;
    uint16_t length;
};

enum template_segment_index { seg_com, seg_dqt, seg_sof0, seg_dht, seg_dri, seg_sos };

constexpr int grey_template_size = 460;
constexpr int colour_template_size = 743;
constexpr int header_prefix_size = 20;
constexpr int comment_area_size = 146;  // the COM segment's text area

// The templates and the prefix are library-wide and rewritten for every compact file.
extern uint8_t grey_header_template[grey_template_size];
extern uint8_t colour_header_template[colour_template_size];
extern const template_segment grey_template_segments[6];
extern const template_segment colour_template_segments[6];
extern uint8_t header_prefix[header_prefix_size];
extern const uint8_t built_in_header_prefix[header_prefix_size];

// The comment texts of the two templates: the product notice, then what the tables are for.
extern const char grey_comment_text[];
extern const char colour_comment_text[];

// The base quantisation tables of ISO/IEC 10918-1 Annex K, natural (row-by-row) order:
// K.1 luminance and K.2 chrominance.
extern const uint16_t base_luma_quant[64];
extern const uint16_t base_chroma_quant[64];

// zigzag_to_natural[k]: the natural index of the k-th coefficient in zig-zag order (A.3.6).
extern const uint8_t zigzag_to_natural[64];

// One base table scaled by a quality factor, in zig-zag order: the factor is clamped to -8..100;
// -8 gives (b + 8) / 16, 0 gives b, any other q b * (q + 8) / 8; the low 8 bits are kept and a
// 0 becomes 1.
void scale_quant_table(const uint16_t (&base)[64], int factor, int16_t out[64]);

// The default Huffman tables (luminance DC and AC, chrominance DC and AC): the payload of the
// colour template's DHT segment as built, `size` bytes.
const uint8_t* default_huffman_tables(uint32_t* size);

}  // namespace zj
