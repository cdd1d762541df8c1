// How the parser reads its source: the working buffer, refills across segment boundaries, the
// read limit, the JFIF record (density, thumbnail, comment), densities of JPEG DIBs, memory DIBs
// and compact files.
#include <gtest/gtest.h>

#include <numeric>

#include "parser_support.h"

using namespace jb;

namespace {

// SOI, the JFIF record and the head of the APP1 segment take 2 + 18 + 4 = 24 bytes, so the DQT
// begins at offset app1_size + 24. The tests use that sum to place later segments relative to the
// end of the buffer.
bytes padded_stream(size_t app1_size) {
    return cat({soi(), jfif(), app(1, app1_size), dqt({{0, 50}, {1, 90}}),
                sof0_colour(321, 123, 0x22), dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()});
}

// A failed ASSERT_TRUE leaves only this helper, not the test that called it, so callers that loop
// have to check HasFailure() themselves.
void expect_padded_stream_read(const parse_result& r, size_t app1_size) {
    ASSERT_TRUE(r.parsed) << "APP1 of " << app1_size << ": " << r.message;
    EXPECT_EQ(r.info.width, 321u) << app1_size;
    EXPECT_EQ(r.info.height, 123u) << app1_size;
    EXPECT_EQ(r.info.sampling, uint32_t(SAMPLING_LR2)) << app1_size;
    EXPECT_EQ(r.info.y_quality, 17) << app1_size;
    EXPECT_EQ(r.info.c_quality, 34) << app1_size;
    EXPECT_EQ(r.ctl.image_kind, STREAM_JFIF) << app1_size;  // all four Huffman tables seen
    // The offset counts from the start of the stream to the byte behind SOS, so it grows with the
    // padding.
    EXPECT_EQ(r.info.data_offset, padded_stream(app1_size).size() - scan_data_and_eoi().size());
}

// Every segment the parser reads is completed across the end of the 12288-byte buffer: the
// buffer's end is moved through DQT, SOF0, DHT and SOS one byte at a time.
TEST(Refill, SegmentsStraddlingTheBufferEndAreReadWhole) {
    temp_dir dir;
    // At the first padding, 11664, the DQT begins at 11688, 600 bytes before the end of the
    // buffer. At the last, 12288, it begins at 12312, 24 bytes behind it.
    const size_t first = JPEG_STATIC_BUFFER_SIZE - 24 - 600, last = JPEG_STATIC_BUFFER_SIZE;
    for (size_t pad = first; pad <= last; ++pad) {
        bytes data = padded_stream(pad);
        // The same bytes go through a file and through a source function, since each has its own
        // way of refilling the buffer.
        expect_padded_stream_read(parse_file(dir, data), pad);
        expect_padded_stream_read(parse_function(data), pad);
        // Stops at the first padding that fails; otherwise one fault could be reported for each of
        // the 625 paddings.
        if (HasFailure()) return;
    }
}

TEST(Refill, StreamEndingInsideASegmentIsInvalid) {
    temp_dir dir;
    bytes whole = padded_stream(JPEG_STATIC_BUFFER_SIZE - 200);
    // The DQT begins at 12088 + 24 = 12112. The first cut, 12212, falls 100 bytes into it and
    // inside the first buffer load. The second, 12298, lies 10 bytes past the buffer size, so the
    // end of the data is met only after reading on.
    for (size_t cut : {size_t(JPEG_STATIC_BUFFER_SIZE - 200 + 24 + 100), size_t(12288 + 10)}) {
        bytes data(whole.begin(), whole.begin() + long(cut));
        parse_result r = parse_file(dir, data);
        EXPECT_FALSE(r.parsed) << cut;
        // The chain from SOI had begun, so the status is bad data and not the unsupported format
        // given when no stream is found.
        EXPECT_EQ(r.status, JPEG_BAD_DATA) << cut;
        EXPECT_EQ(r.message, "  abort - header invalid in file: " + dir.file("t.jpg") + "\n");
    }
}

// Within a chain of segments from the SOI the parser reads on to the scan whatever the limit,
// so metadata of any size before the frame (Exif thumbnails, colour profiles) is no obstacle.
// Outside a chain the limit bounds the search: the query (limit 66560) refills until more than
// the limit has been read, the expansion and the file query (limit 0) refill once.
TEST(Refill, LimitBoundsTheSearchOutsideTheChainOfSegments) {
    temp_dir dir;
    const bytes two_large =
        cat({soi(), jfif(), app(1, 65000), app(2, 65000), dqt({{0, 50}, {1, 90}}),
             sof0_colour(321, 123, 0x22), dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()});
    // Bytes that hold no marker, before the stream: searched, not followed.
    auto after_junk = [](size_t n) { return cat({bytes(n, 0x20), padded_stream(100)}); };
    // With limit 0 the first load and one refill cover at most 2 x 12288 = 24576 bytes: a stream
    // behind 5000 bytes of junk is found, one behind 30000 is not. Limit 66560 reaches past 30000
    // but not to 90000. The two APPn segments add up to more than 130000 bytes and still pass
    // under both limits, because they are followed and not searched.
    struct row {
        const char* name;
        bytes data;
        int32_t limit;
        bool found;
    } rows[] = {
        {"APP1 of 10000", padded_stream(10000), 0, true},
        {"APP1 of 30000", padded_stream(30000), 0, true},
        {"APP1 of 30000", padded_stream(30000), 66560, true},
        {"APP1 of 65000", padded_stream(65000), 0, true},
        {"two APPn of 65000", two_large, 0, true},
        {"two APPn of 65000", two_large, 66560, true},
        {"junk of 5000", after_junk(5000), 0, true},
        {"junk of 30000", after_junk(30000), 0, false},
        {"junk of 30000", after_junk(30000), 66560, true},
        {"junk of 90000", after_junk(90000), 66560, false},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(std::string(c.name) + ", limit " + std::to_string(c.limit));
        parse_result r = parse_file(dir, c.data, c.limit);
        EXPECT_EQ(r.parsed, c.found) << r.message;
        if (c.found) {
            EXPECT_EQ(r.info.width, 321u);
            // Junk before the SOI counts here: the offset is from the start of the file, not from
            // the SOI.
            EXPECT_EQ(r.info.data_offset, c.data.size() - scan_data_and_eoi().size());
        } else {
            EXPECT_EQ(r.status, JPEG_UNSUPPORTED);
            EXPECT_EQ(r.message,
                      "  abort - unsupported file format in file: " + dir.file("t.jpg") + "\n");
        }
    }
}

// Only the dimensions are set here; the pixel bytes come from jfif(), and the test below expects
// byte i to be i * 7 modulo 256.
bytes with_thumbnail(uint8_t w, uint8_t h) {
    jfif_params p;
    p.thumb_width = w;
    p.thumb_height = h;
    return cat({soi(), jfif(p), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8), dht_colour(),
                sos({1, 2, 3}), scan_data_and_eoi()});
}

