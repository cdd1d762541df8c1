// Files of every kind the extended decoding takes, made by cjpeg, ImageMagick, Pillow and the
// fixture toolkit, against djpeg -nosmooth (which replicates subsampled samples as the library
// does): progressive with and without restarts, refinement scans, non-interleaved and partly
// interleaved scans, each odd sampling, grey progressive, 16-bit quantisation tables, and an
// extended sequential frame with four tables of each kind. Each row prints its PSNR.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "extended_support.h"

namespace {

using extended_test::decoding_setting;
using extended_test::scratch;

struct kind_case {
    std::string name;
    int width, height, components;
    std::string command;      // {in} the picture, {out} the JPEG file
    std::string script = {};  // a scan script, written to {scans}
};

void PrintTo(const kind_case& c, std::ostream* out) {
    *out << c.name;
}

std::string cjpeg(const std::string& options) {
    return "cjpeg " + options + " -outfile {out} {in}";
}

std::string pillow(const std::string& arguments) {
    return "/usr/bin/python3 -c \"import sys; from PIL import Image; "
           "Image.open(sys.argv[1]).save(sys.argv[2], 'JPEG', " +
           arguments + ")\" {in} {out}";
}

class ExtendedKinds : public testing::TestWithParam<kind_case> {};

TEST_P(ExtendedKinds, DecodeAsDjpegDoes) {
    const kind_case& c = GetParam();
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    std::string command = c.command;
    if (!c.script.empty()) {
        ASSERT_TRUE(fixtures::write_file(dir.file("scans.txt"),
                                         fixtures::Bytes(c.script.begin(), c.script.end())));
        command.replace(command.find("{scans}"), 7, "'" + dir.file("scans.txt") + "'");
    }
    std::string jpeg = extended_test::encode_with(
        dir, fixtures::photo(c.width, c.height, c.components, 31), command, "k.jpg");
    ASSERT_FALSE(jpeg.empty()) << command;
    double psnr = extended_test::psnr_against_djpeg(jpeg);
    std::printf("PSNR %-28s %6.2f dB\n", c.name.c_str(), psnr);
    EXPECT_GE(psnr, 40) << jdll_GetLastMessage();
}

const char* refinement_script =
    "0 1 2: 0 0 0 1;\n0: 1 9 0 2;\n0: 10 63 0 2;\n1: 1 63 0 1;\n2: 1 63 0 1;\n"
    "0: 1 63 2 1;\n0: 1 63 1 0;\n1: 1 63 1 0;\n2: 1 63 1 0;\n0 1 2: 0 0 1 0;\n";

INSTANTIATE_TEST_SUITE_P(
    Files, ExtendedKinds,
    testing::Values(
        kind_case{"Progressive420", 203, 151, 3, cjpeg("-progressive")},
        kind_case{"ProgressiveWithRestarts", 131, 77, 3, cjpeg("-progressive -restart 1")},
        kind_case{"ProgressiveRestartsEvery3Mcus", 99, 70, 3,
                  cjpeg("-progressive -sample 1x1 -restart 3B")},
        kind_case{"RefinementScans", 150, 90, 3, cjpeg("-sample 2x2 -scans {scans}"),
                  refinement_script},
        kind_case{"NonInterleaved", 117, 66, 3, cjpeg("-sample 2x1 -scans {scans}"),
                  "0: 0 63 0 0;\n2: 0 63 0 0;\n1: 0 63 0 0;\n"},
        kind_case{"PartlyInterleaved", 88, 50, 3, cjpeg("-sample 1x2 -scans {scans}"),
                  "0 2: 0 63 0 0;\n1: 0 63 0 0;\n"},
        kind_case{"Sampling440", 97, 61, 3, cjpeg("-sample 1x2")},
        kind_case{"Sampling1x4", 40, 73, 3, cjpeg("-sample 1x4")},
        kind_case{"Sampling2x1_1x2_1x1", 101, 67, 3, cjpeg("-sample 2x1,1x2,1x1")},
        kind_case{"LumaSubsampled", 85, 59, 3, cjpeg("-sample 1x1,2x2,2x2")},
        kind_case{"ChromaUnlike", 66, 66, 3, cjpeg("-sample 2x2,2x1,1x2 -restart 1")},
        kind_case{"ProgressiveOddSampling", 77, 55, 3, cjpeg("-progressive -sample 1x2,1x1,1x1")},
        // Tables too coarse for 8-bit values: cjpeg writes them with 16 bits, under SOF1.
        kind_case{"ExtendedSequential16BitTables", 96, 64, 3, cjpeg("-quality 4")},
        kind_case{"Progressive16BitTables", 96, 64, 3, cjpeg("-progressive -quality 3")},
        kind_case{"GreyProgressive", 90, 61, 1, cjpeg("-progressive -grayscale")},
        kind_case{"GreyProgressiveWithRestarts", 61, 90, 1,
                  cjpeg("-progressive -grayscale -restart 1")},
        kind_case{"ImageMagickPlaneInterlace", 120, 80, 3,
                  "convert {in} -interlace Plane -quality 85 {out}"},
        kind_case{"ImageMagickPlaneInterlace444", 71, 43, 3,
                  "convert {in} -interlace Plane -sampling-factor 1x1 {out}"},
        kind_case{"PillowProgressive", 140, 100, 3, pillow("progressive=True, quality=88")},
        kind_case{"PillowProgressive444", 63, 47, 3,
                  pillow("progressive=True, quality=95, subsampling=0")},
        kind_case{"PillowProgressiveGrey", 50, 50, 1, pillow("progressive=True")}),
    [](const testing::TestParamInfo<kind_case>& info) { return info.param.name; });

// An extended sequential frame (SOF1) whose components choose DC tables 1, 2, 3 and AC tables 3,
// 2, 1, with all four tables of each kind defined (0 by a DHT of its own, unused).
TEST(ExtendedSequential, FrameWithFourTablesOfEachKindDecodesAsDjpegDoes) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    const fixtures::Image picture = fixtures::photo(72, 40, 3, 3);
    fixtures::EncoderSettings s = fixtures::baseline_settings(3, {2, 1});
    s.dc = {fixtures::annex_k_luma_dc(), fixtures::annex_k_luma_dc(), fixtures::annex_k_chroma_dc(),
            fixtures::annex_k_chroma_dc()};
    s.ac = {fixtures::annex_k_luma_ac(), fixtures::annex_k_chroma_ac(),
            fixtures::annex_k_chroma_ac(), fixtures::annex_k_luma_ac()};
    const int dc_ids[3] = {1, 2, 3}, ac_ids[3] = {3, 2, 1};
    for (int c = 0; c < 3; ++c) {
        s.components[c].dc_table = dc_ids[c];
        s.components[c].ac_table = ac_ids[c];
    }
    fixtures::Encoded e = fixtures::encode(picture, s);
    std::vector<fixtures::Piece> layout = fixtures::default_layout(e);
    layout.insert(
        layout.begin() + 1,
        fixtures::raw_piece(fixtures::dht_segment(
            {{0, 0, fixtures::annex_k_chroma_dc()}, {1, 0, fixtures::annex_k_chroma_ac()}})));
    fixtures::StreamOptions options;
    options.sof_marker = fixtures::kSOF1;
    fixtures::Bytes stream = fixtures::assemble(e, layout, options);
    ASSERT_TRUE(fixtures::djpeg(stream).clean());
    std::string jpeg = dir.write("sof1.jpg", stream);
    double psnr = extended_test::psnr_against_djpeg(jpeg);
    std::printf("PSNR %-28s %6.2f dB\n", "ExtendedSequential4Tables", psnr);
    EXPECT_GE(psnr, 40) << jdll_GetLastMessage();
}

}  // namespace
