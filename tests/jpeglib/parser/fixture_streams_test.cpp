// The parser on whole streams coded by the fixture encoder: every accepted sampling, grey and
// colour, restart intervals, JPEG DIBs in file and memory form, and multi-scan pictures.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "parser_support.h"

namespace {

// Codes whole pictures with the fixture encoder and checks that the parser reports what the
// encoder was told. Each fixture_case pairs encoder settings with the sampling code expected, and
// one parameterised test runs them all. File streams go through parse_file in a temporary
// directory, while the memory DIB is handed straight to jpeg_dll_query. The last test checks the
// status and message of pictures split over several scans.
struct fixture_case {
    const char* name;
    int components;
    fixtures::Sampling luma;
    int restart_interval;
    bool jfif;
    int sampling;  // expected code
};

class FixtureStream : public ::testing::TestWithParam<fixture_case> {};

TEST_P(FixtureStream, FrameScanAndDataStartAsEncoded) {
    const fixture_case& c = GetParam();
    fixtures::EncoderSettings settings = fixtures::baseline_settings(c.components, c.luma);
    settings.restart_interval = c.restart_interval;
    // Neither 77 nor 45 is a multiple of 8, so a parser that reported the size padded to whole
    // blocks, such as 80 by 48, would fail.
    fixtures::Bytes stream =
        fixtures::make_jpeg(fixtures::photo(77, 45, c.components), settings, c.jfif);
    // Found from the segment list, independently of the parser. A segment's length counts its own
    // two bytes but not the marker: a three-component SOS has length 12, so its data starts 14
    // bytes after the marker. Zero means that no SOS was found.
    size_t data_start = 0;
    for (const fixtures::SegmentInfo& s : fixtures::list_segments(stream))
        if (s.marker == fixtures::kSOS) data_start = s.offset + 2 + s.length;
    ASSERT_NE(data_start, 0u);

    jb::temp_dir dir;
    parse_result r = parse_file(dir, stream);
    ASSERT_TRUE(r.parsed) << r.message;
    EXPECT_EQ(r.info.width, 77u);
    EXPECT_EQ(r.info.height, 45u);
    EXPECT_EQ(r.info.components, c.components);
    EXPECT_EQ(int(r.info.sampling), c.sampling);
    EXPECT_EQ(r.info.restart_interval, uint32_t(c.restart_interval));
    EXPECT_EQ(r.info.data_offset, data_start);
    EXPECT_EQ(r.ctl.image_kind, c.jfif ? STREAM_JFIF : STREAM_JPEG);
    EXPECT_EQ(r.info.y_quality, 0);  // K.1 unscaled
    EXPECT_EQ(r.info.c_quality, 0);
}

// A grey picture sampled 1x1 is expected to report SAMPLING_MR, although a colour picture with the
// same factors reports SAMPLING_HR.
INSTANTIATE_TEST_SUITE_P(
    Pictures, FixtureStream,
    ::testing::Values(fixture_case{"ColourHr", 3, {1, 1}, 0, true, SAMPLING_HR},
                      fixture_case{"ColourMr", 3, {2, 1}, 0, false, SAMPLING_MR},
                      fixture_case{"ColourLr1", 3, {4, 1}, 3, true, SAMPLING_LR1},
                      fixture_case{"ColourLr2Restarts", 3, {2, 2}, 1, false, SAMPLING_LR2},
                      fixture_case{"Grey", 1, {1, 1}, 2, true, SAMPLING_MR}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FixtureStream, JpegDibFileAndMemoryForms) {
    fixtures::Encoded encoded =
        fixtures::encode(fixtures::photo(40, 24, 3), fixtures::baseline_settings(3, {2, 1}));
    fixtures::Bytes stream = fixtures::assemble(encoded, fixtures::template_layout("notice"));
    fixtures::DibOptions options = fixtures::dib_options_for(encoded);
    // The two densities differ so that the y_density check below would notice the axes being
    // swapped.
    options.x_pels_per_meter = 3780;
    options.y_pels_per_meter = 2835;

    jb::temp_dir dir;
    parse_result file = parse_file(dir, fixtures::jpeg_dib_file(stream, options), 0, {}, "d.bmp");
    ASSERT_TRUE(file.parsed) << file.message;
    EXPECT_EQ(file.ctl.image_kind, STREAM_JPEG_DIB);
    EXPECT_EQ(file.info.y_density, 2835u);
    EXPECT_EQ(file.info.width, 40u);

    fixtures::Bytes memory = fixtures::jpeg_dib_memory(stream, options);
    jpeg_control ctl{};
    ctl.src_type = SourceMemDib;
    // The control block only points at the bytes, so memory has to outlive the query.
    ctl.src = memory.data();
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.image_kind, STREAM_JPEG_DIB);
    EXPECT_EQ(ctl.sampling, SAMPLING_MR);
    EXPECT_EQ(ctl.width, 40);
    EXPECT_EQ(ctl.height, 24);
}

// Pictures coded in several scans are valid baseline JPEG, but the decoder runs one interleaved
// scan: they are refused rather than decoded into garbage.
TEST(FixtureStream, MultiScanPicturesAreRefused) {
    // In each split the first scan lacks at least one of the three components.
    for (std::vector<std::vector<int>> scans :
         {std::vector<std::vector<int>>{{0}, {1}, {2}}, {{0}, {1, 2}}, {{0, 1}, {2}}}) {
        fixtures::EncoderSettings settings = fixtures::baseline_settings(3, {1, 1});
        settings.scans = scans;
        jb::temp_dir dir;
        parse_result r =
            parse_file(dir, fixtures::make_jpeg(fixtures::photo(16, 16, 3), settings, true));
        EXPECT_FALSE(r.parsed);
        // The status is JPEG_UNSUPPORTED and not JPEG_BAD_DATA, because the stream itself is well
        // formed.
        EXPECT_EQ(r.status, JPEG_UNSUPPORTED);
        EXPECT_EQ(r.message,
                  "  abort - unsupported file format in file: " + dir.file("t.jpg") + "\n");
    }
}

}  // namespace
