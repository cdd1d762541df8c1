// The frame header, the table segments and what the parser takes from them: sampling codes,
// component counts, precision, restart interval, quantisation tables and quality factors, and
// the refusal of segments that do not hold what they claim.
#include <gtest/gtest.h>

#include "decode/huffman.h"
#include "formats/header_templates.h"
#include "parser_support.h"
#include "state/messages.h"

using namespace jb;

namespace {

// Builds small streams around one header segment at a time and checks either what the parser takes
// from it or the message and status it is refused with. Two parameterised tests run one check over
// many streams; the others look at the parse result and at the shared tables zj::quant_tables,
// zj::dc_tables and zj::ac_tables. Those tables outlive a parse, so the order of parses inside a
// test matters. The message texts are only beginnings: the file's path and a newline follow them.
const char* const header_invalid = zj::text_of(zj::message::header_invalid);
const char* const subsampling = zj::text_of(zj::message::subsampling);
const char* const unsupported = zj::text_of(zj::message::unsupported_format);

// The segments around the frame and scan are valid, so a refusal can only come from the frame or
// scan the caller passes in.
bytes colour_with_frame(const bytes& frame, const bytes& scan = sos({1, 2, 3})) {
    return cat(
        {soi(), jfif(), dqt({{0, 16}, {1, 17}}), frame, dht_colour(), scan, scan_data_and_eoi()});
}

struct sampling_case {
    const char* name;
    bytes data;
    int sampling;  // 0: refused
};

class Sampling : public ::testing::TestWithParam<sampling_case> {};

TEST_P(Sampling, ByteOfComponentOneGivesTheCode) {
    temp_dir dir;
    const sampling_case& c = GetParam();
    parse_result r = parse_file(dir, c.data);
    if (c.sampling == 0) {
        EXPECT_FALSE(r.parsed);
        EXPECT_EQ(r.status, JPEG_UNSUPPORTED);
        // Refused sampling has a message of its own, though it shares JPEG_UNSUPPORTED with other
        // unsupported formats.
        EXPECT_EQ(r.message, std::string(subsampling) + dir.file("t.jpg") + "\n");
        return;
    }
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(int(r.info.sampling), c.sampling);
    EXPECT_EQ(r.ctl.sampling, c.sampling);
}

// The sampling byte holds the horizontal factor in its high nibble and the vertical one in its low
// nibble: 0x41 is 4x1 and 0x12 is 1x2. For grey, 0x11 and 0x22 both give SAMPLING_MR, but 0x12 is
// refused there as well.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Sampling,
    ::testing::Values(
        sampling_case{"Hr11", colour_with_frame(sof0_colour(64, 48, 0x11)), SAMPLING_HR},
        sampling_case{"Mr21", colour_with_frame(sof0_colour(64, 48, 0x21)), SAMPLING_MR},
        sampling_case{"Lr141", colour_with_frame(sof0_colour(64, 48, 0x41)), SAMPLING_LR1},
        sampling_case{"Lr222", colour_with_frame(sof0_colour(64, 48, 0x22)), SAMPLING_LR2},
        sampling_case{"Refused12", colour_with_frame(sof0_colour(64, 48, 0x12)), 0},
        sampling_case{"GreyRefused12", grey_stream(0x12), 0},
        sampling_case{"Grey22IsMr", grey_stream(0x22), SAMPLING_MR},
        sampling_case{"Grey11IsMr", grey_stream(0x11), SAMPLING_MR},
        // Chroma sampled other than 1x1 would be decoded as if it were 1x1.
        sampling_case{
            "ChromaSampled21",
            colour_with_frame(sof(0xC0, 64, 48, {{1, 0x22, 0}, {2, 0x21, 1}, {3, 0x11, 1}})), 0},
        sampling_case{
            "ChromaSampled12",
            colour_with_frame(sof(0xC0, 64, 48, {{1, 0x22, 0}, {2, 0x11, 1}, {3, 0x12, 1}})), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct refusal_case {
    const char* name;
    bytes data;
    const char* message;
    int status;
};

class SegmentRefusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(SegmentRefusal, FailsWithMessageAndStatus) {
    temp_dir dir;
    const refusal_case& c = GetParam();
    parse_result r = parse_file(dir, c.data);
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.message, std::string(c.message) + dir.file("t.jpg") + "\n");
    // A refused parse must also have closed its file.
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

// A DHT payload with one table of the given class/id and counts (values 0, 1, 2, ...).
bytes one_table(uint8_t class_and_id, std::initializer_list<uint8_t> given) {
    // Lengths not given keep a count of 0, so {0, 3} means three codes of 2 bits and nothing else.
    // At most 16 counts may be given.
    uint8_t counts[16] = {};
    size_t at = 0;
    for (uint8_t c : given) counts[at++] = c;
    bytes t = {class_and_id};
    int n = 0;
    // Writes the 16 counts and adds them up, so that the number of values that follow agrees with
    // them.
    for (uint8_t c : counts) t.push_back(c), n += c;
    for (int i = 0; i < n; ++i) t.push_back(uint8_t(i));
    return t;
}

// The given DHT is the stream's only one, so a table it leaves out has to come from those already
// in the library.
bytes with_dht(const bytes& dht) {
    return cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), dht, sos({1, 2, 3}),
                scan_data_and_eoi()});
}

