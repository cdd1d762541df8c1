// The Expand dialog ("EXPD2IMG") run with DialogBox and driven by scripts: the output named from
// the selected JPEG file in the destination directory, the two type groups, the OK checks and
// their messages, the question before an existing file is replaced (nothing is written by the
// dialog), Swap, and preferences mode with "Save Settings".
#include <unistd.h>

#include <string>
#include <vector>

#include "dialog_harness.h"
#include "file_dialogs.h"
#include "platform/kernel.h"
#include "resource_ids.h"
#include "settings_file.h"
#include "type_codes.h"
#include "viewer_state.h"

namespace {

using qzk::viewer;
using qzk_test::dialog_run;
using qzk_test::DialogFixture;
using strings = std::vector<std::string>;

// Fixture with separate source and destination directories, stored in the viewer's settings before
// the dialog opens. Tests may still change either one before calling expand(), because the
// settings are read when the dialog runs.
class ExpandDialogTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        source = make_dir("jpegs");
        destination = make_dir("images");
        lstrcpy(viewer.current_settings.FileSrcDir, source.c_str());
        lstrcpy(viewer.current_settings.FileDstDir, destination.c_str());
    }
    // Runs a script with one step per line and returns its record: failures holds the steps that
    // did not go as written, result the dialog's return value, and initial() and before(id) the
    // controls as they stood at the start or before that command.
    dialog_run expand(const std::string& script) {
        return run("EXPD2IMG", qzk::SAVEIMGDLGP, script);
    }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        qzk_test::write_bytes(path(relative), bytes);
    }
    std::string source, destination;
};

