// jpeg_dll_query and JPEG_DLL_QUERYJFIF: the entry rule, the source kinds, what a query reports
// for JPEG files made by cjpeg and for hand-built streams, and the buffer sizes it computes from
// the pixel format the caller left in the record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../parser/jpeg_bytes.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

using namespace jb;

namespace {

// A picture compressed by cjpeg; `options` are cjpeg's.
std::string cjpeg_file(const temp_dir& dir, const std::string& name, const std::string& size,
                       const std::string& options) {
    std::string out = dir.file(name);
    std::string command = "convert -size " + size +
                          " gradient:navy-orange -depth 8 ppm:- | cjpeg " + options +
                          " -outfile '" + out + "'";
    if (!run(command)) ADD_FAILURE() << command;
    return out;
}

jpeg_control file_request(const std::string& path) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    return ctl;
}

TEST(Query, ColourJfifFileFromCjpeg) {
    temp_dir dir;
    std::string path = cjpeg_file(dir, "c.jpg", "1000x800", "-quality 50 -sample 2x2");
    jpeg_control ctl = file_request(path);
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.status, 0);
    EXPECT_EQ(ctl.content, CONTENT_IMAGE);
    EXPECT_EQ(ctl.image_kind, STREAM_JFIF);
    EXPECT_EQ(ctl.file_type, FILE_JPEG);
    EXPECT_EQ(ctl.pixel_format, JPG_24);
    EXPECT_EQ(ctl.bytes_per_pixel, 3);
    EXPECT_EQ(ctl.width, 1000);
    EXPECT_EQ(ctl.height, 800);
    EXPECT_EQ(ctl.sampling, SAMPLING_LR2);
    EXPECT_EQ(ctl.colour_kind, COLOUR_KIND_COLOUR);
    // Quality 50 is the Annex K tables themselves: first entries 16 and 17.
    EXPECT_EQ(ctl.y_quality, 0);
    EXPECT_EQ(ctl.c_quality, 0);
    // Strip of 16 rows of 3000 bytes for a DIB; the input buffer at its 12288 maximum.
    EXPECT_EQ(ctl.strip_buf_size, 48000u);
    EXPECT_EQ(ctl.in_buf_size, 12288u);
    EXPECT_STREQ(jdll_GetLastMessage(), "");
}

TEST(Query, GreyAndHighQualityFiles) {
    temp_dir dir;
    std::string grey = cjpeg_file(dir, "g.jpg", "100x100", "-grayscale -quality 75");
    jpeg_control ctl = file_request(grey);
    ASSERT_EQ(JPEG_DLL_QUERYJFIF(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.pixel_format, JPG_8);
    EXPECT_EQ(ctl.bytes_per_pixel, 1);
    EXPECT_EQ(ctl.sampling, SAMPLING_MR);
    EXPECT_EQ(ctl.colour_kind, COLOUR_KIND_GREY);
    EXPECT_EQ(ctl.c_quality, 0);
    EXPECT_EQ(ctl.strip_buf_size, 800u);
    uint32_t length = uint32_t(read_file(grey).size());
    ASSERT_LT(length, 2048u);
    EXPECT_EQ(ctl.in_buf_size, length);  // no larger than the file

    std::string fine = cjpeg_file(dir, "f.jpg", "64x64", "-quality 100 -sample 1x1");
    ctl = file_request(fine);
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.sampling, SAMPLING_HR);
    EXPECT_EQ(ctl.y_quality, -8);
    EXPECT_EQ(ctl.c_quality, -8);
}

TEST(Query, RestartIntervalFromCjpeg) {
    temp_dir dir;
    std::string path = cjpeg_file(dir, "r.jpg", "64x64", "-restart 1B -sample 2x1");
    jpeg_control ctl = file_request(path);
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.sampling, SAMPLING_MR);
    EXPECT_EQ(ctl.colour_kind, COLOUR_KIND_COLOUR | COLOUR_KIND_RESTARTS);
}

TEST(Query, ProgressiveFileIsRefusedWithTheParsersMessage) {
    temp_dir dir;
    std::string path = cjpeg_file(dir, "p.jpg", "64x64", "-progressive");
    jpeg_control ctl = file_request(path);
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_BAD_DATA);  // cjpeg writes a JFIF APP0
    EXPECT_EQ(ctl.status, JPEG_BAD_DATA);
    EXPECT_EQ(std::string(jdll_GetLastMessage()),
              "  abort - header invalid in file: " + path + "\n");
}