// Several cases miss a limit by a little. The DC table has 13 symbols where 12 is the Annex K
// size, and the AC counts add up to 163 instead of 162. A count of three 1-bit codes cannot work,
// as only two exist. A 40-byte DQT holds an identifier and 39 of 64 values; a 100-byte one holds a
// full table of 65 bytes and 35 bytes of a second. The short frame ends before the table byte of
// its second component.
INSTANTIATE_TEST_SUITE_P(
    Segments, SegmentRefusal,
    ::testing::Values(
        refusal_case{"FourComponents",
                     colour_with_frame(
                         sof(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 1}, {3, 0x11, 1}, {4, 0x11, 1}})),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"TwoComponents",
                     colour_with_frame(sof(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 1}})),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"WidthZero", colour_with_frame(sof0_colour(0, 8)), header_invalid,
                     JPEG_BAD_DATA},
        refusal_case{"HeightZeroLeftToDnl", colour_with_frame(sof0_colour(8, 0)), unsupported,
                     JPEG_UNSUPPORTED},
        refusal_case{
            "Precision12",
            colour_with_frame(sof(0xC0, 8, 8, {{1, 0x11, 0}, {2, 0x11, 1}, {3, 0x11, 1}}, 12)),
            header_invalid, JPEG_BAD_DATA},
        refusal_case{"FrameShorterThanItsComponents",
                     colour_with_frame(segment(0xC0, {8, 0, 8, 0, 8, 3, 1, 0x11, 0, 2, 0x11})),
                     header_invalid, JPEG_BAD_DATA},
        // The decoder runs one interleaved scan: a first scan with fewer components is refused.
        refusal_case{"NonInterleavedFirstScan", colour_with_frame(sof0_colour(8, 8), sos({1})),
                     unsupported, JPEG_UNSUPPORTED},
        refusal_case{"PartlyInterleavedFirstScan",
                     colour_with_frame(sof0_colour(8, 8), sos({1, 2})), unsupported,
                     JPEG_UNSUPPORTED},
        refusal_case{"DcTableOf13Symbols",
                     with_dht(segment(0xC4, one_table(0x00, {0, 0, 0, 0, 13}))), header_invalid,
                     JPEG_BAD_DATA},
        refusal_case{"AcTableOf163Symbols",
                     with_dht(segment(0xC4, one_table(0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0,
                                                             0, 1, 0x7e}))),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"TableRunsPastSegment",
                     with_dht(segment(0xC4,
                                      [] {
                                          // The counts promise 1 + 5 + 6 = 12 values, but only 9
                                          // are left once the last three are erased.
                                          bytes t = one_table(0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1});
                                          t.erase(t.end() - 3, t.end());
                                          return t;
                                      }())),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"CountsBeyondTheCodeSpace", with_dht(segment(0xC4, one_table(0x00, {3}))),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"DqtShorterThanItsTable",
                     cat({soi(), segment(0xDB, bytes(40, 1)), sof0_grey(8, 8), dht_grey(), sos({1}),
                          scan_data_and_eoi()}),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"DqtShorterThanItsSecondTable",
                     cat({soi(), segment(0xDB, bytes(100, 1)), sof0_grey(8, 8), dht_grey(),
                          sos({1}), scan_data_and_eoi()}),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"DriWithoutInterval",
                     cat({soi(), dqt({{0, 16}}), sof0_grey(8, 8), dht_grey(), segment(0xDD, {1}),
                          sos({1}), scan_data_and_eoi()}),
                     header_invalid, JPEG_BAD_DATA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameHeader, SizesComponentsAndColourKind) {
    temp_dir dir;
    // SOF stores the height before the width, so two different sizes show whether the parser keeps
    // them apart.
    parse_result colour = parse_file(dir, colour_stream(true, 640, 480));
    ASSERT_TRUE(colour.parsed) << colour.message;
    EXPECT_EQ(colour.info.width, 640u);
    EXPECT_EQ(colour.info.height, 480u);
    EXPECT_EQ(colour.info.components, 3);
    EXPECT_EQ(colour.info.pixel_type, JPG_24);
    EXPECT_EQ(colour.info.colour_kind, uint32_t(COLOUR_KIND_COLOUR));
    EXPECT_EQ(colour.ctl.colour_kind, COLOUR_KIND_COLOUR);

    parse_result grey = parse_file(dir, grey_stream());
    ASSERT_TRUE(grey.parsed) << grey.message;
    EXPECT_EQ(grey.info.components, 1);
    EXPECT_EQ(grey.info.pixel_type, JPG_8);
    EXPECT_EQ(grey.info.colour_kind, uint32_t(COLOUR_KIND_GREY));
    EXPECT_EQ(grey.info.c_quality, 0);
}

