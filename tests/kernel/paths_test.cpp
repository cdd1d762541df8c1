// Directories and path names on POSIX: no drives, '/' separators, names keep their case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel_test_support.h"
#include "platform/kernel.h"

namespace {

// Splits paths and joins them again, checks how overlong results are cut, and moves the working
// directory about. Splitting cuts after the last slash and then at the name's last dot, so
// archive.tar.gz gives archive.tar and .gz, while a leading dot as in .profile starts no
// extension. Each row must join back to its exact input. The last test changes process-wide state
// and goes back to the old directory at its end.
TEST(Paths, SplitPath) {
    struct Case {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/home/u/Pics/Photo.JPG", "/home/u/Pics/", "Photo", ".JPG"},
        {"/usr/bin/qzk", "/usr/bin/", "qzk", ""},
        {"gaugewin.dll", "", "gaugewin", ".dll"},
        {"/", "/", "", ""},
        {"/data/", "/data/", "", ""},
        {"archive.tar.gz", "", "archive.tar", ".gz"},
        {"dir.d/file", "dir.d/", "file", ""},
        {"/home/.profile", "/home/", ".profile", ""},
        {"name.", "", "name", "."},
        {"a/..", "a/", "..", ""},
        {"C:\\DOS\\x.ini", "", "C:\\DOS\\x", ".ini"},  // a backslash is an ordinary character
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The drive begins as "?" so that an empty result shows _splitpath wrote it.
        char drive[_MAX_DRIVE] = "?", dir[_MAX_DIR], name[_MAX_FNAME], ext[_MAX_EXT];
        _splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, "");
        EXPECT_STREQ(dir, c.dir);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(ext, c.ext);
        char joined[_MAX_PATH];
        _makepath(joined, drive, dir, name, ext);
        EXPECT_STREQ(joined, c.path);
    }
    char name[_MAX_FNAME];
    _splitpath("/x/y.z", nullptr, nullptr, name, nullptr);  // null parts are skipped
    EXPECT_STREQ(name, "y");
}

TEST(Paths, MakePathAddsSeparatorsAndCutsLongResults) {
    char path[_MAX_PATH + 8];
    // The drive is dropped, and the missing slash after /tmp and dot before bmp are put in.
    _makepath(path, "C:", "/tmp", "out", "bmp");
    EXPECT_STREQ(path, "/tmp/out.bmp");
    _makepath(path, nullptr, nullptr, "out", nullptr);
    EXPECT_STREQ(path, "out");

    // The 8 spare bytes act as a guard: the cut text and its terminator fill exactly _MAX_PATH
    // bytes, and a write beyond them would change a G.
    std::memset(path, 'G', sizeof path);
    std::string long_dir(400, 'd');
    _makepath(path, "", long_dir.c_str(), "n", "e");
    EXPECT_EQ(std::strlen(path), size_t(_MAX_PATH - 1));
    for (size_t i = _MAX_PATH; i < sizeof path; ++i) EXPECT_EQ(path[i], 'G');

    char dir[_MAX_DIR + 8];
    std::memset(dir, 'G', sizeof dir);
    _splitpath((long_dir + "/x").c_str(), nullptr, dir, nullptr, nullptr);
    EXPECT_EQ(std::strlen(dir), size_t(_MAX_DIR - 1));
    for (size_t i = _MAX_DIR; i < sizeof dir; ++i) EXPECT_EQ(dir[i], 'G');
}

TEST(Paths, WorkingDirectoryAndDrives) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("Sub Dir"));
    std::string old = std::filesystem::current_path();
    ASSERT_EQ(_chdir(dir.file("Sub Dir").c_str()), 0);
    char buffer[_MAX_PATH];
    EXPECT_STREQ(_getcwd(buffer, sizeof buffer), dir.file("Sub Dir").c_str());
    EXPECT_EQ(_getcwd(buffer, 3), nullptr);  // does not fit
    // With a null buffer the result is allocated, and the caller releases it with free.
    char* allocated = _getcwd(nullptr, 0);
    ASSERT_NE(allocated, nullptr);
    EXPECT_STREQ(allocated, dir.file("Sub Dir").c_str());
    std::free(allocated);
    EXPECT_EQ(_chdir(dir.file("missing").c_str()), -1);
    EXPECT_EQ(_chdir(nullptr), -1);
    EXPECT_EQ(_getdrive(), 0);
    // Succeeds without effect: the next check finds the working directory unchanged.
    EXPECT_EQ(_chdrive(3), 0);
    EXPECT_STREQ(_getcwd(buffer, sizeof buffer), dir.file("Sub Dir").c_str());
    ASSERT_EQ(_chdir(old.c_str()), 0);
}

}  // namespace
