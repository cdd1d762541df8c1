// Bad input through the command-line tool: `zivojpeg info` and `zivojpeg expand` on damaged JPEG
// files. Every refusal is an exit code 1..10 with the status text and the library's message;
// nothing crashes or hangs; a failed expansion leaves no output file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../jpeglib/parser/jpeg_bytes.h"
#include "fixtures.h"
#include "tool_runner.h"
#include "zivojpeg.h"

namespace {

using fixtures::Bytes;

constexpr int refused = -1;  // any status 1..10

// A colour picture coded 2x1 with a restart interval, and a grey one: the streams the cases
// damage.
Bytes colour_stream() {
    fixtures::EncoderSettings s = fixtures::baseline_settings(3);
    s.restart_interval = 2;
    return fixtures::make_jpeg(fixtures::photo(48, 32, 3, 5), s);
}

Bytes grey_stream() {
    return fixtures::make_jpeg(fixtures::photo(40, 24, 1, 9), fixtures::baseline_settings(1));
}

const fixtures::SegmentInfo& find_segment(const Bytes& stream, uint8_t marker) {
    static const fixtures::SegmentInfo none;
    static std::vector<fixtures::SegmentInfo> segments;
    segments = fixtures::list_segments(stream);
    for (const auto& s : segments)
        if (s.marker == marker) return s;
    ADD_FAILURE() << "no marker " << int(marker);
    return none;
}

// The first entropy-coded byte and the EOI's offset.
size_t data_start(const Bytes& s) {
    const auto& sos = find_segment(s, fixtures::kSOS);
    return sos.offset + 2 + sos.length;
}
size_t data_end(const Bytes& s) {
    return s.size() - 2;
}

Bytes with(Bytes s, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) s.at(at++) = b;
    return s;
}

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

Bytes insert_after_soi(const Bytes& s, const Bytes& segment) {
    Bytes out(s.begin(), s.begin() + 2);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), s.begin() + 2, s.end());
    return out;
}

struct bad_case {
    std::string name;
    std::function<Bytes()> make;
    int info;    // expected status of `zivojpeg info`
    int expand;  // expected status of `zivojpeg expand`
    // The tool's account of a frame the library does not expand, printed by both commands
    // after the library's message; empty when none may be printed.
    std::string note = {};
};