TEST(FrameHeader, SizesBeyond32767DoNotWrap) {
    temp_dir dir;
    // Read as signed 16-bit numbers, these sizes would become -25536 and -1.
    parse_result r = parse_file(dir, colour_stream(true, 40000, 65535));
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.info.width, 40000u);
    EXPECT_EQ(r.info.height, 65535u);
}

TEST(FrameHeader, RestartIntervalSetsTheRestartBit) {
    temp_dir dir;
    // Put together by hand because colour_stream has no DRI; the segment has to come before the
    // SOS it applies to.
    bytes with_dri = cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(64, 16), dht_colour(), dri(4),
                          sos({1, 2, 3}), scan_data_and_eoi()});
    parse_result r = parse_file(dir, with_dri);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.info.restart_interval, 4u);
    EXPECT_EQ(r.header.restart_interval, 4);
    EXPECT_EQ(r.ctl.colour_kind, COLOUR_KIND_COLOUR | COLOUR_KIND_RESTARTS);

    // Unlike the quantisation and Huffman tables, the restart interval must not carry over: a
    // stream without DRI goes back to 0 and loses the restart bit.
    parse_result next = parse_file(dir, colour_stream());
    EXPECT_EQ(next.info.restart_interval, 0u);
    EXPECT_EQ(next.header.restart_interval, 0);
    EXPECT_EQ(next.ctl.colour_kind, COLOUR_KIND_COLOUR);
}

// The quality factor estimated from a table's first entry: -8 for 1, else
// ((entry + 1) * 8) / 16 - 8 for luminance and / 17 for chrominance.
TEST(QuantTables, QualityFactorsFromFirstEntries) {
    temp_dir dir;
    struct row {
        uint8_t luma, chroma;
        // For 50 the luminance factor is 51 * 8 / 16 - 8 = 25 - 8 = 17; for 90 the chrominance
        // factor is 91 * 8 / 17 - 8 = 42 - 8 = 34. The row of ones needs the special case, since
        // the formula would give 16 / 16 - 8 = -7 for luminance.
        int y, c;
    } rows[] = {{16, 17, 0, 0}, {1, 1, -8, -8}, {8, 8, -4, -4}, {50, 90, 17, 34}, {2, 2, -7, -7}};
    for (const row& q : rows) {
        bytes data = cat({soi(), dqt({{0, q.luma}, {1, q.chroma}}), sof0_colour(8, 8), dht_colour(),
                          sos({1, 2, 3}), scan_data_and_eoi()});
        parse_result r = parse_file(dir, data);
        ASSERT_TRUE(r.parsed) << r.message;
        EXPECT_EQ(r.info.y_quality, q.y) << int(q.luma);
        EXPECT_EQ(r.info.c_quality, q.c) << int(q.chroma);
        EXPECT_EQ(zj::quant_tables[0][0], q.luma);
        EXPECT_EQ(zj::quant_tables[1][0], q.chroma);
        // quant_values stores 1 + k at zig-zag position k, so position 5 holds 6. In row order,
        // index 5 would be row 0, column 5, which is zig-zag position 15 and holds 16.
        EXPECT_EQ(zj::quant_tables[0][5], 6);  // entries kept in the segment's zig-zag order
    }
}