TEST_F(ExpandDialogTest, SelectedJpegNamesTheOutputInTheDestinationDirectory) {
    write("jpegs/photo.jpg", qzk_test::colour_jpeg(40, 30));
    // 703 is the TGA button, 531 the file list and 2 Cancel. The type is chosen first, so the
    // selected file's output name is built with ".tga".
    dialog_run r = expand("click 703\nwait\nselect 531 photo.jpg\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 0);
    const auto& shown = r.before(IDCANCEL);
    EXPECT_EQ(shown[qzk::kIdSourceName].text, "photo.jpg");
    EXPECT_EQ(shown[qzk::kIdDestName].text, "photo.tga");
    EXPECT_EQ(shown[qzk::kIdDestDirText].text, destination);
    // Sixth value of the info panel, the height: the picture is 40 x 30, so selecting the file has
    // also queried it.
    EXPECT_EQ(shown[qzk::kIdInfoFirst + 5].text, "30");
    EXPECT_TRUE(shown[qzk::kTypeTga].checked);
    EXPECT_TRUE(shown[qzk::kTypeJpg].checked);
    // Selecting and choosing take effect at once: both paths and the output type stay in the
    // viewer although the dialog was cancelled.
    EXPECT_EQ(viewer.expand_destination, destination + "/photo.tga");
    EXPECT_EQ(viewer.current_file, source + "/photo.jpg");
    EXPECT_EQ(viewer.current_settings.ExpnDstTyp, qzk::kTypeTga);
}

TEST_F(ExpandDialogTest, TypeButtonsSetTheExtensionsOfBothNames) {
    // One byte is enough, since this test only lists the files by extension and never selects one.
    write("jpegs/a.jpg", {1});
    write("jpegs/b.bmp", {1});
    lstrcpy(viewer.source_name.name, "holiday");
    // 702 is the TIF output type and 706 the JPEG DIB source type. Escape ends the dialog as
    // IDCANCEL, which is why the last state is read with before(IDCANCEL).
    dialog_run r = expand("wait\nclick 702\nwait\nclick 706\nwait\nkey Escape\n");
    EXPECT_EQ(r.failures, strings{});
    // At the start both names take the source's name, each with its own type's extension.
    EXPECT_EQ(r.initial()[qzk::kIdSourceName].text, "holiday.jpg");
    EXPECT_EQ(r.initial()[qzk::kIdDestName].text, "holiday.bmp");
    // The list follows the source type: only the .jpg file now, and only the .bmp file once the
    // JPEG DIB type is chosen.
    EXPECT_EQ(r.initial()[qzk::kIdFileList].items, strings{"a.jpg"});
    EXPECT_TRUE(r.initial()[qzk::kTypeBmp].checked);
    // An output type keeps the output's name.
    EXPECT_EQ(r.before(qzk::kTypeJpegDib)[qzk::kIdDestName].text, "holiday.tif");
    // A JPEG type starts both names again from their extensions.
    const auto& after = r.before(IDCANCEL);
    EXPECT_EQ(after[qzk::kIdSourceName].text, ".bmp");
    EXPECT_EQ(after[qzk::kIdDestName].text, ".tif");
    EXPECT_EQ(after[qzk::kIdFileList].items, strings{"b.bmp"});
    EXPECT_TRUE(after[qzk::kTypeJpegDib].checked);
    EXPECT_TRUE(after[qzk::kTypeTif].checked);
    // Both type choices outlast Escape.
    EXPECT_EQ(viewer.current_settings.ExpnSrcTyp, qzk::kTypeJpegDib);
    EXPECT_EQ(viewer.current_settings.ExpnDstTyp, qzk::kTypeTif);
}

TEST_F(ExpandDialogTest, SameNameForAJpegDibAndItsBmpIsRefusedBeforeAnyQuery) {
    // With one directory for both names, only the file names can tell source and output apart.
    lstrcpy(viewer.current_settings.FileDstDir, source.c_str());
    // A JPEG DIB source ends in .bmp, like a BMP output, so the two names can collide.
    viewer.current_settings.ExpnSrcTyp = qzk::kTypeJpegDib;
    viewer.query_block.src_type = 0;  // every query sets it
    // The names differ only in case, so the comparison has to ignore it. The first click 1 presses
    // OK, the second closes the message, and 2 then cancels the dialog.
    dialog_run r = expand(qzk_test::replace_text(qzk::kIdSourceName, "same.bmp") +
                          qzk_test::replace_text(qzk::kIdDestName, "same.BMP") +
                          "click 1\nexpect-message Output file name must be different\n"
                          "click 1\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 0);
    // Still the value set above, so the names were refused before the source was queried.
    EXPECT_EQ(viewer.query_block.src_type, 0);
}

TEST_F(ExpandDialogTest, OneFileByTwoNamesIsRefusedToo) {
    write("jpegs/photo.jpg", qzk_test::colour_jpeg(8, 8));
    // The output is a link to the source: directory and extension both differ, so comparing the
    // path texts would find nothing, yet writing the output would overwrite the JPEG being read.
    ASSERT_EQ(symlink((source + "/photo.jpg").c_str(), (destination + "/photo.bmp").c_str()), 0);
    // The output exists through the link, but the script expects the "must be different" message
    // and not the overwrite question, so the same-file check has to come first.
    dialog_run r = expand(qzk_test::replace_text(qzk::kIdSourceName, "photo.jpg") +
                          qzk_test::replace_text(qzk::kIdDestName, "photo.bmp") +
                          "click 1\nexpect-message Output file name must be different\n"
                          "click 1\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
}

// The OK checks, each with the message it shows; the dialog stays open after each.
TEST_F(ExpandDialogTest, OkRefusesWhatCannotBeExpandedWithItsMessage) {
    // Starts like a JFIF file but breaks off in its first segment: the length 0x0010 promises 14
    // bytes after the length field and only 6 follow, so the query fails.
    write("jpegs/garbage.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1});
    write("jpegs/tables.jpg", qzk_test::tables_only_jpeg());
    // A sound BMP with the right extension for a JPEG DIB: it passes the name check and is refused
    // only for holding no JPEG.
    write("jpegs/plain.bmp", qzk_test::bmp_24(4, 4));
    // A good JPEG, so the rows that name it are refused for the type or the output name and not
    // for the file's contents.
    write("jpegs/photo.jpg", qzk_test::colour_jpeg(8, 8));
    struct refusal {
        const char* name;
        int jpeg_type;
        const char* source_name;
        const char* output_name;
        // A std::string and not a pointer, because the QueryFailed message includes the source
        // path made at run time.
        std::string message;
    };
    const refusal refusals[] = {
        {"SourceWildcard", qzk::kTypeJpg, "*.jpg", "out.bmp", "Wildcard in File Name"},
        {"SourceNotJpg", qzk::kTypeJpg, "photo.bmp", "out.bmp", "Invalid File Extension"},
        {"JpegDibNotBmp", qzk::kTypeJpegDib, "photo.jpg", "out.bmp", "Invalid File Extension"},
        {"OutputNotAnImage", qzk::kTypeJpg, "photo.jpg", "out.jpg", "Invalid File Extension"},
        {"OutputWildcard", qzk::kTypeJpg, "photo.jpg", "out?.tif", "Wildcard in File Name"},
        {"QueryFailed", qzk::kTypeJpg, "garbage.jpg", "out.bmp",
         "File Data Invalid:  " + source + "/garbage.jpg"},
        {"NotAJpegDib", qzk::kTypeJpegDib, "plain.bmp", "out.bmp", "File has no JPEG image"},
        {"TablesOnly", qzk::kTypeJpg, "tables.jpg", "out.bmp", "Abbreviated Format - Table Data"},
        // A stored type that is not a JPEG type is shown as ".jpg" and checked as such.
        {"StoredTypeNotJpeg", qzk::kTypeTga, "photo.tga", "out.bmp", "Invalid File Extension"},
    };
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, since the dialog starts from the stored type and an earlier run
        // may have left another one.
        viewer.current_settings.ExpnSrcTyp = static_cast<int16_t>(c.jpeg_type);
        // After the message is closed, the typed output name must still be in 522. This shows that
        // the dialog stayed open and kept the user's text; Cancel then ends it with 0.
        dialog_run r = expand(qzk_test::replace_text(qzk::kIdSourceName, c.source_name) +
                              qzk_test::replace_text(qzk::kIdDestName, c.output_name) +
                              "click 1\nexpect-message " + c.message + "\nclick 1\nwait\n" +
                              "expect-text 522 " + c.output_name + "\nclick 2\n");
        EXPECT_EQ(r.failures, strings{});
        EXPECT_EQ(r.result, 0);
    }
    // Checked once after the loop: a file left by any of the refused rows that name out.bmp would
    // show here.
    EXPECT_FALSE(std::filesystem::exists(destination + "/out.bmp"));
}

TEST_F(ExpandDialogTest, OkAcceptsAJpegAndItsNewOutput) {
    write("jpegs/photo.jpg", qzk_test::colour_jpeg(16, 16));
    // No Cancel follows: OK itself must end the dialog, with result 1. No output type is clicked,
    // so the name gets the initial .bmp extension.
    dialog_run r = expand("select 531 photo.jpg\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(viewer.current_file, source + "/photo.jpg");
    EXPECT_EQ(viewer.expand_destination, destination + "/photo.bmp");
    EXPECT_FALSE(std::filesystem::exists(viewer.expand_destination));
}

TEST_F(ExpandDialogTest, AnExistingOutputIsReplacedOnlyAfterYes) {
    write("jpegs/photo.jpg", qzk_test::colour_jpeg(16, 16));
    // A 2 x 2 picture, unlike the 16 x 16 source, so a replaced file could not pass for the old
    // one.
    const std::vector<uint8_t> old_bytes = qzk_test::bmp_24(2, 2);
    write("images/photo.bmp", old_bytes);
    // Presses OK and leaves the question open; the caller's next step answers it with 7 (No) or 6
    // (Yes).
    const std::string ask = "click 1\nexpect-message Save file exists.  Overwrite?\n";
    // No returns to the dialog with the output name kept. The second OK must ask again, so the
    // first answer is not remembered, and Yes then ends the dialog with 1.
    dialog_run r = expand("select 531 photo.jpg\nwait\n" + ask + "click 7\nwait\n" +
                          "expect-text 522 photo.bmp\n" + ask + "click 6\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(viewer.expand_destination, destination + "/photo.bmp");
    // The dialog only asked: the file is as it was, for the expansion to replace.
    EXPECT_EQ(qzk_test::read_text(destination + "/photo.bmp"),
              std::string(old_bytes.begin(), old_bytes.end()));

    // No, then Cancel: the dialog ends with 0.
    dialog_run no = expand("select 531 photo.jpg\nwait\n" + ask + "click 7\nwait\nclick 2\n");
    EXPECT_EQ(no.failures, strings{});
    EXPECT_EQ(no.result, 0);
}

TEST_F(ExpandDialogTest, SwapExchangesTheDirectoriesAndShowsBoth) {
    // Placed in the destination, so it can appear in the list only if the list is filled again
    // after the swap.
    write("images/in_destination.jpg", {1});
    dialog_run r = expand("click 957\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
    const auto& shown = r.before(IDCANCEL);
    EXPECT_EQ(shown[qzk::kIdSourceDirText].text, destination);
    EXPECT_EQ(shown[qzk::kIdDestDirText].text, source);
    EXPECT_EQ(shown[qzk::kIdFileList].items, strings{"in_destination.jpg"});
    // The swap is stored at once, and Cancel does not undo it.
    EXPECT_EQ(viewer.current_settings.FileSrcDir, destination);
    EXPECT_EQ(viewer.current_settings.FileDstDir, source);
}

TEST_F(ExpandDialogTest, PreferencesSaveOnlyTheExpandFields) {
    make_dir("jpegs/new");
    // Gives the file a full set of values first, so that the later check can tell a field left
    // alone from one that was saved.
    ASSERT_EQ(qzk::write_settings(viewer.settings_path), 1);
    viewer.current_settings.DispSrcTyp = qzk::kTypeTga;  // changed elsewhere, not saved here
    viewer.preferences_mode = true;
    // The source moves to jpegs/new, then 957 swaps: the source becomes images and the destination
    // jpegs/new. The two type clicks follow, and 1 saves.
    dialog_run r = expand(
        "dblclick 532 [new]\nwait\nclick 957\nwait\nclick 706\nwait\n"
        "click 702\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    // Saving ends with 0, unlike an accepted expansion, which ends with 1.
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.initial()[IDOK].text, "Save Settings");
    // Preferences hold directories and types but no file, so the controls for names and files are
    // disabled.
    for (int id : {qzk::kIdNameLabel, qzk::kIdSourceName, qzk::kIdSaveAsLabel, qzk::kIdDestName,
                   qzk::kIdFilesLabel, qzk::kIdFileList}) {
        EXPECT_FALSE(r.initial()[id].enabled) << id;
    }
    EXPECT_TRUE(r.initial()[qzk::kIdDirList].enabled);

    const char* file = viewer.settings_path;
    char text[qzk::kPathSize];
    // Read back from the file and not from memory. The empty default makes a missing key fail the
    // comparison.
    GetPrivateProfileString("Zivo JPEG", "FileSrcDir", "", text, sizeof text, file);
    EXPECT_EQ(text, destination);
    GetPrivateProfileString("Zivo JPEG", "FileDstDir", "", text, sizeof text, file);
    EXPECT_EQ(text, source + "/new");
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "ExpnSrcTyp", 0, file), 706u);
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "ExpnDstTyp", 0, file), 702u);
    // 705 is the value written before the change in memory. Saving the whole settings record would
    // have put 703, the TGA type, here.
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "DispSrcTyp", 0, file), 705u);
}

}  // namespace