struct thumbnail_case {
    const char* name;
    uint8_t width, height;
    // Size of the working buffer the caller hands over in in_buf; it decides, together with the
    // pixel count, whether the thumbnail is copied.
    uint32_t caller_buffer;  // 0: none
    bool copied;
};

class Thumbnail : public ::testing::TestWithParam<thumbnail_case> {};

TEST_P(Thumbnail, CopiedOnlyWithinLimits) {
    temp_dir dir;
    const thumbnail_case& c = GetParam();
    // 40000 bytes hold even the 101 x 100 thumbnail (30300 bytes), so a copy that should not have
    // happened shows up as a failed check and not as an overrun.
    std::vector<uint8_t> work(c.caller_buffer), thumb(40000, 0xEE);
    jfif_info jfif_record{};
    jfif_record.thumbnail = thumb.data();
    jpeg_control ctl{};
    ctl.in_buf = c.caller_buffer ? work.data() : nullptr;
    ctl.in_buf_size = c.caller_buffer;
    ctl.info = &jfif_record;
    parse_result r = parse_file(dir, with_thumbnail(c.width, c.height), 0, ctl);
    ASSERT_TRUE(r.parsed) << r.message;
    // The dimensions are reported even when the pixels are not copied, so a caller cannot take
    // non-zero dimensions as a sign that its buffer was filled.
    EXPECT_EQ(jfif_record.thumb_width, c.width);
    EXPECT_EQ(jfif_record.thumb_height, c.height);
    size_t n = size_t(3) * c.width * c.height;
    if (c.copied) {
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(thumb[i], uint8_t(i * 7)) << i;
        // The byte behind the last pixel keeps its filler: for 100 x 100 that is thumb[30000].
        EXPECT_EQ(thumb[n], 0xEE);
    } else {
        // A copy would have put 0 here, the value of pixel byte 0, so the first byte is enough to
        // tell.
        EXPECT_EQ(thumb[0], 0xEE);
    }
}

