// The Display dialog ("LOADFILE") run with DialogBox and driven by scripts: the type buttons and
// the file list, the OK checks and their messages, Photo CD names, the directory list and its
// lock, Swap, preferences mode with "Save Settings", the remembered scroll position, and a path
// of 200 characters.
#include <sys/stat.h>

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

class DisplayDialogTest : public DialogFixture {
  protected:
    dialog_run display(const std::string& script, const char* screenshot = nullptr) {
        return run("LOADFILE", qzk::LOADFILEDLGP, script, screenshot);
    }
    void write(const std::string& relative, const std::vector<uint8_t>& bytes) {
        qzk_test::write_bytes(path(relative), bytes);
    }
};

TEST_F(DisplayDialogTest, TypeButtonListsItsFilesAndLeavesOnlyTheExtension) {
    for (const char* name : {"a.tif", "B.TIF", "c.jpg", "d.tga"}) write(name, {1, 2, 3});
    make_dir("sub");
    lstrcpy(viewer.source_name.name, "old");
    dialog_run r = display("wait\nclick 702\nwait\nkey Escape\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 0);
    // At the start the list shows the JPEG files (type 705) and the name keeps its own name.
    EXPECT_EQ(r.initial()[qzk::kIdFileList].items, strings{"c.jpg"});
    EXPECT_EQ(r.initial()[qzk::kIdSourceName].text, "old.jpg");
    EXPECT_TRUE(r.initial()[qzk::kTypeJpg].checked);
    EXPECT_EQ(r.initial()[qzk::kIdDirList].items, (strings{"[..]", "[sub]"}));
    EXPECT_EQ(r.initial()[qzk::kIdSourceDirText].text, root());
    const auto& after = r.before(IDCANCEL);
    EXPECT_EQ(after[qzk::kIdFileList].items, (strings{"a.tif", "B.TIF"}));
    EXPECT_EQ(after[qzk::kIdSourceName].text, ".tif");
    EXPECT_TRUE(after[qzk::kTypeTif].checked);
    EXPECT_FALSE(after[qzk::kTypeJpg].checked);
    EXPECT_STREQ(viewer.list_pattern, "*.tif");
    EXPECT_STREQ(viewer.source_name.name, "");
    EXPECT_EQ(viewer.current_settings.DispSrcTyp, qzk::kTypeTif);
}

TEST_F(DisplayDialogTest, SelectingAFileShowsItsNameAndHeader) {
    write("photo.jpg", qzk_test::colour_jpeg(64, 48));
    write("empty.jpg", {});
    dialog_run r = display("select 531 photo.jpg\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
    const auto& shown = r.before(IDCANCEL);
    EXPECT_EQ(shown[qzk::kIdSourceName].text, "photo.jpg");
    EXPECT_EQ(shown[qzk::kIdInfoFirst + 1].text.rfind("JPEG'd  ", 0), 0u);
    EXPECT_EQ(shown[qzk::kIdInfoFirst + 4].text, "64");
    EXPECT_EQ(viewer.current_file, path("photo.jpg"));
    // The initial panel is empty.
    EXPECT_EQ(r.initial()[qzk::kIdInfoFirst].text, "");
}

// The OK checks, each with the message it shows; the dialog stays open after each.
TEST_F(DisplayDialogTest, OkRefusesWhatCannotBeShownWithItsMessage) {
    write("garbage.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 2, 3});
    write("tables.jpg", qzk_test::tables_only_jpeg());
    write("text.bmp", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    struct refusal {
        const char* name;
        const char* typed;
        std::string message;
    };
    const refusal refusals[] = {
        {"Wildcard", "*.jpg", "Wildcard in File Name"},
        {"BadExtension", "photo.gif", "Invalid File Extension"},
        {"QueryFailed", "garbage.jpg", "File Data Invalid:  " + path("garbage.jpg")},
        {"Missing", "missing.jpg", "File Access Error:  " + path("missing.jpg")},
        {"OnlyAnExtension", ".jpg", "File Access Error:  " + path(".jpg")},
        {"Unsupported", "text.bmp", "Unsupported File Format:  " + path("text.bmp")},
        {"TablesOnly", "tables.jpg", "Abbreviated Format - Table Data"},
    };
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        dialog_run r = display(qzk_test::replace_text(qzk::kIdSourceName, c.typed) +
                               "click 1\nexpect-message " + c.message + "\nclick 1\nwait\n" +
                               "expect-text 521 " + c.typed + "\nclick 2\n");
        EXPECT_EQ(r.failures, strings{});
        EXPECT_EQ(r.result, 0);
    }
}

TEST_F(DisplayDialogTest, OkAndDoubleClickAcceptAShowableFile) {
    write("photo.jpg", qzk_test::colour_jpeg(32, 16));
    write("picture.bmp", qzk_test::bmp_24(8, 8));
    dialog_run typed =
        display(qzk_test::replace_text(qzk::kIdSourceName, "photo.jpg") + "key Enter\n");
    EXPECT_EQ(typed.failures, strings{});
    EXPECT_EQ(typed.result, 1);
    EXPECT_EQ(viewer.current_file, path("photo.jpg"));
    EXPECT_EQ(viewer.source_name.typed, path("photo.jpg"));

    dialog_run clicked = display("click 701\nwait\ndblclick 531 picture.bmp\n");
    EXPECT_EQ(clicked.failures, strings{});
    EXPECT_EQ(clicked.result, 1);
    EXPECT_EQ(viewer.current_file, path("picture.bmp"));
}

TEST_F(DisplayDialogTest, PhotoCdNamesCloseWithoutAQuery) {
    write("disc.pcd", {'P', 'C', 'D'});
    dialog_run typed =
        display(qzk_test::replace_text(qzk::kIdSourceName, "absent.PCD") + "click 1\n");
    EXPECT_EQ(typed.failures, strings{});
    EXPECT_EQ(typed.result, 1);
    EXPECT_EQ(viewer.current_file, path("absent.PCD"));
    EXPECT_EQ(viewer.query_block.status, 0);  // a query of a missing file would give 7

    // Picked from the list: the panel stays empty, no query has run.
    dialog_run picked = display("click 704\nwait\nselect 531 disc.pcd\nwait\nclick 2\n");
    EXPECT_EQ(picked.failures, strings{});
    EXPECT_EQ(picked.before(IDCANCEL)[qzk::kIdSourceName].text, "disc.pcd");
    EXPECT_EQ(picked.before(IDCANCEL)[qzk::kIdInfoFirst + 1].text, "");
    EXPECT_EQ(viewer.current_file, path("disc.pcd"));
}

TEST_F(DisplayDialogTest, CancelKeepsTheDirectoryOpenedInTheDialog) {
    make_dir("Pictures/Summer");
    write("Pictures/Summer/beach.jpg", qzk_test::colour_jpeg(16, 16));
    dialog_run r = display("dblclick 532 [Pictures]\nwait\ndblclick 532 [Summer]\nwait\nclick 2\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 0);
    // The directory keeps its letter case; the list shows its files.
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("Pictures/Summer"));
    EXPECT_EQ(viewer.source_name.default_dir, path("Pictures/Summer"));
    EXPECT_EQ(r.before(IDCANCEL)[qzk::kIdSourceDirText].text, path("Pictures/Summer"));
    EXPECT_EQ(r.before(IDCANCEL)[qzk::kIdFileList].items, strings{"beach.jpg"});
    // The parent entry goes back up.
    dialog_run up = display("dblclick 532 [..]\nwait\nclick 2\n");
    EXPECT_EQ(up.failures, strings{});
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("Pictures"));
    EXPECT_EQ(viewer.saved_settings.FileSrcDir, root());  // nothing saved
}

TEST_F(DisplayDialogTest, LockedSourceDisablesTheDirectoryListButSwapStillWorks) {
    make_dir("in");
    make_dir("out");
    write("out/result.jpg", qzk_test::colour_jpeg(8, 8));
    lstrcpy(viewer.current_settings.FileSrcDir, path("in").c_str());
    lstrcpy(viewer.current_settings.FileDstDir, path("out").c_str());
    viewer.lock_source = true;
    dialog_run r = display("click 957\nwait\nkey Escape\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_FALSE(r.initial()[qzk::kIdDirList].enabled);
    EXPECT_FALSE(r.initial()[qzk::kIdDirsLabel].enabled);
    EXPECT_TRUE(r.initial()[qzk::kIdFileList].enabled);
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("out"));
    EXPECT_EQ(viewer.current_settings.FileDstDir, path("in"));
    EXPECT_EQ(viewer.dest_name.default_dir, path("in"));
    EXPECT_EQ(r.before(IDCANCEL)[qzk::kIdSourceDirText].text, path("out"));
    EXPECT_EQ(r.before(IDCANCEL)[qzk::kIdFileList].items, strings{"result.jpg"});
    EXPECT_FALSE(r.before(IDCANCEL)[qzk::kIdDirList].enabled);
}

TEST_F(DisplayDialogTest, PreferencesSaveOnlyTheDisplayFields) {
    make_dir("chosen");
    ASSERT_EQ(qzk::write_settings(viewer.settings_path), 1);
    const std::string before = qzk_test::read_text(viewer.settings_path);
    // Changes made in other dialogs of this run stay unsaved.
    lstrcpy(viewer.current_settings.FileDstDir, path("chosen").c_str());
    viewer.current_settings.ExpnDstTyp = qzk::kTypeTga;
    viewer.preferences_mode = true;
    dialog_run r = display("dblclick 532 [chosen]\nwait\nclick 703\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 0);
    const auto& shown = r.initial();
    EXPECT_EQ(shown[IDOK].text, "Save Settings");
    for (int id : {qzk::kIdNameLabel, qzk::kIdSourceName, qzk::kIdFilesLabel, qzk::kIdFileList}) {
        EXPECT_FALSE(shown[id].enabled) << id;
    }
    EXPECT_TRUE(shown[qzk::kIdDirList].enabled);
    EXPECT_TRUE(shown[qzk::kTypeTga].enabled);

    char text[qzk::kPathSize];
    const char* file = viewer.settings_path;
    GetPrivateProfileString("Zivo JPEG", "FileSrcDir", "", text, sizeof text, file);
    EXPECT_EQ(text, path("chosen"));
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "DispSrcTyp", 0, file), 703u);
    GetPrivateProfileString("Zivo JPEG", "FileDstDir", "", text, sizeof text, file);
    EXPECT_EQ(text, root());
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "ExpnDstTyp", 0, file), 701u);
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "CompYQuant", 0, file), 8u);
    EXPECT_NE(qzk_test::read_text(file), before);

    // Cancel in preferences mode writes nothing and keeps the new directory in memory.
    ASSERT_EQ(qzk::write_settings(viewer.settings_path), 1);
    const std::string saved = qzk_test::read_text(file);
    make_dir("chosen/deeper");
    dialog_run cancelled = display("dblclick 532 [deeper]\nwait\nclick 2\n");
    EXPECT_EQ(cancelled.failures, strings{});
    EXPECT_EQ(cancelled.result, 0);
    EXPECT_EQ(qzk_test::read_text(file), saved);
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("chosen/deeper"));

    // A settings file that cannot be written is reported, not passed over.
    chmod(file, 0444);
    dialog_run refused = display("click 1\nexpect-message The settings could not be saved in " +
                                 std::string(file) + "\nclick 1\n");
    EXPECT_EQ(refused.failures, strings{});
    EXPECT_EQ(refused.result, 0);
    EXPECT_EQ(qzk_test::read_text(file), saved);
    chmod(file, 0644);
}

