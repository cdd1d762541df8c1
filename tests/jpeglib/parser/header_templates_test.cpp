// The built-in header templates and base tables: their segment layout, their tables against
// cjpeg's (quality 50 writes the Annex K tables unscaled), the scaling of the quantisation tables
// and the default Huffman tables installed at initialisation.
#include "formats/header_templates.h"

#include <gtest/gtest.h>

#include <map>

#include "decode/huffman.h"
#include "expansion/header_tables.h"
#include "interface/initialisation.h"
#include "jpeg_bytes.h"
#include "state/library_state.h"

using namespace jb;

namespace {

// Checks the built-in header templates and base tables byte by byte. segments_of cuts a template
// or a file into markers and payloads, so that the tables in the colour template can be compared
// with those cjpeg writes. That comparison runs convert and cjpeg through the shell and fails
// where they are not installed. The scaling test writes into local arrays, while the last test
// installs the default Huffman tables in the library's shared state and then reads them there.
struct segment_view {
    uint8_t marker;
    bytes payload;
};

// The segments of a stream or template up to and including SOS.
std::vector<segment_view> segments_of(const uint8_t* p, size_t size, size_t at = 0) {
    std::vector<segment_view> out;
    while (at + 4 <= size && p[at] == 0xFF) {
        uint8_t m = p[at + 1];
        size_t length = size_t(p[at + 2] << 8 | p[at + 3]);
        // The length field counts its own two bytes but not the marker, so the payload runs from
        // at + 4 to at + 2 + length.
        out.push_back({m, bytes(p + at + 4, p + at + 2 + length)});
        // Entropy-coded data follows SOS without a length, so there is no next segment to step to.
        if (m == 0xDA) break;
        at += 2 + length;
    }
    return out;
}

TEST(HeaderTemplates, SegmentTablesDescribeTheBytes) {
    struct layout {
        const uint8_t* bytes;
        int size;
        const zj::template_segment* table;
    } layouts[] = {
        {zj::grey_header_template, zj::grey_template_size, zj::grey_template_segments},
        {zj::colour_header_template, zj::colour_template_size, zj::colour_template_segments}};
    const uint8_t markers[6] = {0xFE, 0xDB, 0xC0, 0xC4, 0xDD, 0xDA};
    for (const layout& l : layouts) {
        // Running end of the segments so far: each must start where the one before stopped, and
        // the last must end at the template's size.
        int end = 0;
        for (int i = 0; i < 6; ++i) {
            const zj::template_segment s = l.table[i];
            EXPECT_EQ(s.offset, end);
            EXPECT_EQ(l.bytes[s.offset], 0xFF);
            EXPECT_EQ(l.bytes[s.offset + 1], markers[i]);
            // The length in the segment table includes the two marker bytes, the one in the stream
            // does not, hence the difference of 2.
            EXPECT_EQ(l.bytes[s.offset + 2] << 8 | l.bytes[s.offset + 3], s.length - 2);
            end = s.offset + s.length;
        }
        EXPECT_EQ(end, l.size);
    }
    // Skips the marker and the length. The string is read up to a zero byte, so the comment must
    // be terminated inside the template.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zj::grey_header_template) + 4),
              zj::grey_comment_text);
    EXPECT_EQ(std::string(zj::grey_comment_text).substr(38), " - Abbrev. format tables:Monochrome");
    // SOI, then a JFIF APP0 segment of length 16: version 1.1, no density unit, density 1 by 1 and
    // no thumbnail.
    const uint8_t prefix[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    EXPECT_EQ(bytes(zj::header_prefix, zj::header_prefix + 20), bytes(prefix, prefix + 20));
}

// cjpeg at quality 50 writes K.1 and K.2 unscaled and the Annex K Huffman tables, one table per
// segment; the colour template must hold the same tables.
TEST(HeaderTemplates, TablesMatchCjpegAtQuality50) {
    temp_dir dir;
    std::string path = dir.file("q50.jpg");
    ASSERT_TRUE(
        run("convert -size 32x32 gradient:navy-orange -depth 8 ppm:- | cjpeg -quality 50 "
            "-outfile '" +
            path + "'"));
    bytes file = read_file(path);
    std::map<uint8_t, bytes> cjpeg_quant, cjpeg_huffman;
    // Starts at 2 to step over the SOI, which has no length field; the templates begin directly
    // with a segment.
    for (const segment_view& s : segments_of(file.data(), file.size(), 2)) {
        if (s.marker == 0xDB) cjpeg_quant[s.payload[0]] = s.payload;
        if (s.marker == 0xC4) cjpeg_huffman[s.payload[0]] = s.payload;
    }
    ASSERT_EQ(cjpeg_quant.size(), 2u);
    ASSERT_EQ(cjpeg_huffman.size(), 4u);

    auto ours = segments_of(zj::colour_header_template, zj::colour_template_size);
    // Positions 1 and 3 rely on the segment order that the first test checks: comment, DQT, SOF0,
    // DHT, DRI, SOS.
    const bytes& dqt = ours[1].payload;
    // A table takes 65 bytes, its identifier and 64 values, and the identifier is compared along
    // with them.
    EXPECT_EQ(bytes(dqt.begin(), dqt.begin() + 65), cjpeg_quant[0x00]);
    EXPECT_EQ(bytes(dqt.begin() + 65, dqt.end()), cjpeg_quant[0x01]);
    const bytes& dht = ours[3].payload;
    size_t at = 0;
    for (uint8_t expected_id : {0x00, 0x10, 0x01, 0x11}) {
        ASSERT_LT(at, dht.size());
        size_t count = 0;
        for (int i = 1; i <= 16; ++i) count += dht[at + i];
        // A table is its class and id byte, 16 counts and the values: 29 bytes for the first DC
        // table with 12 values, 179 for an AC table with 162.
        bytes table(dht.begin() + long(at), dht.begin() + long(at + 17 + count));
        EXPECT_EQ(table[0], expected_id);
        EXPECT_EQ(table, cjpeg_huffman[expected_id]) << int(expected_id);
        at += 17 + count;
    }
    EXPECT_EQ(at, dht.size());
}

TEST(ScaleQuantTables, FactorsAndTheLow8Bits) {
    // The base tables are stored row by row and scale_quant_table writes in zig-zag order, so the
    // expected value is looked up through zigzag_to_natural.
    auto luma = [](int k) { return zj::base_luma_quant[zj::zigzag_to_natural[k]]; };
    auto chroma = [](int k) { return zj::base_chroma_quant[zj::zigzag_to_natural[k]]; };
    int16_t y[64], c[64];
    zj::scale_quant_table(zj::base_luma_quant, 0, y);
    zj::scale_quant_table(zj::base_chroma_quant, 0, c);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(y[k], luma(k));
        EXPECT_EQ(c[k], chroma(k));
    }
    EXPECT_EQ(y[2], 12);  // zig-zag position 2 is row 1, column 0