// Each table goes to its destination Tq; the quality factors come from the tables the frame's
// first two components name.
TEST(QuantTables, FrameComponentsNameTheirTables) {
    temp_dir dir;
    // Tables in separate segments; component 1 uses table 1.
    bytes data = cat({soi(), dqt({{0, 40}}), dqt({{1, 24}}),
                      sof(0xC0, 8, 8, {{1, 0x11, 1}, {2, 0x11, 0}, {3, 0x11, 0}}), dht_colour(),
                      sos({1, 2, 3}), scan_data_and_eoi()});
    parse_result r = parse_file(dir, data);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(zj::quant_tables[1][0], 24);
    EXPECT_EQ(zj::quant_tables[0][0], 40);
    EXPECT_EQ(r.header.frame.components[0].quant_table, 1);
    // Table 1 starts with 24, so luminance gives 200 / 16 - 8 = 4. Taking table 0 for component 1
    // regardless of the frame would give 328 / 16 - 8 = 12.
    EXPECT_EQ(r.info.y_quality, (25 * 8) / 16 - 8);
    // The second component names table 0, which starts with 40: 328 / 17 - 8 = 11.
    EXPECT_EQ(r.info.c_quality, (41 * 8) / 17 - 8);

    // A third table for Cr, in one segment with the others.
    bytes three = cat({soi(), dqt({{0, 16}, {1, 17}, {2, 30}}),
                       sof(0xC0, 8, 8, {{1, 0x21, 0}, {2, 0x11, 1}, {3, 0x11, 2}}), dht_colour(),
                       sos({1, 2, 3}), scan_data_and_eoi()});
    r = parse_file(dir, three);
    ASSERT_TRUE(r.parsed) << r.message;
    // Counts tables and not segments: all three came in one DQT.
    EXPECT_EQ(r.header.tables.quant_read, 3);
    EXPECT_EQ(zj::quant_tables[2][0], 30);
    EXPECT_EQ(r.header.frame.components[2].quant_table, 2);
}

TEST(QuantTables, SixteenBitTablesAreIgnoredAndTablesPersist) {
    temp_dir dir;
    // This parse is the setup: it leaves tables starting with 16 and 17 behind for the next stream
    // to fall back on.
    ASSERT_TRUE(parse_file(dir, colour_with_frame(sof0_colour(8, 8))).parsed);
    bytes data = cat({soi(), dqt16(0), dqt16(1), sof0_colour(8, 8), dht_colour(), sos({1, 2, 3}),
                      scan_data_and_eoi()});
    parse_result r = parse_file(dir, data);
    ASSERT_TRUE(r.parsed) << r.message;
    // This stream does have a DHT, so missing 8-bit quantisation tables are enough for
    // STREAM_NO_TABLES. The Huffman test at the end reaches the same kind the other way round,
    // with a DQT but no DHT.
    EXPECT_EQ(r.ctl.image_kind, STREAM_NO_TABLES);
    EXPECT_EQ(r.header.tables.quant_read, 0);
    // The 16-bit tables start with 2, so finding 16 here shows that none of their values were
    // stored.
    EXPECT_EQ(zj::quant_tables[0][0], 16);  // the previous stream's tables
    EXPECT_EQ(zj::quant_tables[1][0], 17);
    EXPECT_EQ(r.info.y_quality, 0);  // estimated from them
    EXPECT_EQ(r.info.c_quality, 0);
}

TEST(HuffmanTables, FifthTableOfAParseIsNotRead) {
    temp_dir dir;
    // Four valid tables, then a fifth that would be refused if it were read.
    bytes fifth = one_table(0x00, {0, 0, 0, 0, 13});
    // The template holds tables 0x00, 0x10, 0x01 and 0x11. The added one names 0x00 again and has
    // the 13 symbols that get DcTableOf13Symbols refused, so the parse succeeds only if reading
    // stops after four.
    bytes payload = template_dht_payload();
    payload.insert(payload.end(), fifth.begin(), fifth.end());
    parse_result r = parse_file(dir, with_dht(segment(0xC4, payload)));
    EXPECT_TRUE(r.parsed) << r.message;
}

// Each table goes to the class its Tc/Th byte names and stays there for later streams; a stream
// without tables leaves them as they are.
TEST(HuffmanTables, DhtReplacesTheClassItNamesAndPersists) {
    temp_dir dir;
    // Starts from known tables, since earlier parses may have replaced them; the counts of 12 and
    // 162 below depend on it.
    zj::install_default_huffman_tables();
    // The high nibble of the first byte selects DC or AC and the low one the table number: 0x01 is
    // DC table 1 and 0x11 is AC table 1. Both get three symbols, a count the default tables do not
    // have.
    bytes custom = cat({one_table(0x01, {0, 3}), one_table(0x11, {1, 1, 1})});
    ASSERT_TRUE(parse_file(dir, with_dht(segment(0xC4, custom))).parsed);
    EXPECT_EQ(zj::dc_tables[1].count, 3);
    EXPECT_EQ(zj::ac_tables[1].count, 3);
    EXPECT_EQ(zj::dc_tables[0].count, 12);  // luminance classes untouched
    EXPECT_EQ(zj::ac_tables[0].count, 162);

    bytes no_tables = cat(
        {soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), sos({1, 2, 3}), scan_data_and_eoi()});
    parse_result r = parse_file(dir, no_tables);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.ctl.image_kind, STREAM_NO_TABLES);
    EXPECT_EQ(zj::dc_tables[1].count, 3);
    // Puts the defaults back, because the three-symbol tables would otherwise still be in place
    // for whatever runs next in this process.
    zj::install_default_huffman_tables();
}

}  // namespace