// A record left with a non-zero status is returned at once; only content and image_kind change.
TEST(Query, EntryRuleReturnsAnEarlierStatusUnchanged) {
    temp_dir dir;
    std::string path = dir.write("c.jpg", colour_stream());
    jpeg_control ctl = file_request(path);
    ctl.status = JPEG_EARLY_END;
    ctl.content = 7;
    ctl.image_kind = 20;
    ctl.width = 1234;
    ctl.pixel_format = BGR_888;
    ctl.in_buf_size = 99;
    zj::message_set("earlier");
    jpeg_control before = ctl;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_EARLY_END);
    EXPECT_EQ(ctl.content, 0);
    EXPECT_EQ(ctl.image_kind, 0);
    before.content = 0;
    before.image_kind = 0;
    EXPECT_EQ(std::memcmp(&before, &ctl, sizeof ctl), 0);
    EXPECT_STREQ(jdll_GetLastMessage(), "earlier");
}

TEST(Query, SourceFunctionIsNotQueried) {
    jpeg_control ctl{};
    ctl.src_type = SourceFunction;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
    EXPECT_STREQ(jdll_GetLastMessage(), "  jpeg_control.src_type Error - abort\n");
    ctl = {};
    ctl.src_type = 7;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
}

TEST(Query, TablesOnlyFile) {
    temp_dir dir;
    std::string path = dir.write("t.jpg", cat({soi(), dqt({{0, 16}}), dht_colour(), eoi()}));
    jpeg_control ctl = file_request(path);
    EXPECT_EQ(jpeg_dll_query(&ctl), 0);
    EXPECT_EQ(ctl.strip_buf_size, 0u);
    EXPECT_EQ(ctl.content, CONTENT_TABLES_ONLY);
    EXPECT_EQ(ctl.image_kind, STREAM_TABLES_ONLY);
    EXPECT_EQ(std::string(jdll_GetLastMessage()),
              "  No Image - Abbreviated format table data in file: " + path + "\n");
}

TEST(Query, FileThatIsNotAnImage) {
    temp_dir dir;
    std::string path = dir.write("t.jpg", bytes(500, 'x'));
    jpeg_control ctl = file_request(path);
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
    EXPECT_EQ(ctl.content, 0);
    EXPECT_EQ(ctl.image_kind, 0);
}

// The sizes follow the output the caller intends: a grey image asked for as BGR_888 (left in
// the record by an earlier colour expansion) violates the strip rule; the record then says JPG_8,
// so the same record queried again succeeds.
TEST(Query, GreyAfterColourNeedsTwoQueries) {
    temp_dir dir;
    std::string path = dir.write("g.jpg", grey_stream());
    jpeg_control ctl = file_request(path);
    ctl.pixel_format = BGR_888;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
    EXPECT_EQ(ctl.pixel_format, JPG_8);
    EXPECT_EQ(ctl.file_type, FILE_JPEG);
    ctl.status = 0;
    EXPECT_EQ(jpeg_dll_query(&ctl), 0);
    EXPECT_EQ(ctl.strip_buf_size, 256u);  // 32 pixels, 8 rows
}

TEST(Query, JfifDensityReachesTheCallersRecord) {
    temp_dir dir;
    jfif_params p;
    p.units = 2;
    p.x_density = 118;
    p.y_density = 59;
    std::string jfif_path =
        dir.write("d.jpg", cat({soi(), jfif(p), dqt({{0, 16}, {1, 17}}), sof0_colour(8, 8),
                                dht_colour(), sos({1, 2, 3}), scan_data_and_eoi()}));
    jfif_info record{};
    jpeg_control ctl = file_request(jfif_path);
    ctl.info = &record;
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(record.units, 2);
    EXPECT_EQ(record.x_density, 118);
    EXPECT_EQ(record.y_density, 59);

    // A JPEG DIB file's density is its information header's, in pixels per metre.
    std::string dib_path = dir.write("d.bmp", jpeg_dib_file(colour_stream(true), 24, 2835, 1417));
    record = {};
    ctl = file_request(dib_path);
    ctl.info = &record;
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(record.units, 3);
    EXPECT_EQ(record.x_density, 2835);
    EXPECT_EQ(record.y_density, 1417);
}

