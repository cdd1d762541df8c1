// The extended decoder gives exactly the bytes of the baseline one wherever both can decode the
// same coefficients: a baseline file sent through it (EXTENDED_DECODING_ALL) in every destination
// and pixel format; a progressive or multi-scan file of the same picture and tables as a baseline
// one (the same quantised coefficients, coded otherwise); and a sampling no code names against
// the code of the same ratios (the general upsampling path against the MCU writer's).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extended_support.h"

namespace {

using extended_test::decoding_setting;
using extended_test::encode_with;
using extended_test::output;
using extended_test::scratch;

struct destination {
    std::string name;
    output (*expand)(const std::string& jpeg, const std::string& dir);
};

template <uint16_t format>
output to_function(const std::string& jpeg, const std::string&) {
    return extended_test::expand_to_function(jpeg, format);
}
template <const char* extension>
output to_file(const std::string& jpeg, const std::string& dir) {
    return extended_test::expand_to_file(jpeg, dir + "/out." + extension);
}
output to_dib(const std::string& jpeg, const std::string&) {
    return extended_test::expand_to_dib(jpeg);
}

// A described raw destination: the description (HDR) names the data file the rows go to, of
// the image's size, 3 bytes (RGB_888) or 1 (MONO_8) per pixel.
template <int bytes_per_pixel>
output to_described(const std::string& jpeg, const std::string& dir) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(jpeg.c_str());
    if (jpeg_dll_query(&ctl) != 0) return {};
    const std::string data = dir + "/out.raw", description = dir + "/OUT.HDR";
    const std::string text =
        "F=" + data + "\nW=" + std::to_string(ctl.width) + "\nH=" + std::to_string(ctl.height) +
        "\nB=" + std::to_string(bytes_per_pixel) +
        "\nC=" + std::to_string(bytes_per_pixel == 3 ? RGB_888 : MONO_8) + "\n";
    fixtures::write_file(description, fixtures::Bytes(text.begin(), text.end()));
    output o = extended_test::expand_to_file(jpeg, description);
    o.bytes = fixtures::read_file(data).value_or(fixtures::Bytes{});
    return o;
}

constexpr char bmp[] = "bmp", tif[] = "tif", tga[] = "tga";

const std::vector<destination>& colour_destinations() {
    static const std::vector<destination> all = {
        {"DIB", to_dib},
        {"BMP", to_file<bmp>},
        {"TIFF", to_file<tif>},
        {"Targa", to_file<tga>},
        {"HDR", to_described<3>},
        {"RGB_565", to_function<RGB_565>},
        {"RGB_555", to_function<RGB_555>},
        {"RGB_888", to_function<RGB_888>},
        {"JPG_24", to_function<JPG_24>},
        {"BGR_888", to_function<BGR_888>},
        {"RAW_BLOCKS", to_function<RAW_BLOCKS>},
    };
    return all;
}

const std::vector<destination>& grey_destinations() {
    static const std::vector<destination> all = {
        {"DIB", to_dib},
        {"BMP", to_file<bmp>},
        {"TIFF", to_file<tif>},
        {"Targa", to_file<tga>},
        {"HDR", to_described<1>},
        {"MONO_8", to_function<MONO_8>},
        {"JPG_8", to_function<JPG_8>},
        {"MONO_8_NEG", to_function<MONO_8_NEG>},
    };
    return all;
}

// Expands both files into every destination, `a` with the decoding setting `setting_a` and `b`
// with `setting_b`, and expects the same bytes. `with_blocks`: RAW_BLOCKS too (its MCU rows
// hold the blocks that pad the picture to whole MCUs, which only interleaved scans code).
void expect_same_bytes(const std::string& a, int16_t setting_a, const std::string& b,
                       int16_t setting_b, bool grey, const std::string& dir,
                       bool with_blocks = true) {
    for (const destination& d : grey ? grey_destinations() : colour_destinations()) {
        if (d.name == "RAW_BLOCKS" && !with_blocks) continue;
        SCOPED_TRACE(d.name);
        output first, second;
        {
            decoding_setting setting(setting_a);
            first = d.expand(a, dir);
        }
        {
            decoding_setting setting(setting_b);
            second = d.expand(b, dir);
        }
        ASSERT_EQ(first.status, 0) << first.message;
        ASSERT_EQ(second.status, 0) << second.message;
        ASSERT_FALSE(first.bytes.empty());
        EXPECT_TRUE(first.bytes == second.bytes)
            << first.bytes.size() << " / " << second.bytes.size();
    }
}

