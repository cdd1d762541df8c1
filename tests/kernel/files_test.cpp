// Files: reading, writing and seeking through handles, OpenFile's styles and its search order.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kernel_test_support.h"
#include "platform/kernel.h"

namespace {

// Drives the file calls through real files in temporary directories and checks the results a
// second way, by reading the files back with read_text. OpenFile also reports through an OFSTRUCT,
// which the tests reuse from call to call, so its path and error code must be checked before the
// next call overwrites them. Tests with relative names declare the TempDir before the ScopedCwd;
// destruction runs in reverse, so the old working directory is back before the temporary one goes.
TEST(Files, WriteSeekReadRoundTrip) {
    TempDir dir;
    unsigned open_before = zivo_open_file_count();
    std::string path = dir.file("data.bin");
    HFILE f = _lcreat(path.c_str(), 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "0123456789", 10), 10u);
    EXPECT_EQ(_hwrite(f, "abcdef", 6), 6);
    EXPECT_EQ(_lwrite(f, "", 0), 0u);  // writes nothing, cuts nothing
    EXPECT_EQ(_llseek(f, 0, 2), 16);
    // The third argument is the origin: 0 start, 1 current position, 2 end. The two writes made 10
    // + 6 = 16 bytes, and 16 - 6 = 10 is where "abcdef" begins.
    EXPECT_EQ(_llseek(f, -6, 1), 10);
    char buffer[32] = {};
    EXPECT_EQ(_lread(f, buffer, 3), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(_llseek(f, 2, 0), 2);
    // From position 2 only 16 - 2 = 14 bytes are left, although 32 are asked for.
    EXPECT_EQ(_hread(f, buffer, sizeof buffer), 14);  // short read at the end
    EXPECT_EQ(std::string(buffer, 14), "23456789abcdef");
    EXPECT_EQ(_lread(f, buffer, 4), 0u);
    EXPECT_EQ(_llseek(f, -1, 0), HFILE_ERROR);  // before the start: refused, position kept
    EXPECT_EQ(_llseek(f, 0, 1), 16);
    EXPECT_EQ(_llseek(f, 0, 7), HFILE_ERROR);
    EXPECT_EQ(_lclose(f), 0);
    EXPECT_EQ(zivo_open_file_count(), open_before);
    EXPECT_EQ(read_text(path), "0123456789abcdef");
}

TEST(Files, BadHandlesAreRefused) {
    TempDir dir;
    HFILE closed = _lcreat(dir.file("x").c_str(), 0);
    ASSERT_EQ(_lclose(closed), 0);
    char buffer[4];
    // 0 and 1 are normally open descriptors in a Unix process, so they must not be taken for file
    // handles. Nothing is opened after the close above, so the number in closed can't have been
    // given out again.
    for (HFILE f : {HFILE_ERROR, HFILE(0), HFILE(1), HFILE(0x7FFF), closed}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(_lread(f, buffer, 4), UINT(HFILE_ERROR));
        EXPECT_EQ(_hread(f, buffer, 4), HFILE_ERROR);
        EXPECT_EQ(_lwrite(f, buffer, 4), UINT(HFILE_ERROR));
        EXPECT_EQ(_llseek(f, 0, 0), HFILE_ERROR);
        EXPECT_EQ(_lclose(f), HFILE_ERROR);
    }
}

TEST(Files, PositionsPastTwoGigabytesAreNotWrapped) {
    TempDir dir;
    HFILE f = _lcreat(dir.file("big").c_str(), 0);
    ASSERT_EQ(_llseek(f, 0x7FFFFFF0, 0), 0x7FFFFFF0);
    ASSERT_EQ(_lwrite(f, "0123456789abcdefXYZ", 19), 19u);  // the file is now past 2^31 bytes
    // The end lies at 0x7FFFFFF0 + 19 = 0x80000003, which a signed 32-bit result can't hold, so an
    // error is due instead of a negative position.
    EXPECT_EQ(_llseek(f, 0, 2), HFILE_ERROR);
    ASSERT_EQ(_llseek(f, 0x7FFFFFFF, 0), 0x7FFFFFFF);
    char buffer[4] = {};
    EXPECT_EQ(_lread(f, buffer, 4), 4u);  // reads past the 32-bit mark
    // Offset 0x7FFFFFFF is 15 bytes into the text written at 0x7FFFFFF0, which is the "f"; the
    // three bytes after it complete the read.
    EXPECT_EQ(std::string(buffer, 4), "fXYZ");
    _lclose(f);
}

TEST(Files, OpenFileStyles) {
    TempDir dir;
    ScopedCwd cwd(dir.path());
    write_text(dir.file("old.txt"), "old contents");
    OFSTRUCT info;

    HFILE f = OpenFile("old.txt", &info, OF_EXIST);
    EXPECT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(info.szPathName, dir.file("old.txt").c_str());  // fully qualified
    EXPECT_EQ(info.nErrCode, 0u);
    EXPECT_EQ(_lclose(f), HFILE_ERROR);  // OF_EXIST closed it again

    EXPECT_EQ(OpenFile("missing.txt", &info, OF_EXIST), HFILE_ERROR);
    // The DOS codes tell the failures apart: 2 for a missing file, 3 for a missing directory on
    // the way, 5 for access denied. The full path is filled in even when the file is missing.
    EXPECT_EQ(info.nErrCode, 2u);
    EXPECT_STREQ(info.szPathName, dir.file("missing.txt").c_str());
    EXPECT_EQ(OpenFile("nodir/missing.txt", &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 3u);
    std::filesystem::create_directory(dir.file("sub"));
    EXPECT_EQ(OpenFile("sub", &info, OF_READ), HFILE_ERROR);  // a directory is not a file
    EXPECT_EQ(info.nErrCode, 5u);

    f = OpenFile("./sub/../old.txt", &info, OF_READWRITE);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_STREQ(info.szPathName, dir.file("old.txt").c_str());
    EXPECT_EQ(_lwrite(f, "new", 3), 3u);
    _lclose(f);
    // Opening for reading and writing does not truncate, so three bytes overwrite "old" and the
    // rest of the text stays.
    EXPECT_EQ(read_text("old.txt"), "new contents");

    f = OpenFile("old.txt", &info, OF_CREATE | OF_WRITE);  // truncates
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);
    EXPECT_EQ(read_text("old.txt"), "");

    // Depends on info still holding the path from the OF_CREATE call; another OpenFile with the
    // same structure in between would change what is reopened.
    f = OpenFile(nullptr, &info, OF_REOPEN | OF_READ);  // the name kept in the structure
    EXPECT_NE(f, HFILE_ERROR);
    _lclose(f);

    // Success is reported as 1, which is not a handle and must not be closed.
    EXPECT_EQ(OpenFile("old.txt", &info, OF_DELETE), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.file("old.txt")));
    EXPECT_EQ(OpenFile("old.txt", &info, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 2u);

    f = _lopen("new.txt", OF_READ);
    EXPECT_EQ(f, HFILE_ERROR);
    f = _lcreat("readonly.txt", 1);
    EXPECT_EQ(_lwrite(f, "x", 1), 1u);  // the creating handle may still write
    _lclose(f);
    // Root passes the permission check, so the refusal can be expected only from other users.
    if (geteuid() != 0) {
        EXPECT_EQ(_lopen("readonly.txt", OF_WRITE), HFILE_ERROR);
    }
}

// OF_SEARCH looks in the working directory, then the program's directory, then PATH.
TEST(Files, SearchOrderIsWorkingDirectoryProgramDirectoryPath) {
    TempDir work, path_a, path_b;
    std::string program_dir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    // The program's directory is shared by all runs of this binary, so the process id keeps
    // parallel runs from finding each other's file.
    std::string name = "zivo-search-" + std::to_string(getpid()) + ".dll";
    ScopedCwd cwd(work.path());
    ScopedEnv path("PATH", path_a.path() + "::" + path_b.path());  // "" is the working dir

    OFSTRUCT info;
    EXPECT_EQ(OpenFile(name.c_str(), &info, OF_EXIST | OF_SEARCH), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 2u);

    struct Step {
        const char* label;
        std::string put_in;  // where a copy of the file is added before searching
        std::string expected;
    } steps[] = {
        {"only in the second PATH entry", path_b.path(), path_b.path()},
        {"also in the first PATH entry", path_a.path(), path_a.path()},
        {"also in the program's directory", program_dir, program_dir},
        {"also in the working directory", work.path(), work.path()},
    };
    // Copies pile up from the place searched last to the one searched first, so at each step the
    // newest must win over all the earlier ones. Another order of steps would let an earlier copy
    // hide the one being tested.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        write_text(step.put_in + "/" + name, step.label);
        ASSERT_NE(OpenFile(name.c_str(), &info, OF_EXIST | OF_SEARCH), HFILE_ERROR);
        EXPECT_EQ(std::string(info.szPathName), step.expected + "/" + name);
    }
    // This directory is not a temporary one, so the copy has to be removed by hand.
    std::filesystem::remove(program_dir + "/" + name);

    // Without OF_SEARCH only the working directory counts.
    std::filesystem::remove(work.file(name));
    // Copies still lie in both PATH directories, so the failure shows that they were not searched.
    EXPECT_EQ(OpenFile(name.c_str(), &info, OF_EXIST), HFILE_ERROR);
}

}  // namespace
