// DlgDirList and DlgDirSelect on a temporary tree, in one process: path specifications with a
// pattern, a directory that does not exist, the attribute combinations, the root, and what
// DlgDirSelect gives back.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialog_test_support.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a small tree on disk and a modeless dialog, fills a list box through DlgDirList,
// then compares the list entries, the static text, the path buffer and the working directory with
// what the tree holds. The working directory belongs to the whole process and DlgDirList changes
// it, so SetUp records it and TearDown puts it back. Tests that pass a bare pattern first make the
// tree the working directory.
class DlgDirTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        saved_cwd = fs::current_path();
        // The process id keeps test processes running at the same time apart; remove_all clears
        // what an earlier process with the same id may have left.
        root = fs::path(testing::TempDir()) / ("dlgdir_" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* f : {"a.jpg", "B.JPG", "c.bmp", "README", "pics/p.jpg", ".hide.jpg"}) {
            fs::create_directories((root / f).parent_path());
            std::ofstream(root / f) << "x";
        }
        // An empty directory with a capital Z: it sorts after "pics" only when letter case is
        // ignored, as byte order would put it first.
        fs::create_directories(root / "Zeta");
        // canonical needs an existing path, so it comes after the tree is built. Without it, a
        // symbolic link in the temporary path would make root differ from current_path().
        root = fs::canonical(root);
        dialog = test_dialog("DIRDLG");
        ASSERT_NE(dialog, 0);
    }
    void TearDown() override {
        // Leave the tree before deleting it; the base class then destroys the dialog along with
        // the other windows.
        fs::current_path(saved_cwd);
        fs::remove_all(root);
        DialogTest::TearDown();
    }
    std::vector<std::string> items(int id) {
        std::vector<std::string> out;
        // LB_ERR is negative, so a failed count gives an empty vector.
        int n = (int)SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; ++i) {
            char item[300];
            SendDlgItemMessage(dialog, id, LB_GETTEXT, (WPARAM)i, (LPARAM)item);
            out.push_back(item);
        }
        return out;
    }
    std::string static_text() {
        char t[300];
        GetDlgItemText(dialog, 201, t, sizeof t);
        return t;
    }
    fs::path saved_cwd, root;
    HWND dialog = 0;
};

using Items = std::vector<std::string>;

TEST_F(DlgDirTest, SpecWithDirectoryAndPattern) {
    char path_text[80];
    snprintf(path_text, sizeof path_text, "%s/*.JPG", root.c_str());
    ASSERT_TRUE(DlgDirList(dialog, path_text, 203, 201, DDL_DIRECTORY));
    EXPECT_STREQ(path_text, "*.JPG");  // only the pattern is left
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_EQ(static_text(), root.string());
    // Directories first ("[..]" leading), then the matching files; letter case does not count.
    EXPECT_EQ(items(203), (Items{"[..]", "[pics]", "[Zeta]", "a.jpg", "B.JPG"}));
}

TEST_F(DlgDirTest, AttributesChooseWhatIsListed) {
    struct Case {
        const char* name;
        const char* pattern;
        UINT attributes;
        Items expected;
    };
    // The rows share one list box, so each also shows that a call replaces the earlier entries.
    // "*.*" must match README, which has no dot.
    const std::vector<Case> cases = {
        {"directories only",
         "*",
         DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY,
         {"[..]", "[pics]", "[Zeta]"}},
        {"files by extension", "*.bmp", DDL_ARCHIVE, {"c.bmp"}},
        {"every file", "*.*", DDL_ARCHIVE, {"a.jpg", "B.JPG", "c.bmp", "README"}},
        {"hidden files too", "*.jpg", DDL_HIDDEN, {".hide.jpg", "a.jpg", "B.JPG"}},
        {"drives: there are none", "*", DDL_EXCLUSIVE | DDL_DRIVES, {}},
        {"no match", "*.tga", DDL_ARCHIVE, {}},
    };
    fs::current_path(root);
    for (const Case& c : cases) {
        char path_text[80];
        snprintf(path_text, sizeof path_text, "%s", c.pattern);
        ASSERT_TRUE(DlgDirList(dialog, path_text, 203, 0, c.attributes)) << c.name;
        EXPECT_EQ(items(203), c.expected) << c.name;
    }
}

TEST_F(DlgDirTest, MissingDirectoryChangesNothing) {
    fs::current_path(root);
    char start[80] = "*";
    // A successful listing first, so that the failing call has entries and a static text to
    // preserve.
    ASSERT_TRUE(DlgDirList(dialog, start, 202, 201, DDL_EXCLUSIVE | DDL_DIRECTORY));
    Items before = items(202);
    char path_text[80];
    snprintf(path_text, sizeof path_text, "%s/nothere/*.jpg", root.c_str());
    std::string asked = path_text;
    EXPECT_FALSE(DlgDirList(dialog, path_text, 202, 201, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(std::string(path_text), asked);
    EXPECT_EQ(fs::current_path(), root);
    EXPECT_EQ(static_text(), root.string());
    EXPECT_EQ(items(202), before);
}

TEST_F(DlgDirTest, RootHasNoParentEntry) {
    char path_text[80] = "/";
    ASSERT_TRUE(DlgDirList(dialog, path_text, 202, 201, DDL_EXCLUSIVE | DDL_DIRECTORY));
    EXPECT_EQ(static_text(), "/");
    Items listed = items(202);
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(listed.empty());
    EXPECT_NE(listed.front(), "[..]");
}

TEST_F(DlgDirTest, SelectGivesDirectoriesWithASlashAndFilesByName) {
    fs::current_path(root);
    char path_text[80] = "*.jpg";
    ASSERT_TRUE(DlgDirList(dialog, path_text, 203, 0, DDL_DIRECTORY));
    char chosen[80] = "old";
    EXPECT_FALSE(DlgDirSelect(dialog, chosen, 203));  // nothing selected
    EXPECT_STREQ(chosen, "");
    struct Case {
        int index;
        BOOL is_directory;
        const char* text;
    };
    // The indices count in the listing [..], [pics], [Zeta], a.jpg, B.JPG, so 4 is B.JPG.
    for (const Case& c : {Case{0, TRUE, "../"}, Case{1, TRUE, "pics/"}, Case{4, FALSE, "B.JPG"}}) {
        SendDlgItemMessage(dialog, 203, LB_SETCURSEL, (WPARAM)c.index, 0);
        EXPECT_EQ(DlgDirSelect(dialog, chosen, 203), c.is_directory) << c.text;
        EXPECT_STREQ(chosen, c.text);
    }
    // A name longer than the system's 80-byte buffers is cut at 79 characters.
    std::string long_name(120, 'q');
    SendDlgItemMessage(dialog, 203, LB_INSERTSTRING, 0, (LPARAM)long_name.c_str());
    SendDlgItemMessage(dialog, 203, LB_SETCURSEL, 0, 0);
    char guarded[90];
    // The 79 characters fill 0 to 78 and the terminator takes 79, so index 80 must still hold the
    // filler.
    memset(guarded, '#', sizeof guarded);
    EXPECT_FALSE(DlgDirSelect(dialog, guarded, 203));
    EXPECT_EQ(std::string(guarded), long_name.substr(0, 79));
    EXPECT_EQ(guarded[80], '#');
}

}  // namespace
