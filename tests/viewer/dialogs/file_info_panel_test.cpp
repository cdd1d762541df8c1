// The "File Info" panel: each filling from a query block set by hand (a table of cases), and the
// panel after real header queries of a colour JPEG, a grey JPEG and a 24-bit BMP file.
#include "file_info_panel.h"

#include <string>

#include "dialog_harness.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace {

using qzk::viewer;
using qzk_test::DialogFixture;

// The eight values in the panel's order: File Size, Type, Bytes/Pixel, Color, Width, Height,
// Quant(Y,C), Sampling.
using panel = std::array<std::string, 8>;

// Relies on the eight controls having consecutive ids in the panel's order, starting at
// kIdInfoFirst. A text of 64 characters or more would be cut; the longest expected here has 16.
panel read_panel(HWND dialog) {
    panel values;
    for (int i = 0; i < 8; ++i) {
        char text[64];
        GetDlgItemText(dialog, qzk::kIdInfoFirst + i, text, sizeof text);
        values[i] = text;
    }
    return values;
}

// Fixture with the Display dialog's template created without a procedure, so no dialog code fills
// the panel and the texts come from the functions under test.
class FileInfoPanelTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        dialog = CreateDialog(0, "LOADFILE", owner, nullptr);
        // A fatal failure in SetUp keeps gtest from running the test body with a null window.
        ASSERT_NE(dialog, 0);
    }
    HWND dialog = 0;
};

// One row: the query block's fields as a query would leave them, the length of the file on disk,
// and the eight texts they must give.
struct query_case {
    const char* name;
    long file_length;  // bytes of the file the query named; -1: no such file
    int16_t status;
    int16_t file_type;
    // May carry flags beside the format: BGR_888 with PIXEL_BOTTOM_UP is still shown as "BGR_888".
    uint16_t pixel_format;
    int16_t bytes_per_pixel;
    uint16_t width, height;
    // Zero leaves the type text of a JPEG empty instead of showing a ratio. Otherwise the value
    // does not enter the ratio: 640 x 480 x 3 = 921600 bytes over a file of 46080 gives 20:1.
    uint32_t strip_buf_size;
    int16_t image_kind;
    int16_t sampling;
    // Shown with 8 added: 2 and 4 read "10, 12", and -8 reads "0".
    int16_t y_quality, c_quality;
    panel expected;
};

// Expected after a failed query, an unknown file type, or an unknown pixel format in a BMP. A JPEG
// with an unknown pixel format loses only its Color text.
const panel kAllUndefined = {"undef", "undef", "undef", "undef",
                             "undef", "undef", "undef", "undef"};

