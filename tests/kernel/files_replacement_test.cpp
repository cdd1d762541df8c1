// Files written whole (zivo_create_replacement, zivo_commit_replacement) and the refusal of
// everything that is not a regular file by the opening calls.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "platform/kernel.h"
#include "special_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole life of a replacement file: it is created beside its target, filled with the
// ordinary write call, and then either committed under the target's name or closed and so
// abandoned. replacement_with does the first two steps, and the tests choose the ending. Contents
// are read back through the path rather than the handle, and names_in lists the directory, so a
// leftover working file shows up as an extra entry. The list is sorted because directory iteration
// has no fixed order. The last test turns to the opening calls, which must refuse the same kinds
// of special file.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Passes HFILE_ERROR on when creation is refused. Otherwise the handle comes back open and
// uncommitted, even after a short write, which is only recorded as a test failure; the caller must
// end it with a commit or with _lclose.
HFILE replacement_with(const std::string& name, const std::string& text) {
    HFILE file = zivo_create_replacement(name.c_str());
    if (file != HFILE_ERROR) {
        EXPECT_EQ(_lwrite(file, text.data(), UINT(text.size())), text.size());
    }
    return file;
}

TEST(FileReplacement, TheOldFileStaysUntilTheNewOneIsCommitted) {
    TempDir dir;
    std::string path = dir.file("photo.bmp");
    write_text(path, "old contents");

    HFILE file = replacement_with(path, "new");
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(read_text(path), "old contents");
    EXPECT_EQ(names_in(dir.path()).size(), 2u);  // the new file beside the old one
    ASSERT_TRUE(zivo_commit_replacement(file));
    EXPECT_EQ(read_text(path), "new");
    // The second entry counted before the commit must be gone, with only the target's own name
    // remaining.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"photo.bmp"});
    EXPECT_EQ(_lclose(file), HFILE_ERROR);  // the commit closed it

    // Closed without the commit: abandoned, the old file as it was and nothing left behind.
    file = replacement_with(path, "abandoned");
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(read_text(path), "new");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"photo.bmp"});

    // A file that did not exist comes into being at the commit.
    file = replacement_with(dir.file("fresh.tif"), "fresh");
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_FALSE(fs::exists(dir.file("fresh.tif")));
    ASSERT_TRUE(zivo_commit_replacement(file));
    EXPECT_EQ(read_text(dir.file("fresh.tif")), "fresh");
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