std::vector<bad_case> cases() {
    const Bytes colour = colour_stream();
    const Bytes grey = grey_stream();
    const size_t sof = find_segment(colour, fixtures::kSOF0).offset;
    // The colour stream without its JFIF marker.
    const Bytes plain =
        fixtures::make_jpeg(fixtures::photo(48, 32, 3, 5), fixtures::baseline_settings(3), false);
    const size_t plain_sof = find_segment(plain, fixtures::kSOF0).offset;
    const size_t dht = find_segment(colour, fixtures::kDHT).offset;
    const size_t dqt = find_segment(colour, fixtures::kDQT).offset;
    const size_t start = data_start(colour), end = data_end(colour);
    auto entropy_replaced = [=](const Bytes& data) {
        Bytes s(colour.begin(), colour.begin() + start);
        s.insert(s.end(), data.begin(), data.end());
        s.push_back(0xFF);
        s.push_back(0xD9);
        return s;
    };
    constexpr int bad_data = JPEG_BAD_DATA, unsupported = JPEG_UNSUPPORTED;
    const Bytes progressive =
        fixtures::cjpeg(fixtures::photo(64, 48, 3, 7), {"-progressive", "-restart", "1"}).value();
    // The second scan's header: the first SOS after the first scan's data.
    size_t second_scan = data_start(progressive);
    while (!(progressive[second_scan] == 0xFF && progressive[second_scan + 1] == 0xDA))
        ++second_scan;
    return {
        {"empty file", [] { return Bytes{}; }, unsupported, unsupported},
        {"one byte", [] { return Bytes{0xFF}; }, unsupported, unsupported},
        {"random bytes", [] { return random_bytes(5000, 1); }, unsupported, unsupported},
        {"random bytes after SOI",
         [] {
             return jb::cat({{0xFF, 0xD8}, random_bytes(5000, 2)});
         },
         unsupported, unsupported},
        {"SOI alone",
         [] {
             return Bytes{0xFF, 0xD8};
         },
         unsupported, unsupported},
        {"SOI and EOI",
         [] {
             return Bytes{0xFF, 0xD8, 0xFF, 0xD9};
         },
         unsupported, unsupported},
        {"zero width",
         [=] {
             return with(colour, sof + 7, {0, 0});
         },
         bad_data, bad_data},
        {"zero height",
         [=] {
             return with(colour, sof + 5, {0, 0});
         },
         unsupported, unsupported},
        // The header is whole; the data cannot fill 65535 x 65535 pixels.
        {"absurd dimensions",
         [=] {
             return with(colour, sof + 5, {0xFF, 0xFF, 0xFF, 0xFF});
         },
         0, JPEG_EARLY_END},
        {"zero components", [=] { return with(colour, sof + 9, {0}); }, bad_data, bad_data,
         "the image has 0 components: only grey (1) and colour (3 component) images can be"},
        // Kinds the library's extended decoding (on in both commands) still refuses, by name.
        {"four components", [=] { return with(colour, sof + 9, {4}); }, unsupported, unsupported,
         "the image has 4 components (CMYK or YCCK)"},
        {"precision 12", [=] { return with(colour, sof + 4, {12}); }, unsupported, unsupported,
         "the image has 12-bit samples: only 8-bit samples can be expanded"},
        // Colour stored as RGB (an Adobe segment with transform 0, or the identifiers R, G, B):
        // refused rather than shown as YCbCr.
        {"RGB frame of an Adobe segment",
         [=] {
             return insert_after_soi(
                 plain, {0xFF, 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0});
         },
         unsupported, unsupported, "the image is stored as RGB: only YCbCr colour images"},
        {"RGB frame by its identifiers",
         [=] {
             return with(with(with(plain, plain_sof + 10, {'R'}), plain_sof + 13, {'G'}),
                         plain_sof + 16, {'B'});
         },
         unsupported, unsupported, "the image is stored as RGB"},
        // A JFIF stream is YCbCr whatever its identifiers say.
        {"JFIF stream with identifiers R, G, B",
         [=] {
             return with(with(with(colour, sof + 10, {'R'}), sof + 13, {'G'}), sof + 16, {'B'});
         },
         0, 0},
        // Fill bytes before a marker are no damage.
        {"fill bytes before markers",
         [=] {
             return insert_after_soi(colour, {0xFF, 0xFF, 0xFF});
         },
         0, 0},
        // Frames of the other coding processes over baseline data. Extended decoding takes an
        // SOF1 frame (its data is sequential) and refuses the baseline scan header under an
        // SOF2 one (a progressive scan of the DC coefficients ends at 0); arithmetic coding
        // stays refused.
        {"progressive frame", [=] { return with(colour, sof + 1, {0xC2}); }, 0, bad_data},
        {"arithmetic-coded frame", [=] { return with(colour, sof + 1, {0xC9}); }, unsupported,
         unsupported, "the image is an arithmetic-coded JPEG (SOF9): only Huffman-coded"},
        {"extended sequential frame", [=] { return with(colour, sof + 1, {0xC1}); }, 0, 0},
        // Damage inside the entropy-coded data is decoded as data: a code no table holds ends
        // its block, and the expansion completes with the damaged picture. It fails only when
        // the damage makes the decoder use more data than the file holds (a premature end).
        // 0xFF bytes are fill bytes before a marker: the decoder reads no further.
        {"0xFF run in the entropy data", [=] { return entropy_replaced(Bytes(end - start, 0xFF)); },
         0, 0},
        {"0xFF run to the end of the file",
         [=] {
             Bytes s(colour.begin(), colour.begin() + start);
             s.resize(s.size() + 4000, 0xFF);
             return s;
         },
         0, 0},
        // Noise codes more bits per block than the picture did: the data runs out.
        {"noise in the entropy data",
         [=] { return entropy_replaced(random_bytes(end - start, 3)); }, 0, JPEG_EARLY_END},
        {"long noise in the entropy data", [=] { return entropy_replaced(random_bytes(40000, 4)); },
         0, 0},
        {"grey stream with noise",
         [=] {
             Bytes s(grey.begin(), grey.begin() + data_start(grey));
             return jb::cat({s, random_bytes(3000, 5), {0xFF, 0xD9}});
         },
         0, 0},
        // Damaged progressive files (the tool expands them through the extended decoding):
        // decoded as far as they go, or stopped with status 3 or 5.
        {"progressive data cut short in its second scan",
         [=] { return Bytes(progressive.begin(), progressive.begin() + long(second_scan + 24)); },
         0, JPEG_EARLY_END},
        {"progressive scan naming no component",
         [=] { return with(progressive, second_scan + 5, {0x77}); }, 0, bad_data},
        // Noise in place of the scans is decoded as data: the expansion completes with the
        // damaged picture.
        {"noise in the progressive scans",
         [=] {
             Bytes s(progressive.begin(), progressive.begin() + long(data_start(progressive)));
             return jb::cat({s, random_bytes(progressive.size(), 6), {0xFF, 0xD9}});
         },
         0, 0},
        {"DHT counts above the table's capacity",
         [=] {
             return with(colour, dht + 5, {0, 0, 0, 0, 0, 0, 0, 200});
         },
         bad_data, bad_data},
        {"DHT counts that overflow the code space", [=] { return with(colour, dht + 5, {3}); },
         bad_data, bad_data},
        {"DHT counts of 255 everywhere",
         [=] {
             Bytes s = colour;
             for (int i = 0; i < 16; ++i) s[dht + 5 + i] = 0xFF;
             return s;
         },
         bad_data, bad_data},
        {"short DQT segment",
         [=] {
             return with(colour, dqt + 2, {0, 10});
         },
         bad_data, bad_data},
        {"DQT of length 2",
         [=] {
             return with(colour, dqt + 2, {0, 2});
         },
         bad_data, bad_data},
        {"DQT of length 0",
         [=] {
             return with(colour, dqt + 2, {0, 0});
         },
         bad_data, bad_data},
        {"DHT length past the end",
         [=] {
             return with(colour, dht + 2, {0xFF, 0xF0});
         },
         bad_data, bad_data},
        // The frame lies inside the skipped segment: no frame is found.
        {"APP1 length past the end",
         [=] {
             return insert_after_soi(colour, {0xFF, 0xE1, 0xFF, 0xFF, 'E', 'x'});
         },
         unsupported, unsupported},
        // The query reads no further than the scan header's length; the expansion finds no data.
        {"SOS length past the end",
         [=] {
             Bytes s(colour.begin(), colour.begin() + find_segment(colour, fixtures::kSOS).offset);
             return jb::cat({s, {0xFF, 0xDA, 0xFF, 0xF0, 3, 1, 0}});
         },
         0, JPEG_EARLY_END},
    };
}