// Two rows fix the order of the checks. PhotoCd has a failing status but still gets its own texts,
// so the file type counts before the status. FileGoneSinceTheQuery loses only its size, which
// comes from the file on disk, while the other values come from the query block.
const query_case kCases[] = {
    {"ColourJfifRatio20",
     46080,
     0,
     FILE_JPEG,
     JPG_24,
     3,
     640,
     480,
     38400,
     STREAM_JFIF,
     SAMPLING_MR,
     2,
     4,
     {"46080", "JPEG'd  20:1", "3", "JPG_24", "640", "480", "10, 12", "MR - 4:2:2"}},
    {"RatioCutTowardZero",
     46081,
     0,
     FILE_JPEG,
     JPG_24,
     3,
     640,
     480,
     38400,
     STREAM_JFIF,
     SAMPLING_LR2,
     0,
     0,
     {"46081", "JPEG'd  19:1", "3", "JPG_24", "640", "480", "8, 8", "LR2 - 4:1:1"}},
    // 3 x 65535 x 65535 bytes overflow 32 bits: the ratio is still exact.
    {"LargestFrameRatio",
     46080,
     0,
     FILE_JPEG,
     JPG_24,
     3,
     65535,
     65535,
     1,
     STREAM_JPEG,
     SAMPLING_HR,
     0,
     0,
     {"46080", "JPEG'd  279611:1", "3", "JPG_24", "65535", "65535", "8, 8", "HR - 4:4:4"}},
    {"NoStripSizeNoRatio",
     1000,
     0,
     FILE_JPEG,
     JPG_24,
     3,
     64,
     48,
     0,
     STREAM_JPEG,
     SAMPLING_LR1,
     1,
     1,
     {"1000", "", "3", "JPG_24", "64", "48", "9, 9", "LR1 - 4:1:1"}},
    {"GreyJpegSamplingNotApplicable",
     5000,
     0,
     FILE_JPEG,
     JPG_8,
     1,
     100,
     50,
     800,
     STREAM_JFIF,
     SAMPLING_MR,
     -8,
     0,
     {"5000", "JPEG'd  1:1", "1", "JPG_8", "100", "50", "0, 8", "N/A"}},
    {"TablesOnly",
     600,
     0,
     FILE_JPEG,
     JPG_24,
     3,
     0,
     0,
     1,
     STREAM_TABLES_ONLY,
     SAMPLING_MR,
     0,
     0,
     {"600", "JPEG Tables", "3", "JPG_24", "0", "0", "8, 8", "N/A"}},
    {"JpegWithUnknownPixelFormat",
     700,
     0,
     FILE_JPEG,
     RAW_BLOCKS,
     3,
     8,
     8,
     0,
     STREAM_JPEG,
     77,
     0,
     0,
     {"700", "", "3", "undef", "8", "8", "8, 8", "N/A"}},
    {"Bmp24",
     3126,
     0,
     FILE_BMP_24,
     BGR_888 | PIXEL_BOTTOM_UP,
     3,
     32,
     32,
     96,
     0,
     0,
     0,
     0,
     {"3126", "BMP_24", "3", "BGR_888", "32", "32", "N/A", "N/A"}},
    {"TargaGrey",
     1042,
     0,
     FILE_TARGA_GREY,
     MONO_8,
     1,
     32,
     32,
     32,
     0,
     0,
     0,
     0,
     {"1042", "TARGA GREY", "1", "MONO_8", "32", "32", "N/A", "N/A"}},
    {"FailedQuery", 46080, JPEG_BAD_DATA, FILE_JPEG, JPG_24, 3, 640, 480, 1, STREAM_JFIF,
     SAMPLING_MR, 0, 0, kAllUndefined},
    {"UnknownFileType", 100, 0, 99, BGR_888, 3, 1, 1, 1, 0, 0, 0, 0, kAllUndefined},
    {"UnknownPixelFormatOfABmp", 100, 0, FILE_BMP_8, RAW_BLOCKS, 1, 1, 1, 1, 0, 0, 0, 0,
     kAllUndefined},
    {"PhotoCd",
     -1,
     JPEG_UNSUPPORTED,
     FILE_PHOTO_CD,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     0,
     {"undef", "Photo CD", "undef", "RGB and Gray", "Multiple", "Multiple", "undef", "undef"}},
    {"FileGoneSinceTheQuery",
     -1,
     0,
     FILE_BMP_24,
     BGR_888,
     3,
     2,
     2,
     6,
     0,
     0,
     0,
     0,
     {"undef", "BMP_24", "3", "BGR_888", "2", "2", "N/A", "N/A"}},
};