// The pixel count decides first: 100 x 100 is copied through a 4096-byte buffer although it takes
// 30000 bytes, while 101 x 100 is refused even with 65536. For a small thumbnail the caller's
// buffer decides: with none, or one of 100 bytes, the stream still parses but nothing is copied,
// and 767 bytes are enough.
INSTANTIATE_TEST_SUITE_P(
    Sizes, Thumbnail,
    ::testing::Values(thumbnail_case{"Of100x100", 100, 100, 4096, true},
                      thumbnail_case{"Of101x100", 101, 100, 65536, false},
                      thumbnail_case{"WithoutCallerBuffer", 10, 10, 0, false},
                      thumbnail_case{"CallerBufferTooSmallIsNotUsed", 10, 10, 100, false},
                      thumbnail_case{"SmallestCallerBuffer", 10, 10, 767, true},
                      thumbnail_case{"CallerBufferOver64K", 10, 10, 70000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JfifRecord, DensityAndOnlyTheFirstComment) {
    temp_dir dir;
    jfif_params p;
    p.units = 1;
    p.x_density = 300;
    p.y_density = 150;
    // Longer than the 145 bytes that are copied, so it would show if the second comment replaced
    // the first, and it tests the cut when it comes first below.
    std::string long_text(200, 'x');
    bytes data = cat({soi(), jfif(p), com("first comment"), com(long_text), dqt({{0, 16}, {1, 17}}),
                      sof0_colour(8, 8), dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()});
    char comment[200];
    std::memset(comment, '#', sizeof comment);
    jfif_info jfif_record{};
    jfif_record.comment = comment;
    jpeg_control ctl{};
    ctl.info = &jfif_record;
    ASSERT_TRUE(parse_file(dir, data, 0, ctl).parsed);
    EXPECT_EQ(jfif_record.units, 1);
    EXPECT_EQ(jfif_record.x_density, 300);
    EXPECT_EQ(jfif_record.y_density, 150);
    EXPECT_STREQ(comment, "first comment");
    // The text has 13 characters, yet byte 144 is zero: the rest of the 145-byte field is cleared,
    // not just terminated.
    EXPECT_EQ(comment[144], 0);
    EXPECT_EQ(comment[145], '#');  // 145 bytes at most

    // This stream has no JFIF segment; the comment is delivered all the same.
    bytes long_first = cat({soi(), com(long_text), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8),
                            dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()});
    std::memset(comment, '#', sizeof comment);
    ASSERT_TRUE(parse_file(dir, long_first, 0, ctl).parsed);
    // A comment that fills the field leaves no room for a terminating zero, hence the string built
    // with an explicit length.
    EXPECT_EQ(std::string(comment, 145), std::string(145, 'x'));
    EXPECT_EQ(comment[145], '#');
}

TEST(Density, FromTheInformationHeaderOfAJpegDibFile) {
    temp_dir dir;
    // The stream inside has no JFIF record, so the densities can only come from the DIB header;
    // they arrive unconverted, with unit code 3.
    parse_result dib =
        parse_file(dir, jpeg_dib_file(colour_stream(false), 24, 2835, 3780), 0, {}, "t.bmp");
    ASSERT_TRUE(dib.parsed) << dib.message;
    EXPECT_EQ(dib.info.density_units, 3);
    EXPECT_EQ(dib.info.x_density, 2835u);
    EXPECT_EQ(dib.info.y_density, 3780u);

    parse_result plain = parse_file(dir, colour_stream(true));
    EXPECT_EQ(plain.info.density_units, 0);
    EXPECT_EQ(plain.info.x_density, 1u);
    EXPECT_EQ(plain.info.y_density, 1u);
}

TEST(MemoryDib, StreamIsReadFromBehindTheColourTable) {
    for (int bit_count : {24, 8}) {
        bytes stream = bit_count == 24 ? colour_stream(false) : grey_stream();
        bytes file = jpeg_dib_file(stream, bit_count, 1000, 2000);
        // The file header of a BMP is 14 bytes long; a memory DIB starts behind it, at the
        // information header.
        parse_result r = parse_memory_dib(file.data() + 14);
        EXPECT_TRUE(r.parsed) << r.message;
        EXPECT_EQ(r.info.components, bit_count == 24 ? 3 : 1);
        // The grey stream carries a JFIF record of its own, yet the density of the DIB header is
        // the one reported.
        EXPECT_EQ(r.info.density_units, 3);
        EXPECT_EQ(r.info.y_density, 2000u);
        // For a memory DIB the offset counts from the start of the JPEG stream, without the
        // headers and the colour table in front of it.
        EXPECT_EQ(r.info.data_offset, stream.size() - scan_data_and_eoi().size());
    }
    bytes broken = jpeg_dib_file(cat({soi(), sof0_colour(8, 8, 0x12), eoi()}), 24, 0, 0);
    parse_result r = parse_memory_dib(broken.data() + 14);
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.message, "  abort - Subsampling not supported in file: SourceMemDIB\n");
}