struct outcome {
    hardening::tool_run info, expand;
    bool output_left = false;
};

outcome run_both(const jb::temp_dir& dir, const std::string& name, const Bytes& file,
                 const std::string& output_extension) {
    std::string source = dir.write(name + ".jpg", file);
    std::string output = dir.file(name + "." + output_extension);
    outcome o;
    o.info = hardening::run_zivojpeg({"info", source}, dir.file("info.txt"));
    o.expand = hardening::run_zivojpeg({"expand", source, output}, dir.file("expand.txt"));
    o.output_left = std::filesystem::exists(output);
    return o;
}

// Checks one run against its expectation; a refusal must print its status text.
void check_run(const std::string& what, const hardening::tool_run& run, int expected) {
    SCOPED_TRACE(what + ": " + hardening::describe(run) + "\n" + run.output);
    ASSERT_TRUE(run.exited) << "crashed or hung";
    if (expected == refused) {
        EXPECT_GE(run.exit_code, 1);
        EXPECT_LE(run.exit_code, 10);
    } else {
        EXPECT_EQ(run.exit_code, expected);
    }
    if (run.exit_code >= 1 && run.exit_code <= 10) {
        EXPECT_NE(run.output.find(jpeg_status_text(run.exit_code)), std::string::npos);
    }
}

TEST(BadInput, EveryDamagedFileGetsAStatusAndAMessageAndLeavesNoOutput) {
    jb::temp_dir dir;
    const char* const extensions[] = {"bmp", "tif", "tga"};
    int n = 0;
    for (const bad_case& c : cases()) {
        SCOPED_TRACE(c.name);
        const std::string extension = extensions[n++ % 3];
        outcome o = run_both(dir, "case" + std::to_string(n), c.make(), extension);
        check_run("info", o.info, c.info);
        // The compression ratio of an absurdly large frame must not wrap to a negative number.
        EXPECT_EQ(o.info.output.find("JPEG'd  -"), std::string::npos) << o.info.output;
        check_run("expand to " + extension, o.expand, c.expand);
        for (const std::string& output : {o.info.output, o.expand.output}) {
            if (c.note.empty())
                EXPECT_EQ(output.find("can be expanded"), std::string::npos) << output;
            else
                EXPECT_NE(output.find("  " + c.note), std::string::npos) << output;
        }
        EXPECT_EQ(o.output_left, o.expand.exit_code == 0)
            << "a failed expansion leaves no file, a successful one its file";
    }
}

// Cuts at many points. Before the scan header's component count every cut is refused by both
// commands. From there on the query succeeds (it reads no further), and the expansion ends with
// "Premature End-Of-File" until the last data byte is there; a file that lacks only its EOI
// expands.
TEST(BadInput, TruncatedFilesAreRefusedAndTruncatedDataIsAPrematureEnd) {
    jb::temp_dir dir;
    for (const Bytes& stream : {colour_stream(), grey_stream()}) {
        const size_t scan_header = find_segment(stream, fixtures::kSOS).offset;
        const size_t start = data_start(stream), end = data_end(stream);
        std::vector<size_t> cuts = {0, 1, 2, 3, 4, 5, 6, 10, 19, 20, 21, 30, 60};
        for (const auto& s : fixtures::list_segments(stream)) {
            cuts.push_back(s.offset + 1);
            cuts.push_back(s.offset + 3);
            cuts.push_back(s.offset + 4);
            cuts.push_back(s.offset + s.length);
        }
        for (size_t at = start; at < end; at += (end - start) / 7) cuts.push_back(at);
        cuts.push_back(end - 1);
        cuts.push_back(end);
        cuts.push_back(end + 1);
        int n = 0;
        for (size_t cut : cuts) {
            SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(stream.size()));
            const Bytes file(stream.begin(), stream.begin() + cut);
            outcome o = run_both(dir, "cut" + std::to_string(n++), file, "bmp");
            const bool header_read = cut >= scan_header + 5;
            check_run("info", o.info, header_read ? 0 : refused);
            check_run("expand", o.expand, !header_read ? refused : cut < end ? JPEG_EARLY_END : 0);
            EXPECT_EQ(o.output_left, o.expand.exit_code == 0);
        }
    }
}

}  // namespace
