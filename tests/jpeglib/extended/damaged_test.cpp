// Damaged progressive and multi-scan files: the extended decoding decodes what is there or stops
// with status 3 (the data ended) or 5 (damaged headers or data, more than 500 scans), never
// crashes (the address sanitizer stage runs these), and an output file of a failed expansion is
// not left behind. A frame whose coefficient buffer cannot be had is refused with status 9.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "extended_support.h"
#include "platform/kernel.h"

namespace {

using extended_test::decoding_setting;
using extended_test::scratch;
using fixtures::Bytes;

// Where each scan's header and entropy-coded data lie.
struct scan_place {
    size_t header = 0, data = 0, end = 0;
};

std::vector<scan_place> scans_of(const Bytes& s) {
    std::vector<scan_place> out;
    size_t at = 2;
    while (at + 4 <= s.size() && s[at] == 0xFF) {
        uint8_t marker = s[at + 1];
        if (marker == 0xD9) break;
        size_t length = size_t(s[at + 2]) << 8 | s[at + 3];
        size_t next = at + 2 + length;
        if (marker == 0xDA) {
            scan_place p{at, next, next};
            while (p.end + 1 < s.size() &&
                   !(s[p.end] == 0xFF && s[p.end + 1] != 0 && (s[p.end + 1] & 0xF8) != 0xD0))
                ++p.end;
            out.push_back(p);
            next = p.end;
        }
        at = next;
    }
    return out;
}

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    Bytes out(n);
    for (auto& b : out) b = uint8_t(random());
    return out;
}

Bytes cut(const Bytes& s, size_t at) {
    return Bytes(s.begin(), s.begin() + long(at));
}

Bytes replaced(Bytes s, size_t at, const Bytes& bytes) {
    for (size_t i = 0; i < bytes.size() && at + i < s.size(); ++i) s[at + i] = bytes[i];
    return s;
}

Bytes inserted(const Bytes& s, size_t at, const Bytes& bytes) {
    Bytes out(s.begin(), s.begin() + long(at));
    out.insert(out.end(), bytes.begin(), bytes.end());
    out.insert(out.end(), s.begin() + long(at), s.end());
    return out;
}

struct damage {
    std::string name;
    std::function<Bytes(const Bytes&)> make;
    std::set<int> expected;  // the statuses the expansion may end with
};

const std::set<int> decoded_or_stopped = {0, JPEG_EARLY_END, JPEG_BAD_DATA};

