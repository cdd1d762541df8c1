// Classification of streams by the header parser: the stream kinds, the chain of markers from
// SOI, tables-only streams and streams without tables of their own.
#include <gtest/gtest.h>

#include "parser_support.h"
#include "state/messages.h"

using namespace jb;

namespace {

// The text up to the file name; the parser's message goes on with the path and a line feed, which
// the test appends.
const char* const header_invalid = zj::text_of(zj::message::header_invalid);
const char* const unsupported = zj::text_of(zj::message::unsupported_format);

// The two kinds are kept apart because they differ when tables are missing: the info still tells
// the kind of stream, while the control block says STREAM_NO_TABLES.
struct kind_case {
    const char* name;
    bytes data;
    int info_kind;     // file_info.image_kind
    int control_kind;  // jpeg_control.image_kind
};

class StreamKind : public ::testing::TestWithParam<kind_case> {};

TEST_P(StreamKind, IsReportedInInfoAndControlBlock) {
    temp_dir dir;
    const kind_case& c = GetParam();
    // Every case is written as t.jpg, the DIB files too, so the kind can only come from the bytes
    // and not from the extension.
    parse_result r = parse_file(dir, c.data);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(int(r.info.image_kind), c.info_kind);
    EXPECT_EQ(r.ctl.image_kind, c.control_kind);
    EXPECT_EQ(r.info.file_type, FILE_JPEG);
}

// Changes the minor version alone; with it the APP0 segment no longer makes the stream a JFIF one.
jfif_params version_1_00() {
    jfif_params p;
    p.minor = 0;
    return p;
}

// A JFIF record counts only directly behind SOI, and it outranks the DIB around it: a DIB file
// holding a JFIF stream is reported as STREAM_JFIF. Sixteen-bit quantisation tables do not count
// as tables, so the control block then says STREAM_NO_TABLES. A grey image needs just one table of
// each sort. A stream that reaches EOI without a frame is one of tables only, and a JFIF record or
// a comment in it does not change that.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StreamKind,
    ::testing::Values(
        kind_case{"Jfif", colour_stream(true), STREAM_JFIF, STREAM_JFIF},
        kind_case{"PlainStream", colour_stream(false), STREAM_JPEG, STREAM_JPEG},
        kind_case{"Jfif100IsPlain",
                  cat({soi(), jfif(version_1_00()), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8),
                       dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()}),
                  STREAM_JPEG, STREAM_JPEG},
        kind_case{"App0NotAfterSoiIsPlain",
                  cat({soi(), com("first"), jfif(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8),
                       dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()}),
                  STREAM_JPEG, STREAM_JPEG},
        kind_case{"JpegDibFile", jpeg_dib_file(colour_stream(false), 24, 2835, 3780),
                  STREAM_JPEG_DIB, STREAM_JPEG_DIB},
        kind_case{"JpegDibFileWithJfif", jpeg_dib_file(colour_stream(true), 24, 2835, 3780),
                  STREAM_JFIF, STREAM_JFIF},
        kind_case{"GreyJpegDibFile", jpeg_dib_file(grey_stream(), 8, 100, 200), STREAM_JFIF,
                  STREAM_JFIF},
        kind_case{"NoHuffmanTables",
                  cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), sos({1, 2, 3}),
                       scan_data_and_eoi()}),
                  STREAM_JPEG, STREAM_NO_TABLES},
        kind_case{"OnlySixteenBitQuantTables",
                  cat({soi(), jfif(), dqt16(0), dqt16(1), sof0_colour(8, 8), dht_colour(),
                       sos({1, 2, 3}), scan_data_and_eoi()}),
                  STREAM_JFIF, STREAM_NO_TABLES},
        kind_case{"GreyWithOneTableOfEach", grey_stream(), STREAM_JFIF, STREAM_JFIF},
        kind_case{"TablesOnly", cat({soi(), dqt({{0, 16}}), dht_colour(), eoi()}),
                  STREAM_TABLES_ONLY, STREAM_TABLES_ONLY},
        kind_case{"TablesOnlyWithJfifAndComment",
                  cat({soi(), jfif(), com("tables"), dqt({{0, 16}}), dht_colour(), eoi()}),
                  STREAM_TABLES_ONLY, STREAM_TABLES_ONLY}),
    [](const auto& info) { return std::string(info.param.name); });