    zj::scale_quant_table(zj::base_luma_quant, -8, y);
    zj::scale_quant_table(zj::base_chroma_quant, -20, c);  // -20 clamps to -8
    for (int k = 0; k < 64; ++k) {
        int expected = (luma(k) + 8) / 16;
        EXPECT_EQ(y[k], expected == 0 ? 1 : expected);
        // No minimum of 1 is needed here: the smallest entry of K.2 is 17, and (17 + 8) / 16 is
        // already 1.
        EXPECT_EQ(c[k], (chroma(k) + 8) / 16);
    }
    EXPECT_EQ(y[1], 1);  // (11 + 8) / 16

    zj::scale_quant_table(zj::base_luma_quant, 20, y);
    zj::scale_quant_table(zj::base_chroma_quant, 200, c);  // 200 clamps to 100
    for (int k = 0; k < 64; ++k) {
        // Factor 20 multiplies by (20 + 8) / 8 = 3.5, so 16 becomes 56. Only the low byte is kept,
        // and a result of 0 is replaced by 1.
        int expected = (luma(k) * 28 / 8) & 0xFF;
        EXPECT_EQ(y[k], expected == 0 ? 1 : expected) << k;
        // Factor 100 multiplies by 108 / 8 = 13.5: an entry of 99 gives 1336, of which the low
        // byte is 56.
        int e = (chroma(k) * 108 / 8) & 0xFF;
        EXPECT_EQ(c[k], e == 0 ? 1 : e) << k;
    }
    EXPECT_EQ(y[63], (99 * 28 / 8) & 0xFF);  // 346 keeps 90
}

TEST(DefaultHuffmanTables, AreTheAnnexKTables) {
    zj::init_guard();
    // Installed afresh because the tables are shared and a parsed DHT replaces them.
    zj::install_default_huffman_tables();
    EXPECT_EQ(zj::dc_tables[0].count, 12);
    EXPECT_EQ(zj::dc_tables[1].count, 12);
    EXPECT_EQ(zj::ac_tables[0].count, 162);
    EXPECT_EQ(zj::ac_tables[1].count, 162);
    // K.3: category 0 has the 2-bit code 00, category 1 the 3-bit code 010.
    EXPECT_EQ(zj::dc_tables[0].length[0], 2);
    // Codes are stored left-aligned in 16 bits: 010 in the top three bits is 0x4000.
    EXPECT_EQ(zj::dc_tables[0].code[1], 0x4000);
    // K.5 starts with 0x01 0x02 (2-bit codes), K.6 with 0x00 0x01.
    EXPECT_EQ(zj::ac_tables[0].value[0], 0x01);
    EXPECT_EQ(zj::ac_tables[1].value[0], 0x00);
    EXPECT_EQ(zj::ac_tables[0].value[161], 0xFA);
}

}  // namespace