std::vector<damage> damages() {
    return {
        {"noise in every scan",
         [](const Bytes& s) {
             Bytes d = s;
             uint32_t seed = 1;
             for (const scan_place& p : scans_of(s))
                 d = replaced(d, p.data, random_bytes(p.end - p.data, seed++));
             return d;
         },
         decoded_or_stopped},
        {"a scan's data cut out",
         [](const Bytes& s) {
             scan_place p = scans_of(s).at(2);
             Bytes d(s.begin(), s.begin() + long(p.data));
             d.insert(d.end(), s.begin() + long(p.end), s.end());
             return d;
         },
         decoded_or_stopped},
        {"no EOI", [](const Bytes& s) { return cut(s, s.size() - 2); }, {0}},
        {"0xFF bytes for the last scan's data",
         [](const Bytes& s) {
             scan_place p = scans_of(s).back();
             return replaced(s, p.data, Bytes(p.end - p.data, 0xFF));
         },
         decoded_or_stopped},
        {"scan naming no component of the frame",
         [](const Bytes& s) { return replaced(s, scans_of(s).at(1).header + 5, {0x77}); },
         {JPEG_BAD_DATA}},
        {"band ending before it starts",
         [](const Bytes& s) {
             scan_place p = scans_of(s).at(1);
             size_t length = size_t(s[p.header + 2]) << 8 | s[p.header + 3];
             return replaced(s, p.header + 2 + length - 3, {40, 10});
         },
         {JPEG_BAD_DATA}},
        {"bit position beyond 13",
         [](const Bytes& s) {
             scan_place p = scans_of(s).at(1);
             size_t length = size_t(s[p.header + 2]) << 8 | s[p.header + 3];
             return replaced(s, p.header + 2 + length - 1, {0xEF});
         },
         {JPEG_BAD_DATA}},
        {"scan header of the wrong length",
         [](const Bytes& s) { return replaced(s, scans_of(s).at(1).header + 3, {0x20}); },
         {JPEG_BAD_DATA}},
        {"second frame header between scans",
         [](const Bytes& s) {
             return inserted(s, scans_of(s).at(1).header,
                             {0xFF, 0xC2, 0, 11, 8, 0, 16, 0, 16, 1, 1, 0x11, 0});
         },
         {JPEG_BAD_DATA}},
        {"table definition overflowing its code space between scans",
         [](const Bytes& s) {
             Bytes dht = {0xFF, 0xC4, 0, 19, 0x10, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             return inserted(s, scans_of(s).at(1).header, dht);
         },
         {JPEG_BAD_DATA}},
        {"restart interval segment too short between scans",
         [](const Bytes& s) {
             return inserted(s, scans_of(s).at(1).header, {0xFF, 0xDD, 0, 2});
         },
         {JPEG_BAD_DATA}},
        // Each scan decodes the whole frame: a 501st is refused. The copies are of a DC
        // refinement scan (one bit per block however often it comes) or a sequential one.
        {"endless scans",
         [](const Bytes& s) {
             for (const scan_place& p : scans_of(s)) {
                 size_t band = p.header + 5 + 2 * size_t(s[p.header + 4]);
                 bool dc_refinement = s[band] == 0 && (s[band + 2] >> 4) != 0;
                 bool sequential = s[band] == 0 && s[band + 1] == 63;
                 if (!dc_refinement && !sequential) continue;
                 Bytes scan(s.begin() + long(p.header), s.begin() + long(p.end));
                 Bytes d(s.begin(), s.begin() + long(p.end));
                 for (int i = 0; i < 500; ++i) d.insert(d.end(), scan.begin(), scan.end());
                 d.insert(d.end(), s.begin() + long(p.end), s.end());
                 return d;
             }
             ADD_FAILURE() << "no scan to repeat";
             return s;
         },
         {JPEG_BAD_DATA}},
        // Refining coefficients that are all zero reads the bits otherwise.
        {"refinement scan first",
         [](const Bytes& s) {
             // The last scan (a refinement) moved before the first.
             std::vector<scan_place> p = scans_of(s);
             Bytes last(s.begin() + long(p.back().header), s.begin() + long(p.back().end));
             Bytes d(s.begin(), s.begin() + long(p.back().header));
             d.insert(d.end(), s.begin() + long(p.back().end), s.end());
             return inserted(d, p.front().header, last);
         },
         decoded_or_stopped},
    };
}

std::string progressive(const scratch& dir, const std::string& options, int components) {
    return extended_test::encode_with(dir, fixtures::photo(96, 64, components, 17),
                                      "cjpeg " + options + " -outfile {out} {in}", "source.jpg");
}

// Expands into a BMP file; its status, and whether the file was left.
int expand_to_bmp(const std::string& jpeg, const std::string& bmp, bool* left) {
    std::remove(bmp.c_str());
    extended_test::output o = extended_test::expand_to_file(jpeg, bmp);
    *left = fixtures::read_file(bmp).has_value();
    return o.status;
}

TEST(DamagedScans, DecodeWhatIsThereOrStopWithStatus3Or5) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    for (const char* options :
         {"-progressive -sample 2x2 -restart 1", "-progressive -grayscale", "-sample 1x2 -scans"}) {
        SCOPED_TRACE(options);
        std::string script = dir.file("three.scans");
        fixtures::write_file(script, {'0', ':', ' ', '0', ' ', '6', '3', ' ', '0', ' ', '0', ';',
                                      '1', ':', ' ', '0', ' ', '6', '3', ' ', '0', ' ', '0', ';',
                                      '2', ':', ' ', '0', ' ', '6', '3', ' ', '0', ' ', '0', ';'});
        std::string o = options;
        if (o.ends_with("-scans")) o += " '" + script + "'";
        const Bytes source =
            fixtures::read_file(progressive(dir, o, o.find("gray") == std::string::npos ? 3 : 1))
                .value();
        ASSERT_GE(scans_of(source).size(), 3u);
        bool sequential = o.find("-progressive") == std::string::npos;
        for (const damage& d : damages()) {
            if (sequential && d.name.find("band") != std::string::npos) continue;
            if (sequential && d.name.find("bit position") != std::string::npos) continue;
            if (sequential && d.name.find("refinement") != std::string::npos) continue;
            SCOPED_TRACE(d.name);
            std::string jpeg = dir.write("damaged.jpg", d.make(source));
            bool left = false;
            int status = expand_to_bmp(jpeg, dir.file("out.bmp"), &left);
            EXPECT_TRUE(d.expected.count(status)) << status << " " << jdll_GetLastMessage();
            EXPECT_EQ(left, status == 0);
        }
    }
}

// Cut at many points: the query succeeds from the first scan header on; the expansion then
// decodes what the cut left (a cut between scans) or stops with status 3 or 5.
TEST(DamagedScans, TruncatedFilesStopWithStatus3Or5OrDecodeTheScansBeforeTheCut) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    const Bytes source =
        fixtures::read_file(progressive(dir, "-progressive -restart 2", 3)).value();
    std::vector<scan_place> places = scans_of(source);
    for (size_t at = places.front().data; at < source.size(); at += source.size() / 23) {
        SCOPED_TRACE("cut at " + std::to_string(at));
        std::string jpeg = dir.write("cut.jpg", cut(source, at));
        bool left = false;
        int status = expand_to_bmp(jpeg, dir.file("cut.bmp"), &left);
        EXPECT_TRUE(decoded_or_stopped.count(status)) << status << " " << jdll_GetLastMessage();
        EXPECT_EQ(left, status == 0);
    }
    // A cut just after a scan's data leaves a whole (coarser) picture.
    std::string jpeg = dir.write("between.jpg", cut(source, places.at(3).end));
    bool left = false;
    EXPECT_EQ(expand_to_bmp(jpeg, dir.file("between.bmp"), &left), 0) << jdll_GetLastMessage();
}

// 65535 x 65535 pixels need 12 GB of coefficients: refused with status 9 and its message,
// before any data is read.
TEST(CoefficientBuffer, ThatCannotBeHadIsRefusedWithStatus9) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    Bytes source = fixtures::read_file(progressive(dir, "-progressive -sample 1x1", 3)).value();
    for (size_t at = 2; at + 9 < source.size();
         at += 2 + (size_t(source[at + 2]) << 8 | source[at + 3]))
        if (source[at + 1] == 0xC2) source = replaced(source, at + 5, {0xFF, 0xFF, 0xFF, 0xFF});
    std::string jpeg = dir.write("huge.jpg", source);
    extended_test::output o = extended_test::expand_to_function(jpeg, RGB_888);
    EXPECT_EQ(o.status, JPEG_SYSTEM_ERROR);
    EXPECT_EQ(o.message,
              "  Memory Allocation Error (coefficient buffer) - abort in file: " + jpeg + "\n");
}

}  // namespace