struct baseline_case {
    std::string name;
    int width, height, components;
    std::string options;  // cjpeg's
};

void PrintTo(const baseline_case& c, std::ostream* out) {
    *out << c.name;
}

class BaselineThroughTheExtendedDecoder : public testing::TestWithParam<baseline_case> {};

TEST_P(BaselineThroughTheExtendedDecoder, GivesTheBaselineBytesInEveryDestination) {
    const baseline_case& c = GetParam();
    scratch dir;
    std::string jpeg = encode_with(dir, fixtures::photo(c.width, c.height, c.components, 5),
                                   "cjpeg " + c.options + " -outfile {out} {in}", "b.jpg");
    ASSERT_FALSE(jpeg.empty());
    expect_same_bytes(jpeg, EXTENDED_DECODING_ON, jpeg, EXTENDED_DECODING_ALL, c.components == 1,
                      dir.dir);
}

INSTANTIATE_TEST_SUITE_P(
    Samplings, BaselineThroughTheExtendedDecoder,
    testing::Values(baseline_case{"Sampling420", 61, 45, 3, "-sample 2x2"},
                    baseline_case{"Sampling422", 53, 30, 3, "-sample 2x1 -restart 1"},
                    baseline_case{"Sampling444", 37, 21, 3, "-sample 1x1 -quality 95"},
                    baseline_case{"Sampling411", 70, 17, 3, "-sample 4x1"},
                    baseline_case{"Grey", 43, 29, 1, "-grayscale -restart 2"}),
    [](const testing::TestParamInfo<baseline_case>& info) { return info.param.name; });

// A picture wide enough for strips of 65,531 bytes and more (the split strip buffer).
TEST(BaselineThroughTheExtendedDecoder, WidePictureInSplitStripsGivesTheBaselineBytes) {
    scratch dir;
    std::string jpeg = encode_with(dir, fixtures::photo(1500, 40, 3, 8),
                                   "cjpeg -sample 2x2 -outfile {out} {in}", "w.jpg");
    for (const char* extension : {"bmp", "tif"}) {
        SCOPED_TRACE(extension);
        output a, b;
        {
            decoding_setting setting(EXTENDED_DECODING_ON);
            a = extended_test::expand_to_file(jpeg, dir.file(std::string("a.") + extension));
        }
        {
            decoding_setting setting(EXTENDED_DECODING_ALL);
            b = extended_test::expand_to_file(jpeg, dir.file(std::string("b.") + extension));
        }
        ASSERT_EQ(a.status, 0) << a.message;
        ASSERT_EQ(b.status, 0) << b.message;
        EXPECT_TRUE(a.bytes == b.bytes);
    }
}

// ---- Other codings of the same coefficients ------------------------------------------------

struct recoding_case {
    std::string name;
    int components;
    std::string baseline;    // cjpeg options of the baseline file
    std::string other;       // cjpeg options of the progressive or multi-scan file
    std::string script;      // its scan script (cjpeg -scans), or empty
    bool pads_coded = true;  // every scan holding the luminance is interleaved (A.2.2, A.2.3)
};

void PrintTo(const recoding_case& c, std::ostream* out) {
    *out << c.name;
}

class SameCoefficientsCodedOtherwise : public testing::TestWithParam<recoding_case> {};

// cjpeg quantises the same picture with the same tables into the same coefficients however it
// codes them: the progressive or multi-scan file must expand to the baseline file's bytes.
TEST_P(SameCoefficientsCodedOtherwise, ExpandToTheBaselineFilesBytes) {
    const recoding_case& c = GetParam();
    scratch dir;
    const fixtures::Image picture = fixtures::photo(67, 43, c.components, 12);
    std::string base =
        encode_with(dir, picture, "cjpeg " + c.baseline + " -outfile {out} {in}", "b.jpg");
    std::string options = c.other;
    if (!c.script.empty()) {
        ASSERT_TRUE(fixtures::write_file(dir.file("scans.txt"),
                                         fixtures::Bytes(c.script.begin(), c.script.end())));
        options += " -scans '" + dir.file("scans.txt") + "'";
    }
    std::string other = encode_with(
        dir, picture, "cjpeg " + c.baseline + " " + options + " -outfile {out} {in}", "o.jpg");
    ASSERT_FALSE(base.empty());
    ASSERT_FALSE(other.empty());
    expect_same_bytes(base, EXTENDED_DECODING_OFF, other, EXTENDED_DECODING_ON, c.components == 1,
                      dir.dir, c.pads_coded);
}