struct refusal_case {
    const char* name;
    bytes data;
    // The message up to the file name, including whatever spacing stands before it.
    const char* message;
    int status;
};

class Refusal : public ::testing::TestWithParam<refusal_case> {};

TEST_P(Refusal, FailsWithMessageAndStatus) {
    temp_dir dir;
    const refusal_case& c = GetParam();
    parse_result r = parse_file(dir, c.data);
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.message, std::string(c.message) + dir.file("t.jpg") + "\n");
    // A refused file has to be closed as well; the count covers all files opened through the
    // library's platform layer, so a handle left by an earlier case would also show here.
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

// 0xC2 is the marker of a progressive frame. The segments around it are those of an ordinary
// stream, so the frame type alone causes the refusal, and APP0 alone decides which message and
// status it gets.
bytes progressive(bool with_app0) {
    return cat({soi(), with_app0 ? jfif() : bytes{}, dqt({{0, 16}, {1, 17}}),
                sof(0xC2, 8, 8, {{1, 0x21, 0}, {2, 0x11, 1}, {3, 0x11, 1}}), dht_colour(),
                sos({1, 2, 3}), scan_data_and_eoi()});
}

// What came before decides the status. An APP1 segment turns a tables-only stream into an
// unsupported one, and a progressive frame is unsupported without APP0 but an invalid header with
// it. An EOI or restart marker behind a frame has its own message, whereas a stream that simply
// stops before the scan has an invalid header. The foreign signature is refused although a
// complete JPEG stream follows it, so that one is not searched for.
INSTANTIATE_TEST_SUITE_P(
    Streams, Refusal,
    ::testing::Values(
        refusal_case{"TablesOnlyWithApp1",
                     cat({soi(), app(1, 10), dqt({{0, 16}}), dht_colour(), eoi()}), unsupported,
                     JPEG_UNSUPPORTED},
        refusal_case{"ProgressiveWithoutApp0", progressive(false), unsupported, JPEG_UNSUPPORTED},
        refusal_case{"ProgressiveWithApp0", progressive(true), header_invalid, JPEG_BAD_DATA},
        // A byte that is no marker breaks the chain: nothing after it counts until the next SOI.
        refusal_case{"StrayByteBreaksChain",
                     cat({soi(), jfif(), bytes{0x00}, dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8),
                          dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()}),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"FrameEndedByEoi",
                     cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), dht_colour(), eoi()}),
                     "  abort - invalid JPEG/JFIF file: ", JPEG_BAD_DATA},
        refusal_case{"FrameEndedByRestartMarker",
                     cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), marker(0xD3),
                          sos({1, 2, 3}), scan_data_and_eoi()}),
                     "  abort - invalid JPEG/JFIF file: ", JPEG_BAD_DATA},
        refusal_case{"StreamCutBeforeScan",
                     cat({soi(), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), dht_colour()}),
                     header_invalid, JPEG_BAD_DATA},
        refusal_case{"NotJpegAtAll", bytes(300, 0x41), unsupported, JPEG_UNSUPPORTED},
        refusal_case{"ForeignFormat", cat({bytes{'h', 's', 'i', '1', 0}, colour_stream()}),
                     "  File format unsupported for file", JPEG_UNSUPPORTED}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamChain, NewSoiRestartsTheChainAndSetsSoiOffset) {
    temp_dir dir;
    // Garbage, a broken chain, then a complete stream at offset 40.
    bytes data = cat({bytes(30, 0x00), soi(), bytes{0x00, 0x00}, app(1, 2), colour_stream()});
    // 30 bytes of garbage, the first SOI (2), the two zero bytes that break its chain (2) and the
    // APP1 segment (2 + 2 + 2 = 6) make 40.
    size_t second_soi = 30 + 2 + 2 + 6;
    parse_result r = parse_file(dir, data);
    ASSERT_TRUE(r.parsed) << r.message;
    // The offset is that of the SOI whose chain led to the frame, not of the first SOI in the
    // file.
    EXPECT_EQ(r.info.soi_offset, second_soi);
    EXPECT_EQ(r.info.image_kind, uint32_t(STREAM_JFIF));
}

