// The dialogs' answers to query results no real file gives: this program has its own
// jpeg_dll_query (a definition in the program is used before the library's), which answers with
// the record a test sets. It covers every status text, the types the viewer cannot show, the
// conversion the library cannot make; and it embeds only the dialog templates, so a template
// that names an icon the program lacks is shown to load.
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "file_dialogs.h"
#include "other_dialogs.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "type_codes.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace {

// What the next query answers: the fields the library sets.
struct query_answer {
    int16_t status = JPEG_OK;
    int16_t file_type = FILE_JPEG;
    uint16_t pixel_format = JPG_24;
    int16_t image_kind = STREAM_JFIF;
};
query_answer g_answer;
int g_queries = 0;

}  // namespace

extern "C" int16_t jpeg_dll_query(jpeg_control* ctl) {
    ++g_queries;
    ctl->status = g_answer.status;
    ctl->file_type = g_answer.file_type;
    ctl->pixel_format = g_answer.pixel_format;
    ctl->image_kind = g_answer.image_kind;
    ctl->bytes_per_pixel = 3;
    ctl->width = 8;
    ctl->height = 8;
    return ctl->status;
}

namespace {

using qzk::viewer;
using qzk_test::dialog_run;
using qzk_test::DialogFixture;
using strings = std::vector<std::string>;

class QueryAnswersTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        g_answer = query_answer{};
        g_queries = 0;
    }
    // Types `name` into 521 (and `output` into 522 in the Expand dialog), presses OK and
    // expects `message`; then Cancel.
    dialog_run refuse(const char* template_name, DLGPROC procedure, const std::string& name,
                      const std::string& message, const std::string& output = "") {
        std::string script = qzk_test::replace_text(qzk::kIdSourceName, name);
        if (!output.empty()) script += qzk_test::replace_text(qzk::kIdDestName, output);
        return run(template_name, procedure,
                   script + "click 1\nexpect-message " + message + "\nclick 1\nwait\nclick 2\n");
    }
};

TEST_F(QueryAnswersTest, EveryStatusIsShownWithTheFile) {
    const strings texts = {"",
                           "Invalid Source File",
                           "Invalid Destination File",
                           "Premature End-Of-File",
                           "Invalid File Header",
                           "File Data Invalid",
                           "Buffer Overflow",
                           "File Access Error",
                           "Unsupported File Format",
                           "System Error",
                           "Unknown Status"};
    for (int status = 1; status <= 10; ++status) {
        SCOPED_TRACE(status);
        EXPECT_EQ(qzk::status_text(status), texts[size_t(status)]);
        g_answer.status = static_cast<int16_t>(status);
        dialog_run r = refuse("LOADFILE", qzk::LOADFILEDLGP, "photo.jpg",
                              texts[size_t(status)] + ":  " + path("photo.jpg"));
        EXPECT_EQ(r.failures, strings{});
        EXPECT_EQ(r.result, 0);
    }
    EXPECT_STREQ(qzk::status_text(0), "");
    EXPECT_STREQ(qzk::status_text(-1), "Unknown Status");
}

TEST_F(QueryAnswersTest, TheExpandDialogShowsTheStatusWithTheJpegFile) {
    g_answer.status = JPEG_BAD_HEADER;
    dialog_run r = refuse("EXPD2IMG", qzk::SAVEIMGDLGP, "photo.jpg",
                          "Invalid File Header:  " + path("photo.jpg"), "photo.bmp");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(g_queries, 1);
}

TEST_F(QueryAnswersTest, TypesTheViewerCannotShowAreRefused) {
    struct unknown {
        const char* name;
        int16_t file_type;
        uint16_t pixel_format;
    };
    const unknown cases[] = {
        {"UnknownFileType", 16, BGR_888},
        {"UnknownPixelFormat", FILE_BMP_24, RAW_BLOCKS},
    };
    for (const unknown& c : cases) {
        SCOPED_TRACE(c.name);
        g_answer.file_type = c.file_type;
        g_answer.pixel_format = c.pixel_format;
        g_answer.image_kind = 0;
        dialog_run r = refuse("LOADFILE", qzk::LOADFILEDLGP, "picture.bmp",
                              "Non-Supported Image/File Type (QZK:1459)");
        EXPECT_EQ(r.failures, strings{});
    }
}

TEST_F(QueryAnswersTest, AConversionTheLibraryCannotMakeIsRefused) {
    g_answer.pixel_format = 8;
    dialog_run r =
        refuse("EXPD2IMG", qzk::SAVEIMGDLGP, "photo.jpg", "Non-Supported Conversion!", "photo.tga");
    EXPECT_EQ(r.failures, strings{});
}

TEST_F(QueryAnswersTest, NoQueryRunsForAnInvalidName) {
    dialog_run r = refuse("LOADFILE", qzk::LOADFILEDLGP, "photo.gif", "Invalid File Extension");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(g_queries, 0);
}

TEST_F(DialogFixture, TemplatesNamingAbsentIconsStillLoad) {
    ASSERT_EQ(LoadIcon(zivo_program_instance(), "QZKICON"), 0);  // this program has none
    HWND about = CreateDialog(0, "ABOUTQZK", owner, nullptr);
    ASSERT_NE(about, 0);
    EXPECT_EQ(SendDlgItemMessage(about, qzk::kIdZoomIcon, STM_GETICON, 0, 0), 0);
    dialog_run r = run("ABOUTQZK", qzk::ABOUTDLGP, "click 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
}

}  // namespace