TEST_F(FileInfoPanelTest, FillingsFromTheQueryBlock) {
    for (const query_case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Named after the row, so a row with length -1 cannot find a file written by another.
        const std::string file = path(std::string(c.name) + ".dat");
        if (c.file_length >= 0) {
            // Only the length matters: nothing queries this file, so its bytes can be filler.
            qzk_test::write_bytes(file, std::vector<uint8_t>(size_t(c.file_length), 0x5A));
        }
        lstrcpy(viewer.current_file, file.c_str());
        jpeg_control& q = viewer.query_block;
        // Clears what the previous row left. It has to come before src is set, because it resets
        // that pointer too.
        q = jpeg_control{};
        q.src = viewer.current_file;
        q.status = c.status;
        q.file_type = c.file_type;
        q.pixel_format = c.pixel_format;
        q.bytes_per_pixel = c.bytes_per_pixel;
        q.width = c.width;
        q.height = c.height;
        q.strip_buf_size = c.strip_buf_size;
        q.image_kind = c.image_kind;
        q.sampling = c.sampling;
        q.y_quality = c.y_quality;
        q.c_quality = c.c_quality;
        qzk::show_file_info(dialog);
        EXPECT_EQ(read_panel(dialog), c.expected);
        // Clearing must leave eight empty texts, not "undef". It also keeps a row from passing on
        // texts left by the one before.
        qzk::clear_file_info(dialog);
        EXPECT_EQ(read_panel(dialog), panel{});
    }
}

TEST_F(FileInfoPanelTest, AfterRealQueries) {
    // What can be known before the query. The compression ratio depends on the encoded size, so
    // for a JPEG only the start of the type text is fixed.
    struct real_case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* type_prefix;
        const char* bytes_per_pixel;
        const char* colour;
        // Compared only for files that are not JPEG; the JPEG rows leave it empty and have their
        // text worked out from the qualities the query returns.
        const char* quant_prefix;
        const char* sampling;
    };
    const real_case cases[] = {
        {"colour.jpg", qzk_test::colour_jpeg(160, 120), "JPEG'd  ", "3", "JPG_24", "",
         "MR - 4:2:2"},
        {"grey.jpg", qzk_test::grey_jpeg(80, 40), "JPEG'd  ", "1", "JPG_8", "", "N/A"},
        {"picture.bmp", qzk_test::bmp_24(30, 20), "BMP_24", "3", "BGR_888", "N/A", "N/A"},
    };
    for (const real_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        qzk_test::write_bytes(file, c.bytes);
        lstrcpy(viewer.current_file, file.c_str());
        jpeg_control& q = viewer.query_block;
        q = jpeg_control{};
        // Says that src is a file path. Like src, it must be set after the block is cleared.
        q.src_type = SourceFile;
        q.src = viewer.current_file;
        // Stops the test on failure, since the checks below compare the panel with the fields this
        // query fills in.
        ASSERT_EQ(jpeg_dll_query(&q), JPEG_OK) << jdll_GetLastMessage();
        qzk::show_file_info(dialog);
        const panel shown = read_panel(dialog);
        EXPECT_EQ(shown[0], std::to_string(c.bytes.size()));
        // rfind with position 0 can match only at the start, so 0 means the text begins with the
        // prefix.
        EXPECT_EQ(shown[1].rfind(c.type_prefix, 0), 0u) << shown[1];
        if (q.file_type == FILE_JPEG) {
            // The first factor is widened to long before multiplying, and the division drops the
            // fraction, as the panel does. For the colour file it is 3 x 160 x 120 = 57600 over
            // the file's size.
            const long ratio = long(q.bytes_per_pixel) * q.width * q.height / long(c.bytes.size());
            EXPECT_EQ(shown[1], "JPEG'd  " + std::to_string(ratio) + ":1");
            EXPECT_EQ(shown[6],
                      std::to_string(q.y_quality + 8) + ", " + std::to_string(q.c_quality + 8));
        } else {
            EXPECT_EQ(shown[6], c.quant_prefix);
        }
        EXPECT_EQ(shown[2], c.bytes_per_pixel);
        EXPECT_EQ(shown[3], c.colour);
        // Compared with the query's own answer, so this checks that the panel passes the size on,
        // not that the library measured it correctly.
        EXPECT_EQ(shown[4], std::to_string(q.width));
        EXPECT_EQ(shown[5], std::to_string(q.height));
        EXPECT_EQ(shown[7], c.sampling);
    }
}

}  // namespace