// Fill bytes (0xFF) may precede any marker (B.1.1.2): they are passed over and the chain goes on,
// whatever the source.
TEST(StreamChain, FillBytesBeforeMarkersAreSkipped) {
    temp_dir dir;
    const bytes fill = {0xFF, 0xFF, 0xFF};
    // Fill stands before APP0, DQT, SOF0 and SOS, as single bytes and as runs of three, so each
    // kind of segment is reached through it at least once.
    bytes data =
        cat({soi(), fill, jfif(), bytes{0xFF}, dqt({{0, 16}, {1, 17}}), fill, sof0_colour(64, 48),
             dht_colour(), fill, sos({1, 2, 3}), scan_data_and_eoi()});
    for (const parse_result& r : {parse_file(dir, data), parse_function(data)}) {
        ASSERT_TRUE(r.parsed) << r.message;
        // Fill between SOI and APP0 does not count as something in between: the stream is still
        // JFIF, unlike one with a comment there.
        EXPECT_EQ(r.info.image_kind, uint32_t(STREAM_JFIF));
        EXPECT_EQ(r.ctl.image_kind, STREAM_JFIF);  // the tables count: not an image without
        EXPECT_EQ(r.info.width, 64u);
        // Fill bytes are part of the stream and count in the offset.
        EXPECT_EQ(r.info.data_offset, data.size() - scan_data_and_eoi().size());
    }
    // Fill bytes in a stream of tables alone keep it one.
    parse_result tables = parse_file(dir, cat({soi(), fill, dqt({{0, 16}}), fill, eoi()}));
    // A quantisation table without Huffman tables is enough for a tables-only stream.
    ASSERT_TRUE(tables.parsed) << tables.message;
    EXPECT_EQ(tables.ctl.image_kind, STREAM_TABLES_ONLY);
}

// The parser leaves the reader at the first entropy-coded byte, whatever the source, for the
// scan loop to read on from.
TEST(StreamChain, ReaderIsLeftAtTheEntropyCodedData) {
    temp_dir dir;
    bytes data = colour_stream();
    bytes dib = jpeg_dib_file(data, 24, 0, 0);
    // The three sources run under different limits: 0 for the file and the function,
    // query_read_limit for the memory DIB. The results must agree all the same.
    for (const parse_result& r :
         {parse_file(dir, data), parse_function(data), parse_memory_dib(dib.data() + 14)}) {
        ASSERT_TRUE(r.parsed) << r.message;
        // Compared with the size of the bare stream for the DIB too: its headers are not part of
        // the offset.
        EXPECT_EQ(r.info.data_offset, data.size() - scan_data_and_eoi().size());
        // The stream is far shorter than the buffer, so everything from the reader's position on
        // is already loaded and can be compared whole, EOI included.
        EXPECT_EQ(r.at_data, scan_data_and_eoi());
        EXPECT_EQ(r.info.image_kind, uint32_t(STREAM_JFIF));
        EXPECT_EQ(r.info.width, 64u);
    }
}

TEST(StreamChain, MessagesNameASourceFunction) {
    // Sampling byte 0x12 stands for one block across and two down, which the parser refuses at the
    // frame, before it misses any tables.
    bytes data = cat({soi(), sof0_colour(8, 8, 0x12), eoi()});
    parse_result r = parse_function(data);
    EXPECT_FALSE(r.parsed);
    // A function has no path, so the name parse_function passes to the parser takes its place in
    // the message.
    EXPECT_EQ(r.message, "  abort - Subsampling not supported in file: SourceFunction\n");
}

}  // namespace
