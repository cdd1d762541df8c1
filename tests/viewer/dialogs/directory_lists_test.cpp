// The directory lists of the file and path dialogs, called directly on a dialog made from the
// Display template: a directory that has gone, and one whose path the viewer cannot hold.
// (The dialogs reach these from a double click; a script's double click waits for the message
// box it causes, so the message is answered here around a direct call.)
#include "directory_lists.h"

#include <string>
#include <vector>

#include "dialog_harness.h"
#include "platform/automation.h"
#include "platform/user.h"
#include "resource_ids.h"

namespace {

using qzk_test::DialogFixture;

class DirectoryListsTest : public DialogFixture {
  protected:
    void SetUp() override {
        DialogFixture::SetUp();
        dialog = CreateDialog(0, "LOADFILE", owner, nullptr);
        ASSERT_NE(dialog, 0);
        ShowWindow(dialog, SW_SHOW);
    }
    std::string shown_path() const {
        char text[1024];
        GetDlgItemText(dialog, qzk::kIdSourceDirText, text, sizeof text);
        return text;
    }
    HWND dialog = 0;
};

// DlgDirList takes the last element of a path that names no directory as a file pattern, so a
// directory that has gone lists its parent when that is there, and the working directory when
// not even that is.
TEST_F(DirectoryListsTest, ADirectoryThatHasGoneListsWhatIsStillThere) {
    make_dir("here");
    std::filesystem::current_path(path("here"));
    struct gone {
        const char* name;
        std::string path;
        std::string listed;
    };
    const gone cases[] = {
        {"ParentStillThere", path("gone"), root()},
        {"ParentGoneToo", path("gone/deeper"), path("here")},
    };
    for (const gone& c : cases) {
        SCOPED_TRACE(c.name);
        char directory[qzk::kPathSize] = "/old";
        EXPECT_TRUE(qzk::list_directories(dialog, c.path.c_str(), qzk::kIdDirList,
                                          qzk::kIdSourceDirText, directory));
        EXPECT_EQ(directory, c.listed);
        EXPECT_EQ(shown_path(), c.listed);
        std::filesystem::current_path(path("here"));
    }
}

TEST_F(DirectoryListsTest, APathTooLongForTheViewerIsRefusedAndThePreviousOneListedAgain) {
    std::string relative;
    while (root().size() + relative.size() < 240) relative += "deep_directory/";
    relative += "last";
    const std::string kept = make_dir(relative);
    const std::string beyond = make_dir(relative + "/beyond_the_longest_path_the_viewer_holds");
    ASSERT_GE(beyond.size(), size_t(qzk::kPathSize));
    char directory[qzk::kPathSize];
    lstrcpy(directory, kept.c_str());
    zivo_automation_start(
        ("expect-message \"Directory path too long:  " + beyond + "\"\nclick 1\n").c_str(),
        "too-long");
    EXPECT_FALSE(qzk::list_directories(dialog, beyond.c_str(), qzk::kIdDirList,
                                       qzk::kIdSourceDirText, directory));
    // The script ran whole inside the message box: nothing is left for a later pump.
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    EXPECT_FALSE(zivo_automation_running());
    EXPECT_EQ(take_failures(), std::vector<std::string>{});
    EXPECT_EQ(directory, kept);
    EXPECT_EQ(shown_path(), kept);
    EXPECT_EQ(std::filesystem::current_path(), kept);
}

}  // namespace
