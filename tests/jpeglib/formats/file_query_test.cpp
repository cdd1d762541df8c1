// jdll_QZFileQuery: identification combined with the JPEG header parser, the file's size and
// the data size, and the names it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "format_fixtures.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

// Runs jdll_QZFileQuery on files written to a temporary directory and checks the description it
// fills in, or the status and message of a refusal. Each test goes through query(), which
// overwrites the shared info before the call, so the fields and the reserved-field check always
// concern the latest query. The JPEG and failure tests also expect that no file is left open.
class FileQuery : public ::testing::Test {
  protected:
    TempDir dir;
    file_info info;
    int16_t query(const std::string& name) {
        // The 0xEE fill makes a field the library leaves unwritten show up as nonzero, which gives
        // expect_reserved_cleared() its force.
        std::memset(&info, 0xEE, sizeof info);
        return jdll_QZFileQuery(name.c_str(), &info);
    }
    void expect_reserved_cleared() {
        EXPECT_EQ(info.reserved_8, 0u);
        EXPECT_EQ(info.reserved_12, 0u);
        EXPECT_EQ(info.reserved_64, 0u);
        EXPECT_EQ(info.reserved_68, 0u);
    }
};

// The offset of the first byte after the SOS segment, found independently of the parser.
size_t scan_data_start(const bytes& jpeg) {
    // Starts past the two SOI bytes. The SOS length counts its own two bytes, so a length of 12 at
    // marker offset i gives i + 14. The search goes byte by byte, so it relies on no earlier
    // segment holding FF DA.
    for (size_t i = 2; i + 3 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
    }
    // Without an SOS marker the result is 0, which no real scan offset can equal.
    return 0;
}

TEST_F(FileQuery, JpegFile) {
    std::string ppm = dir.file("in.ppm");
    std::string header = "P6\n24 16\n255\n";
    bytes image(header.begin(), header.end());
    for (int i = 0; i < 24 * 16 * 3; ++i) image.push_back(uint8_t(i * 7));
    write_file(ppm, image);
    std::string jpg = dir.file("PHOTO.JPG");
    ASSERT_EQ(std::system(("cjpeg -quality 75 -outfile " + jpg + " " + ppm).c_str()), 0);
    bytes jpeg = read_file(jpg);

    ASSERT_EQ(query(jpg), 0) << jdll_GetLastMessage();
    EXPECT_EQ(info.file_type, FILE_JPEG);
    EXPECT_EQ(info.width, 24u);
    EXPECT_EQ(info.height, 16u);
    EXPECT_EQ(info.components, 3);
    EXPECT_EQ(info.image_kind, uint32_t(STREAM_JFIF));
    EXPECT_EQ(info.file_size, jpeg.size());
    EXPECT_EQ(info.data_offset, scan_data_start(jpeg));
    EXPECT_EQ(info.data_size, info.file_size - info.data_offset);
    expect_reserved_cleared();
    EXPECT_STREQ(jdll_GetLastMessage(), "");
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

TEST_F(FileQuery, BmpFile) {
    std::string path = dir.file("PICTURE.BMP");
    // Rows are padded to 4 bytes: 5 pixels of 3 bytes take 16, and 3 rows make the 48 expected as
    // data size.
    bytes bmp = bmp_file(5, 3, 24, 0, 0, 48);
    write_file(path, bmp);
    ASSERT_EQ(query(path), 0) << jdll_GetLastMessage();
    EXPECT_EQ(info.pixel_type, BGR_888);
    EXPECT_EQ(info.file_size, bmp.size());
    EXPECT_EQ(info.data_size, 48u);
    expect_reserved_cleared();
}

TEST_F(FileQuery, RawDescriptionGivesTheDataFilesSize) {
    std::string data = dir.file("image.raw");
    write_file(data, bytes(100, 0));
    std::string hdr = dir.file("IMAGE.HDR");
    // O=4 skips 4 of the data file's 100 bytes, leaving 96, which is 8 x 4 pixels of 3 bytes.
    write_file(hdr, "F=" + data + "\nW=8\nH=4\nB=3\nC=5\nO=4\n");
    ASSERT_EQ(query(hdr), 0) << jdll_GetLastMessage();
    EXPECT_EQ(info.file_size, 100u);
    EXPECT_EQ(info.data_offset, 4u);
    EXPECT_EQ(info.data_size, 96u);
    EXPECT_EQ(info.width, 8u);
}

TEST_F(FileQuery, Failures) {
    std::string four_bit = dir.file("FOUR.BMP");
    write_file(four_bit, bmp_file(8, 2, 4, 16, 16));
    std::string missing = dir.file("NONE.JPG");
    std::string noise = dir.file("NOISE.JPG");
    write_file(noise, bytes(64, 0x33));
    // This file is never created, yet the message expected concerns its name, not a failed open.
    std::string long_name = dir.file(std::string(300, 'L') + ".JPG");
    struct row {
        const char* label;
        std::string name;
        std::string message;  // the name and a newline follow unless empty
    } rows[] = {
        {"4-bit BMP as identified", four_bit, "  abort - unsupported file format in file: "},
        {"missing file", missing, "  abort - unable to open file: "},
        {"neither JPEG nor known", noise, "  abort - unable to decode file header: "},
        {"name longer than 79", long_name,
         "  abort - invalid filename / 3 char extension required: "},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(query(r.name), -1);
        // Messages shorter than 255 characters are compared whole.
        std::string expected = r.message + r.name + "\n";
        // The message buffer cuts a long name; its start is what matters.
        EXPECT_EQ(std::string(jdll_GetLastMessage()), expected.substr(0, 255));
    }
    EXPECT_EQ(query(""), -1);
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

}  // namespace