// Spectral selection and successive approximation of every kind, bands split at odd places.
const char* refinement_script =
    "0 1 2: 0 0 0 2;\n"
    "0: 1 5 0 2;\n"
    "0: 6 63 0 2;\n"
    "1: 1 63 0 1;\n"
    "2: 1 63 0 1;\n"
    "0 1 2: 0 0 2 1;\n"
    "0: 1 63 2 1;\n"
    "0: 1 63 1 0;\n"
    "1: 1 63 1 0;\n"
    "2: 1 63 1 0;\n"
    "0 1 2: 0 0 1 0;\n";

INSTANTIATE_TEST_SUITE_P(
    Codings, SameCoefficientsCodedOtherwise,
    testing::Values(recoding_case{"Progressive420", 3, "-sample 2x2", "-progressive", ""},
                    recoding_case{"Progressive444WithRestarts", 3, "-sample 1x1 -restart 1",
                                  "-progressive", ""},
                    recoding_case{"Progressive411", 3, "-sample 4x1 -quality 90", "-progressive",
                                  ""},
                    recoding_case{"RefinementScans422", 3, "-sample 2x1", "", refinement_script},
                    recoding_case{"RefinementScansWithRestarts", 3, "-sample 2x2 -restart 2", "",
                                  refinement_script},
                    recoding_case{"NonInterleaved420", 3, "-sample 2x2", "",
                                  "0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n", false},
                    recoding_case{"PartlyInterleaved444", 3, "-sample 1x1 -restart 3", "",
                                  "0: 0 63 0 0;\n1 2: 0 63 0 0;\n"},
                    recoding_case{"GreyProgressive", 1, "-grayscale", "-progressive", ""},
                    recoding_case{"GreyProgressiveWithRestarts", 1, "-grayscale -restart 1",
                                  "-progressive", ""}),
    [](const testing::TestParamInfo<recoding_case>& info) { return info.param.name; });

// ---- Samplings no code names ----------------------------------------------------------------

// Factors of the same ratios as a sampling code's, doubled: the same blocks in a larger MCU.
// The general path (sample rows, each sample repeated over the pixels it covers) must give the
// bytes of the code's MCU writer.
TEST(SamplingWithoutACode, GivesTheBytesOfTheCodeOfItsRatios) {
    scratch dir;
    // Whole MCUs of both layouts: edges pad the same way.
    const fixtures::Image picture = fixtures::photo(64, 64, 3, 21);
    struct pair {
        const char* code;
        const char* doubled;
    };
    for (const pair& p : {pair{"2x2,1x1,1x1", "4x4,2x2,2x2"}, pair{"1x1,1x1,1x1", "2x2,2x2,2x2"},
                          pair{"2x1,1x1,1x1", "4x2,2x2,2x2"}}) {
        SCOPED_TRACE(p.doubled);
        fixtures::EncoderSettings coded = fixtures::baseline_settings(3);
        fixtures::set_sampling(coded, fixtures::parse_sampling(p.code));
        // More than 10 blocks per MCU: the doubled factors can only be coded one component per
        // scan.
        fixtures::EncoderSettings doubled = fixtures::baseline_settings(3);
        fixtures::set_sampling(doubled, fixtures::parse_sampling(p.doubled));
        doubled.scans = {{0}, {1}, {2}};
        std::string a = dir.write("a.jpg", fixtures::make_jpeg(picture, coded));
        std::string b = dir.write("b.jpg", fixtures::make_jpeg(picture, doubled));
        for (uint16_t format : {RGB_565, BGR_888}) {
            output x, y;
            {
                decoding_setting setting(EXTENDED_DECODING_OFF);
                x = extended_test::expand_to_function(a, format);
            }
            {
                decoding_setting setting(EXTENDED_DECODING_ON);
                y = extended_test::expand_to_function(b, format);
            }
            ASSERT_EQ(x.status, 0) << x.message;
            ASSERT_EQ(y.status, 0) << y.message;
            EXPECT_TRUE(x.bytes == y.bytes);
        }
    }
}

}  // namespace