// Uncompressed images are described by identification; rows stored bottom-up add bit 0x800.
TEST(Query, BmpFiles) {
    temp_dir dir;
    std::string script =
        "from PIL import Image\n"
        "Image.new('RGB', (17, 5), (10, 20, 30)).save('" +
        dir.file("c.bmp") +
        "')\n"
        "Image.new('L', (17, 5), 99).save('" +
        dir.file("g.bmp") +
        "')\n"
        "p = Image.new('P', (17, 5)); p.putpalette([200, 0, 0] * 256)\n"
        "p.save('" +
        dir.file("p.bmp") + "')\n";
    ASSERT_TRUE(run("/usr/bin/python3 -c \"" + script + "\""));
    struct row {
        const char* name;
        int file_type, pixel_format, bytes_per_pixel;
        uint32_t row_bytes;
    } rows[] = {{"c.bmp", FILE_BMP_24, BGR_888, 3, 52},
                {"g.bmp", FILE_BMP_8, MAPPED_8G, 1, 20},
                {"p.bmp", FILE_BMP_8, MAPPED_8C, 1, 20}};
    for (const row& r : rows) {
        std::string path = dir.file(r.name);
        jpeg_control ctl = file_request(path);
        ASSERT_EQ(jpeg_dll_query(&ctl), 0) << r.name << ": " << jdll_GetLastMessage();
        EXPECT_EQ(ctl.file_type, r.file_type) << r.name;
        EXPECT_EQ(ctl.pixel_format, r.pixel_format | PIXEL_BOTTOM_UP) << r.name;
        EXPECT_EQ(ctl.bytes_per_pixel, r.bytes_per_pixel) << r.name;
        EXPECT_EQ(ctl.image_kind, 0) << r.name;
        EXPECT_EQ(ctl.content, CONTENT_NONE) << r.name;
        EXPECT_EQ(ctl.width, 17) << r.name;
        EXPECT_EQ(ctl.height, 5) << r.name;
        // For an uncompressed source the strip size goes to in_buf_size, the input size to
        // strip_buf_size.
        EXPECT_EQ(ctl.in_buf_size, r.row_bytes * 8) << r.name;
        EXPECT_EQ(ctl.strip_buf_size, 2048u) << r.name;
    }
}

TEST(Query, MemoryDib) {
    // A JPEG DIB: kind 25, the stream's own sampling and quality factors.
    bytes stream = cat({soi(), dqt({{0, 50}, {1, 90}}), sof0_colour(80, 40, 0x22), dht_colour(),
                        sos({1, 2, 3}), scan_data_and_eoi()});
    bytes file = jpeg_dib_file(stream, 24, 0, 0, 80, 40);
    jpeg_control ctl{};
    ctl.src_type = SourceMemDib;
    ctl.src = file.data() + 14;
    ctl.sampling = SAMPLING_HR;  // left by an earlier request
    ASSERT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.image_kind, STREAM_JPEG_DIB);
    EXPECT_EQ(ctl.content, CONTENT_IMAGE);
    EXPECT_EQ(ctl.sampling, SAMPLING_LR2);
    EXPECT_EQ(ctl.y_quality, 17);
    EXPECT_EQ(ctl.c_quality, 34);
    EXPECT_EQ(ctl.width, 80);
    EXPECT_EQ(ctl.height, 40);
    EXPECT_EQ(ctl.pixel_format, JPG_24);
    EXPECT_EQ(ctl.strip_buf_size, 80u * 3 * 16);

    // A JPEG DIB whose stream is refused names the source as a memory DIB.
    bytes broken = jpeg_dib_file(cat({soi(), sof0_colour(8, 8, 0x12), eoi()}), 24, 0, 0);
    ctl = {};
    ctl.src_type = SourceMemDib;
    ctl.src = broken.data() + 14;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
    EXPECT_STREQ(jdll_GetLastMessage(),
                 "  abort - Subsampling not supported in file: SourceMemDIB\n");

    // An uncompressed DIB: no JPEG kind, no expandable image.
    BITMAPINFOHEADER plain{};
    plain.biSize = 40;
    plain.biWidth = 10;
    plain.biHeight = 10;
    plain.biPlanes = 1;
    plain.biBitCount = 24;
    ctl = {};
    ctl.src_type = SourceMemDib;
    ctl.src = &plain;
    EXPECT_EQ(jpeg_dll_query(&ctl), 0) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.image_kind, 0);
    EXPECT_EQ(ctl.content, CONTENT_NONE);

    // An invalid header.
    plain.biPlanes = 2;
    ctl = {};
    ctl.src_type = SourceMemDib;
    ctl.src = &plain;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);
}

}  // namespace