TEST(FileReplacement, LinksAreFollowedAndStayLinks) {
    TempDir dir;
    fs::create_directory(dir.file("real"));
    write_text(dir.file("real/target.bmp"), "old");
    fs::create_symlink("real/target.bmp", dir.file("link.bmp"));
    fs::create_symlink("link.bmp", dir.file("chain.bmp"));
    // Both links are relative, so each is resolved from the directory that holds it: chain.bmp
    // leads to link.bmp, and that to real/target.bmp. Replacing the name as given would turn
    // chain.bmp into a plain file and leave the target old.
    HFILE file = replacement_with(dir.file("chain.bmp"), "through two links");
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_TRUE(zivo_commit_replacement(file));
    EXPECT_TRUE(fs::is_symlink(dir.file("chain.bmp")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.bmp")));
    EXPECT_EQ(read_text(dir.file("real/target.bmp")), "through two links");
    EXPECT_EQ(names_in(dir.file("real")), std::vector<std::string>{"target.bmp"});

    // A link whose target does not exist yet: the target is made, the link kept.
    fs::create_symlink("real/later.bmp", dir.file("dangling.bmp"));
    file = replacement_with(dir.file("dangling.bmp"), "made");
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_TRUE(zivo_commit_replacement(file));
    EXPECT_TRUE(fs::is_symlink(dir.file("dangling.bmp")));
    EXPECT_EQ(read_text(dir.file("real/later.bmp")), "made");

    fs::create_symlink("loop.bmp", dir.file("loop.bmp"));
    // The link names itself, so following it never reaches a file; the call has to give up with an
    // error instead of looping.
    EXPECT_EQ(zivo_create_replacement(dir.file("loop.bmp").c_str()), HFILE_ERROR);
}

TEST(FileReplacement, OwnerAndModeAreKept) {
    TempDir dir;
    std::string path = dir.file("kept.ini");
    write_text(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // Giving a file to another owner needs privilege, so the chown is tried only where device
    // nodes may be made too. If it is not done, the owner checks below are left out and the mode
    // is still tested.
    bool other_owner = may_make_devices() && chown(path.c_str(), 4321, 4322) == 0;
    HFILE file = replacement_with(path, "new");
    ASSERT_NE(file, HFILE_ERROR);
    ASSERT_TRUE(zivo_commit_replacement(file));
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask removes the file type bits: a regular file with this mode has st_mode 0100640,
    // which would not equal 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (other_owner) {
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }
    EXPECT_EQ(read_text(path), "new");
}

// What must not be replaced is refused before anything is made, and stays as it was.
TEST(FileReplacement, RefusesWhatIsNoWritableRegularFile) {
    TempDir dir;
    ASSERT_TRUE(make_fifo(dir.file("fifo")));
    ASSERT_TRUE(make_socket(dir.file("socket")));
    fs::create_directory(dir.file("directory"));
    write_text(dir.file("read-only"), "keep");
    // The refusal is expected for root as well, although the system would let root write to a file
    // of mode 0444.
    ASSERT_EQ(chmod(dir.file("read-only").c_str(), 0444), 0);
    fs::create_symlink("/dev/null", dir.file("null-link"));
    fs::create_symlink(dir.file("read-only"), dir.file("read-only-link"));
    const char* names[] = {"fifo",      "socket",         "directory",  "read-only",
                           "null-link", "read-only-link", "no/such/dir"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(zivo_create_replacement(dir.file(name).c_str()), HFILE_ERROR);
    }
    EXPECT_TRUE(is_fifo(dir.file("fifo")));
    EXPECT_EQ(read_text(dir.file("read-only")), "keep");
    EXPECT_TRUE(fs::is_symlink(dir.file("null-link")));
    // Seven names were tried but "no/such/dir" was never made, which leaves the six entries set up
    // above.
    EXPECT_EQ(names_in(dir.path()).size(), 6u);  // nothing new in the directory
    EXPECT_EQ(zivo_open_file_count(), 0u);

    // GTEST_SKIP returns from the test, so the device case has to stay last or the checks that
    // need no privilege would be lost.
    if (!may_make_devices()) GTEST_SKIP() << "device nodes need root; the device case is skipped";
    ASSERT_TRUE(make_character_device(dir.file("device"), 3));
    fs::create_symlink(dir.file("device"), dir.file("device-link"));
    EXPECT_EQ(zivo_create_replacement(dir.file("device-link").c_str()), HFILE_ERROR);
    EXPECT_TRUE(is_character_device(dir.file("device")));
}

TEST(FileReplacement, AnOrdinaryHandleIsNoReplacement) {
    TempDir dir;
    HFILE file = _lcreat(dir.file("plain").c_str(), 0);
    ASSERT_NE(file, HFILE_ERROR);
    // A refused commit must not close the handle; the write and the successful close that follow
    // prove this.
    EXPECT_FALSE(zivo_commit_replacement(file));
    EXPECT_EQ(_lwrite(file, "x", 1), 1u);  // still open
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_FALSE(zivo_commit_replacement(HFILE_ERROR));
    EXPECT_EQ(zivo_create_replacement(nullptr), HFILE_ERROR);
    EXPECT_EQ(zivo_create_replacement(""), HFILE_ERROR);
}

// The opening calls take regular files only: a FIFO is refused at once, never waited on, and a
// device or socket is no file on disk either.
TEST(FileReplacement, OpeningRefusesWhatIsNoRegularFile) {
    TempDir dir;
    ASSERT_TRUE(make_fifo(dir.file("fifo.jpg")));
    ASSERT_TRUE(make_socket(dir.file("socket.jpg")));
    fs::create_symlink("/dev/zero", dir.file("zero.jpg"));
    fs::create_symlink("fifo.jpg", dir.file("fifo-link.jpg"));
    TimeBound bound(20);
    for (const char* name : {"fifo.jpg", "socket.jpg", "zero.jpg", "fifo-link.jpg"}) {
        SCOPED_TRACE(name);
        std::string path = dir.file(name);
        OFSTRUCT info;
        EXPECT_EQ(_lopen(path.c_str(), OF_READ), HFILE_ERROR);
        // On Linux a FIFO opened for both reading and writing does not wait for a partner, so here
        // an error can't come from blocking; it has to come from the kind of file.
        EXPECT_EQ(_lopen(path.c_str(), OF_READWRITE), HFILE_ERROR);
        EXPECT_EQ(OpenFile(path.c_str(), &info, OF_READ), HFILE_ERROR);
        // 5 is the DOS code for access denied, as opposed to 2 for a file that was not found.
        EXPECT_EQ(info.nErrCode, 5u);
        EXPECT_EQ(OpenFile(path.c_str(), &info, OF_EXIST), HFILE_ERROR);
        // Creating normally truncates or makes a file, so this call too must leave the special
        // file in place; the check after the loop confirms it for the FIFO.
        EXPECT_EQ(_lcreat(path.c_str(), 0), HFILE_ERROR);
    }
    EXPECT_TRUE(is_fifo(dir.file("fifo.jpg")));
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

}  // namespace