// A memory DIB whose stream is longer than the working buffer is read on through refills, like a
// file: metadata before the frame may outgrow the buffer.
TEST(MemoryDib, StreamLongerThanTheBufferIsReadThrough) {
    // colour_stream brings its own SOI, so the stream holds two: the 30000-byte segment follows
    // the first, and the second starts the chain anew.
    bytes stream = cat({soi(), app(1, 30000), colour_stream(false)});
    bytes file = jpeg_dib_file(stream, 24, 0, 0);
    parse_result r = parse_memory_dib(file.data() + 14);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.info.width, 64u);
    EXPECT_EQ(r.at_data, scan_data_and_eoi());
}

TEST(Sources, FileThatCannotBeOpened) {
    temp_dir dir;
    std::string missing = dir.file("missing.jpg");
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(missing.c_str());
    // Calls parse_source directly, because parse_file would create the file first.
    parse_result r = parse_source(ctl, missing.c_str(), 0);
    EXPECT_FALSE(r.parsed);
    EXPECT_EQ(r.status, JPEG_FILE_ACCESS);
    EXPECT_EQ(r.message, "  abort - unable to open file: " + missing + "\n");
}

struct compact_case {
    const char* name;
    // Eight words: file type, components, pixel type with flags in the high byte, width, height,
    // one that is not checked here, and the two qualities.
    std::vector<uint16_t> words;
    bool accepted;
    int sampling;
    uint32_t restart_interval;
};

bytes compact_header(const std::vector<uint16_t>& words) {
    bytes out;
    // Low byte first: 0xD8FF becomes FF D8, the bytes of an SOI, which the reader has to refuse.
    for (uint16_t w : words) out.push_back(uint8_t(w)), out.push_back(uint8_t(w >> 8));
    return out;
}

class CompactHeader : public ::testing::TestWithParam<compact_case> {};

TEST_P(CompactHeader, AcceptedOrRejected) {
    const compact_case& c = GetParam();
    bytes header = compact_header(c.words);
    file_info info{};
    ASSERT_EQ(zj::read_compact_header(header.data(), &info), c.accepted);
    if (!c.accepted) return;
    EXPECT_EQ(info.file_type, c.words[0]);
    EXPECT_EQ(info.components, c.words[1]);
    // The low byte alone is the pixel type; 0x4000 is therefore pixel type 0 and refused, although
    // the word is not zero.
    EXPECT_EQ(info.pixel_type, c.words[2] & 0xFF);
    EXPECT_EQ(info.width, c.words[3]);
    EXPECT_EQ(info.height, c.words[4]);
    // Eight words of two bytes: the data follows the header directly.
    EXPECT_EQ(info.data_offset, 16u);
    EXPECT_EQ(info.y_quality, int16_t(c.words[6]));
    // The qualities are signed: 0xFFF8 reads as -8.
    EXPECT_EQ(info.c_quality, int16_t(c.words[7]));
    EXPECT_EQ(int(info.sampling), c.sampling);
    EXPECT_EQ(info.restart_interval, c.restart_interval);
}

// In the accepted rows the top two bits of the third word give the sampling: 01 is LR1, 10 is HR,
// and both 00 and 11 are MR. Bit 12 switches restarts on, with an interval that follows from the
// width: 640 / 8 = 80 for HR, 100 / 16 rounded up to 7 for MR, 100 / 32 rounded up to 4 for LR1.
INSTANTIATE_TEST_SUITE_P(
    Headers, CompactHeader,
    ::testing::Values(
        compact_case{"ColourLr1Restarts",
                     {74, 3, 0x5000 | 12, 100, 50, 0, 4, 0xFFF8},
                     true,
                     SAMPLING_LR1,
                     4},
        compact_case{
            "GreyHrRestarts", {74, 1, 0x9000 | 11, 640, 480, 0, 0, 0}, true, SAMPLING_HR, 80},
        compact_case{"MrFrom00", {74, 2, 12, 100, 50, 0, 0, 0}, true, SAMPLING_MR, 0},
        compact_case{"MrFrom11", {74, 3, 0xD000 | 12, 100, 50, 0, 0, 0}, true, SAMPLING_MR, 7},
        compact_case{"StartsWithSoi", {0xD8FF, 3, 12, 100, 50, 0, 0, 0}, false, 0, 0},
        compact_case{"FileTypeOver82", {83, 3, 12, 100, 50, 0, 0, 0}, false, 0, 0},
        compact_case{"NoComponents", {74, 0, 12, 100, 50, 0, 0, 0}, false, 0, 0},
        compact_case{"FourComponents", {74, 4, 12, 100, 50, 0, 0, 0}, false, 0, 0},
        compact_case{"PixelType0", {74, 3, 0x4000, 100, 50, 0, 0, 0}, false, 0, 0},
        compact_case{"PixelType23", {74, 3, 23, 100, 50, 0, 0, 0}, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