TEST_F(DisplayDialogTest, TheFileListScrollsBackToWhereItWas) {
    for (int i = 10; i < 50; ++i) write("photo" + std::to_string(i) + ".jpg", {1});
    dialog_run first = display("select 531 photo45.jpg\nwait\nclick 2\n");
    EXPECT_EQ(first.failures, strings{});
    const int position = first.before(IDCANCEL)[qzk::kIdFileList].scroll;
    EXPECT_GT(position, 0);
    EXPECT_EQ(viewer.display_list_scroll, position);
    EXPECT_EQ(viewer.expand_list_scroll, 0);

    dialog_run second = display("wait\nclick 2\n");
    EXPECT_EQ(second.failures, strings{});
    EXPECT_EQ(second.before(IDCANCEL)[qzk::kIdFileList].scroll, position);
}

TEST_F(DisplayDialogTest, APathOf200CharactersWorksThroughTheDialog) {
    std::string relative;
    while (root().size() + relative.size() < 190) relative += "long_directory_name/";
    relative += "photos";
    const std::string dir = make_dir(relative);
    ASSERT_GE(dir.size(), 200u);
    write(relative + "/summer.jpg", qzk_test::colour_jpeg(24, 24));
    lstrcpy(viewer.current_settings.FileSrcDir, dir.c_str());
    dialog_run r = display("select 531 summer.jpg\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.initial()[qzk::kIdSourceDirText].text, dir);
    EXPECT_EQ(r.before(IDOK)[qzk::kIdInfoFirst + 4].text, "24");
    EXPECT_EQ(viewer.current_file, dir + "/summer.jpg");
}

}  // namespace
