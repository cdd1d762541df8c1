// The opt-in: with extended decoding off every kind it adds is refused as the library always
// refused it (status and message, in the query and the expansion); on, the kinds it does not
// decode are refused by name. The command-line expander turns it on unless told
// --baseline-only.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "extended_support.h"

namespace {

using extended_test::decoding_setting;
using extended_test::scratch;

// The query's status and message for a file.
struct answer {
    int16_t status;
    std::string message;
};
answer query(const std::string& path) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    int16_t status = jpeg_dll_query(&ctl);
    return {status, jdll_GetLastMessage()};
}

// The expansion's status and message, with buffers of a size any of the pictures fits, after
// a query of the control block (whose failure the expansion repeats).
answer expand(const std::string& path) {
    expand_test::request r;
    r.allocate(JPEG_STATIC_BUFFER_SIZE, 65530);
    r.dib.assign(40 + 1024 + 256 * 256 * 3, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(r.dib.data());
    header->biSize = 40;
    header->biClrUsed = 256;
    header->biSizeImage = uint32_t(r.dib.size() - 40 - 1024);
    jpeg_control& ctl = r.ctl;
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    jpeg_dll_query(&ctl);
    ctl.status = 0;
    ctl.dst_type = DestMemDib;
    ctl.dst = header;
    int16_t status = jpeg_dll_expand(&ctl);
    return {status, jdll_GetLastMessage()};
}

// A baseline stream of the fixture encoder (or `s`) with one byte of its frame header changed:
// the marker's second byte, the precision, a sampling byte.
fixtures::Bytes with_frame_byte(int offset_in_frame, uint8_t value, int components = 3,
                                fixtures::Bytes s = {}) {
    if (s.empty())
        s = fixtures::make_jpeg(fixtures::photo(48, 32, components, 2),
                                fixtures::baseline_settings(components));
    for (const auto& segment : fixtures::list_segments(s))
        if (segment.marker == fixtures::kSOF0)
            s.at(segment.offset + size_t(offset_in_frame)) = value;
    return s;
}

// A file the case makes in `dir`.
struct kind {
    std::string name;
    std::function<std::string(const scratch&)> make;
    int16_t status_off;           // query and expansion with extended decoding off
    std::string message_off;      // its message, before the file name
    int16_t status_on;            // with it on (0: decoded)
    std::string message_on = {};  // its message, before the file name
};

std::string cjpeg_file(const scratch& dir, const std::string& options, const std::string& name,
                       const std::string& script = {}) {
    std::string command = "cjpeg " + options;
    if (!script.empty()) {
        fixtures::write_file(dir.file(name + ".scans"),
                             fixtures::Bytes(script.begin(), script.end()));
        command += " -scans '" + dir.file(name + ".scans") + "'";
    }
    return extended_test::encode_with(dir, fixtures::photo(64, 48, 3, 4),
                                      command + " -outfile {out} {in}", name);
}

const std::string header_invalid = "  abort - header invalid in file: ";
const std::string unsupported = "  abort - unsupported file format in file: ";
const std::string subsampling = "  abort - Subsampling not supported in file: ";

std::vector<kind> kinds() {
    return {
        {"progressive", [](const scratch& d) { return cjpeg_file(d, "-progressive", "p.jpg"); },
         JPEG_BAD_DATA, header_invalid, 0},
        {"grey progressive",
         [](const scratch& d) {
             return extended_test::encode_with(d, fixtures::photo(40, 40, 1, 4),
                                               "cjpeg -progressive -outfile {out} {in}", "g.jpg");
         },
         JPEG_BAD_DATA, header_invalid, 0},
        {"extended sequential",
         [](const scratch& d) { return d.write("e.jpg", with_frame_byte(1, fixtures::kSOF1)); },
         JPEG_BAD_DATA, header_invalid, 0},
        {"non-interleaved",
         [](const scratch& d) {
             return cjpeg_file(d, "", "n.jpg", "0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n");
         },
         JPEG_UNSUPPORTED, unsupported, 0},
        {"sampling 1x2", [](const scratch& d) { return cjpeg_file(d, "-sample 1x2", "s.jpg"); },
         JPEG_UNSUPPORTED, subsampling, 0},
        {"chroma sampled 2x2",
         [](const scratch& d) { return cjpeg_file(d, "-sample 1x1,2x2,2x2", "l.jpg"); },
         JPEG_UNSUPPORTED, subsampling, 0},
        // Stays refused: the largest factor 3 is no multiple of 2.
        {"sampling 3x1,2x1,1x1",
         [](const scratch& d) {
             fixtures::Bytes s = with_frame_byte(11, 0x31);
             return d.write("t.jpg", with_frame_byte(14, 0x21, 3, s));
         },
         JPEG_UNSUPPORTED, subsampling, JPEG_UNSUPPORTED, subsampling},
        {"arithmetic-coded", [](const scratch& d) { return cjpeg_file(d, "-arithmetic", "a.jpg"); },
         JPEG_BAD_DATA, header_invalid, JPEG_UNSUPPORTED,
         "  abort - arithmetic-coded JPEG not supported in file: "},
        {"arithmetic-coded progressive",
         [](const scratch& d) { return cjpeg_file(d, "-arithmetic -progressive", "ap.jpg"); },
         JPEG_BAD_DATA, header_invalid, JPEG_UNSUPPORTED,
         "  abort - arithmetic-coded JPEG not supported in file: "},
        {"lossless",
         [](const scratch& d) { return d.write("ll.jpg", with_frame_byte(1, fixtures::kSOF3)); },
         JPEG_BAD_DATA, header_invalid, JPEG_UNSUPPORTED,
         "  abort - lossless JPEG not supported in file: "},
        {"hierarchical",
         [](const scratch& d) { return d.write("h.jpg", with_frame_byte(1, 0xC5)); }, JPEG_BAD_DATA,
         header_invalid, JPEG_UNSUPPORTED, "  abort - hierarchical JPEG not supported in file: "},
        {"12-bit", [](const scratch& d) { return d.write("12.jpg", with_frame_byte(4, 12)); },
         JPEG_BAD_DATA, header_invalid, JPEG_UNSUPPORTED,
         "  abort - 12-bit JPEG not supported in file: "},
        {"four components",
         [](const scratch& d) {
             std::string jpeg = cjpeg_file(d, "", "rgb.jpg");
             std::string cmyk = d.file("cmyk.jpg");
             return extended_test::run("convert '" + jpeg + "' -colorspace CMYK '" + cmyk + "'")
                        ? cmyk
                        : std::string();
         },
         JPEG_BAD_DATA, header_invalid, JPEG_UNSUPPORTED,
         "  abort - four-component (CMYK/YCCK) JPEG not supported in file: "},
    };
}

TEST(OptIn, OffKeepsTheRefusalsAndOnDecodesOrRefusesByName) {
    scratch dir;
    for (const kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        std::string path = k.make(dir);
        ASSERT_FALSE(path.empty());
        {
            decoding_setting setting(EXTENDED_DECODING_OFF);
            answer q = query(path), e = expand(path);
            EXPECT_EQ(q.status, k.status_off);
            EXPECT_EQ(q.message, k.message_off + path + "\n");
            EXPECT_EQ(e.status, k.status_off);
            EXPECT_EQ(e.message, k.message_off + path + "\n");
        }
        {
            decoding_setting setting(EXTENDED_DECODING_ON);
            answer q = query(path), e = expand(path);
            EXPECT_EQ(q.status, k.status_on) << q.message;
            EXPECT_EQ(e.status, k.status_on) << e.message;
            if (k.status_on != 0) {
                EXPECT_EQ(q.message, k.message_on + path + "\n");
                EXPECT_EQ(e.message, k.message_on + path + "\n");
            }
        }
    }
}

// The setting is the process's and is given back by the next call; an unknown value turns the
// extension on.
TEST(OptIn, SettingIsKeptAndReturned) {
    decoding_setting outer(EXTENDED_DECODING_OFF);
    EXPECT_EQ(jdll_SetExtendedDecoding(EXTENDED_DECODING_ALL), EXTENDED_DECODING_OFF);
    EXPECT_EQ(jdll_SetExtendedDecoding(7), EXTENDED_DECODING_ALL);
    EXPECT_EQ(jdll_SetExtendedDecoding(EXTENDED_DECODING_OFF), EXTENDED_DECODING_ON);
}

// `zivojpeg expand` expands a progressive file; with --baseline-only it gives the library's
// refusal and the tool's note.
TEST(OptIn, ExpandCommandDecodesUnlessBaselineOnly) {
    scratch dir;
    std::string jpeg = cjpeg_file(dir, "-progressive", "p.jpg");
    std::string tool = std::string(ZIVO_BIN_DIR) + "/zivojpeg expand -q ";
    EXPECT_TRUE(extended_test::run(tool + "'" + jpeg + "' '" + dir.file("p.bmp") + "'"));
    ASSERT_TRUE(fixtures::read_file(dir.file("p.bmp")).has_value());
    std::string errors = dir.file("errors.txt");
    int code = std::system((std::string(ZIVO_BIN_DIR) + "/zivojpeg expand --baseline-only '" +
                            jpeg + "' '" + dir.file("q.bmp") + "' 2>'" + errors + "'")
                               .c_str());
    EXPECT_EQ(WEXITSTATUS(code), JPEG_BAD_DATA);
    auto text = fixtures::read_file(errors).value_or(fixtures::Bytes{});
    std::string said(text.begin(), text.end());
    EXPECT_NE(said.find(header_invalid + jpeg), std::string::npos) << said;
    EXPECT_NE(said.find("the image is a progressive JPEG (SOF2): only baseline JPEG images (SOF0)"),
              std::string::npos)
        << said;
    EXPECT_FALSE(fixtures::read_file(dir.file("q.bmp")).has_value());
}

}  // namespace
