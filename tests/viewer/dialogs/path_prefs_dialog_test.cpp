// The Path Preferences dialog ("PATHLOCK") run with DialogBox and driven by scripts: each list
// moves from its own directory, OK stores the directories as the static texts show them, Escape
// stores nothing, and the locks take effect at once, in this dialog and in the file dialogs.
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "file_dialogs.h"
#include "other_dialogs.h"
#include "platform/kernel.h"
#include "resource_ids.h"
#include "viewer_state.h"

namespace {

using qzk::viewer;
using qzk_test::dialog_run;
using qzk_test::DialogFixture;
using strings = std::vector<std::string>;

class PathPrefsTest : public DialogFixture {
  protected:
    dialog_run path_prefs(const std::string& script) {
        return run("PATHLOCK", qzk::PATHPREFDLGP, script);
    }
};

TEST_F(PathPrefsTest, TheParentEntryOfEachListMovesUpFromItsOwnDirectory) {
    make_dir("source/inner");
    make_dir("destination/deep");
    lstrcpy(viewer.current_settings.FileSrcDir, path("source").c_str());
    lstrcpy(viewer.current_settings.FileDstDir, path("destination/deep").c_str());
    dialog_run r = path_prefs("dblclick 134 [inner]\nwait\ndblclick 135 [..]\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.initial()[qzk::kIdSourceDirList].items, (strings{"[..]", "[inner]"}));
    const auto& shown = r.before(IDOK);
    EXPECT_EQ(shown[qzk::kIdSourcePathText].text, path("source/inner"));
    EXPECT_EQ(shown[qzk::kIdDestPathText].text, path("destination"));
    EXPECT_EQ(shown[qzk::kIdDestDirList].items, (strings{"[..]", "[deep]"}));
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("source/inner"));
    EXPECT_EQ(viewer.current_settings.FileDstDir, path("destination"));
}

TEST_F(PathPrefsTest, OkWithoutNavigationStoresTheDirectoriesAsShown) {
    make_dir("a/b");
    make_dir("Mixed Case");
    // Written another way than the system writes the path: the static text's form is stored.
    lstrcpy(viewer.current_settings.FileSrcDir, path("a/b/../b/").c_str());
    lstrcpy(viewer.current_settings.FileDstDir, path("Mixed Case").c_str());
    dialog_run r = path_prefs("click 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.before(IDOK)[qzk::kIdSourcePathText].text, path("a/b"));
    EXPECT_EQ(viewer.current_settings.FileSrcDir, path("a/b"));
    EXPECT_EQ(viewer.current_settings.FileDstDir, path("Mixed Case"));
}

TEST_F(PathPrefsTest, EscapeStoresNoDirectoryButKeepsTheLock) {
    make_dir("elsewhere");
    dialog_run r = path_prefs("click 127\nwait\ndblclick 135 [elsewhere]\nwait\nkey Escape\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(r.result, 1);
    EXPECT_TRUE(r.initial()[qzk::kIdSourceDirList].enabled);
    EXPECT_FALSE(r.before(IDCANCEL)[qzk::kIdSourceDirList].enabled);
    EXPECT_TRUE(r.before(IDCANCEL)[qzk::kIdLockSource].checked);
    EXPECT_TRUE(viewer.lock_source);
    EXPECT_FALSE(viewer.lock_destination);
    EXPECT_EQ(viewer.current_settings.FileDstDir, root());

    // The Display and Expand dialogs now have their directory lists disabled.
    for (const char* name : {"LOADFILE", "EXPD2IMG"}) {
        SCOPED_TRACE(name);
        DLGPROC procedure = name[0] == 'L' ? qzk::LOADFILEDLGP : qzk::SAVEIMGDLGP;
        dialog_run file_dialog = run(name, procedure, "key Escape\n");
        EXPECT_EQ(file_dialog.failures, strings{});
        EXPECT_FALSE(file_dialog.initial()[qzk::kIdDirList].enabled);
        EXPECT_FALSE(file_dialog.initial()[qzk::kIdDirsLabel].enabled);
    }

    // Opened again: the lock is shown; unchecking it enables the list again at once.
    dialog_run again = path_prefs("click 127\nwait\nclick 1\n");
    EXPECT_EQ(again.failures, strings{});
    EXPECT_TRUE(again.initial()[qzk::kIdLockSource].checked);
    EXPECT_FALSE(again.initial()[qzk::kIdSourceDirList].enabled);
    EXPECT_TRUE(again.before(IDOK)[qzk::kIdSourceDirList].enabled);
    EXPECT_FALSE(viewer.lock_source);
}

TEST_F(PathPrefsTest, TheDestinationLockDisablesOnlyItsOwnList) {
    dialog_run r = path_prefs("click 128\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_TRUE(viewer.lock_destination);
    EXPECT_FALSE(r.before(IDOK)[qzk::kIdDestDirList].enabled);
    EXPECT_TRUE(r.before(IDOK)[qzk::kIdSourceDirList].enabled);
    dialog_run display = run("LOADFILE", qzk::LOADFILEDLGP, "key Escape\n");
    EXPECT_TRUE(display.initial()[qzk::kIdDirList].enabled);
}

TEST_F(PathPrefsTest, LongDirectoriesAreKeptWhole) {
    std::string relative;
    while (root().size() + relative.size() < 200) relative += "a_rather_long_directory_name/";
    const std::string long_dir = make_dir(relative + "end");
    make_dir(relative + "end/below");
    lstrcpy(viewer.current_settings.FileSrcDir, long_dir.c_str());
    dialog_run r = path_prefs("dblclick 134 [below]\nwait\nclick 1\n");
    EXPECT_EQ(r.failures, strings{});
    EXPECT_EQ(viewer.current_settings.FileSrcDir, long_dir + "/below");
}

}  // namespace
