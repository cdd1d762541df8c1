// Profile files: reading with defaults and cuts, the integer form, writes that keep every other
// line, a crash in the middle of a write that leaves the old file whole, and settings names
// that lead to no regular, writable file of this user.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "kernel_test_support.h"
#include "platform/kernel.h"
#include "special_files.h"

namespace {

const char* const kSettings =
    "; settings of the viewer\n"
    "[Other]\n"
    "FileSrcDir=/not/this/one\n"
    "\n"
    "[Zivo JPEG]\n"
    "VersionID.=Version 3.1\n"
    "  FileSrcDir =  /home/u/pics  \n"
    "DispSrcTyp=705\n"
    "CompYQuant=0\n"
    "CompSample=abc\n"
    "ExpnSrcTyp=12abc\n"
    "Negative=-5\n"
    "Empty=\n"
    "a line that is no entry\n"
    "; a comment = not a key\n"
    "\n"
    "[Last]\n"
    "x=1\n";

std::string get(const std::string& file, const char* section, const char* key,
                const char* default_value, int size = 80) {
    char buffer[256];
    std::memset(buffer, 'G', sizeof buffer);
    int n = GetPrivateProfileString(section, key, default_value, buffer, size, file.c_str());
    EXPECT_EQ(n, int(std::strlen(buffer)));
    EXPECT_EQ(buffer[size], 'G');  // nothing written past the buffer
    return buffer;
}

TEST(Profile, ReadingStrings) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, kSettings);
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* default_value;
        const char* want;
    } cases[] = {
        {"value, spaces removed", "Zivo JPEG", "FileSrcDir", "d", "/home/u/pics"},
        {"names in any case", "zivo jpeg", "FILESRCDIR", "d", "/home/u/pics"},
        {"first section only", "OTHER", "filesrcdir", "d", "/not/this/one"},
        {"absent key", "Zivo JPEG", "FileDstDir", "/start", "/start"},
        {"absent section", "Nowhere", "FileSrcDir", "/start", "/start"},
        {"null default", "Zivo JPEG", "FileDstDir", nullptr, ""},
        {"empty value is present", "Zivo JPEG", "Empty", "d", ""},
        {"comment is not a key", "Zivo JPEG", "; a comment", "d", "d"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(file, c.section, c.key, c.default_value), c.want) << c.name;
    }
    EXPECT_EQ(get(dir.file("absent.ini"), "Zivo JPEG", "FileSrcDir", "/start"), "/start");
}

TEST(Profile, ValuesAndDefaultsAreCutToTheBuffer) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    std::string long_value(120, 'v');
    ASSERT_TRUE(
        WritePrivateProfileString("Zivo JPEG", "FileSrcDir", long_value.c_str(), file.c_str()));
    EXPECT_EQ(get(file, "Zivo JPEG", "FileSrcDir", ""), std::string(79, 'v'));
    EXPECT_EQ(get(file, "Zivo JPEG", "Absent", long_value.c_str()), std::string(79, 'v'));
    EXPECT_EQ(get(file, "Zivo JPEG", "FileSrcDir", "", 1), "");
}

TEST(Profile, ReadingNumbers) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, kSettings);
    struct Case {
        const char* key;
        UINT want;
    } cases[] = {
        {"DispSrcTyp", 705}, {"CompYQuant", 0}, {"CompSample", 0}, {"ExpnSrcTyp", 12},
        {"Negative", 0},     {"Empty", 0},      {"VersionID.", 0}, {"Absent", 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileInt("ZIVO JPEG", c.key, 8, file.c_str()), c.want) << c.key;
    }
    EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "DispSrcTyp", 9, dir.file("no.ini").c_str()), 9u);
}

TEST(Profile, WritesKeepEveryOtherLine) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, kSettings);
    const char* f = file.c_str();
    EXPECT_TRUE(WritePrivateProfileString("zivo jpeg", "filesrcdir", "/new/dir", f));
    EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", "FileDstDir", "/out", f));
    EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", "CompCQuant", "8", f));
    EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", "DispSrcTyp", "702", f));
    EXPECT_TRUE(WritePrivateProfileString("New Section", "Key", "v", f));
    EXPECT_EQ(read_text(file),
              "; settings of the viewer\n"
              "[Other]\n"
              "FileSrcDir=/not/this/one\n"
              "\n"
              "[Zivo JPEG]\n"
              "VersionID.=Version 3.1\n"
              "FileSrcDir=/new/dir\n"
              "DispSrcTyp=702\n"
              "CompYQuant=0\n"
              "CompSample=abc\n"
              "ExpnSrcTyp=12abc\n"
              "Negative=-5\n"
              "Empty=\n"
              "a line that is no entry\n"
              "; a comment = not a key\n"
              "FileDstDir=/out\n"
              "CompCQuant=8\n"
              "\n"
              "[Last]\n"
              "x=1\n"
              "\n"
              "[New Section]\n"
              "Key=v\n");
}

TEST(Profile, FirstWriteCreatesFileAndSection) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    const char* keys[] = {"Copyright.", "VersionID.", "FileSrcDir", "DispSrcTyp"};
    for (const char* key : keys) {
        EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", key, "1", file.c_str()));
    }
    EXPECT_EQ(read_text(file),
              "[Zivo JPEG]\nCopyright.=1\nVersionID.=1\nFileSrcDir=1\nDispSrcTyp=1\n");
    EXPECT_FALSE(
        WritePrivateProfileString("Zivo JPEG", "k", "v", dir.file("missing/qzk.ini").c_str()));
}

TEST(Profile, RemovingAndRefusing) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, "[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nk=3\r\n");
    const char* f = file.c_str();
    EXPECT_TRUE(WritePrivateProfileString("A", "K1", nullptr, f));     // removes the key
    EXPECT_TRUE(WritePrivateProfileString("b", nullptr, nullptr, f));  // removes the section
    EXPECT_TRUE(WritePrivateProfileString("A", "k3", "x", f));         // keeps the file's line ends
    EXPECT_EQ(read_text(file), "[A]\r\nk2=2\r\nk3=x\r\n");
    // A line break would turn a value into new entries of the file.
    EXPECT_FALSE(WritePrivateProfileString("A", "k2", "1\n[Evil]", f));
    EXPECT_FALSE(WritePrivateProfileString("A", "k=2", "1", f));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k2", "1", f));
    EXPECT_EQ(read_text(file), "[A]\r\nk2=2\r\nk3=x\r\n");
}

TEST(Profile, WriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, "[A]\nk=1\n");
    chmod(file.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    int entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
    EXPECT_EQ(entries, 1);

    // Writing the value a key already has leaves the file alone (same inode, no new file).
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    ino_t inode = st.st_ino;
    ASSERT_TRUE(WritePrivateProfileString("A", "K", "2", file.c_str()));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_ino, inode);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "4", file.c_str()));
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_NE(st.st_ino, inode);  // a changed value comes as a new file renamed into place

    // Through a symbolic link the file it points at changes; the link stays a link.
    std::filesystem::create_symlink(file, dir.file("link.ini"));
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "3", dir.file("link.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.ini")));
    EXPECT_EQ(read_text(file), "[A]\nk=3\n");
}

// The writing process dies at several points of writing the new file; the old file must stay
// whole each time.
TEST(ProfileDeathTest, CrashDuringWriteLeavesOldFile) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, kSettings);
    size_t new_size = std::strlen(kSettings) - std::strlen("  FileSrcDir =  /home/u/pics  ") +
                      std::strlen("FileSrcDir=/changed");
    for (long crash_at : {0L, 1L, 40L, long(std::strlen(kSettings)), 100000L}) {
        SCOPED_TRACE(crash_at);
        EXPECT_EXIT(
            {
                zivo_set_profile_crash_point(crash_at);
                WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/changed", file.c_str());
                std::exit(0);
            },
            testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(read_text(file), kSettings);
        // The crash came while the new text was being written: its part lies in a leftover
        // temporary file beside the settings.
        int leftovers = 0;
        for (auto& e : std::filesystem::directory_iterator(dir.path())) {
            if (e.path() == file) continue;
            ++leftovers;
            EXPECT_EQ(e.file_size(), std::min(size_t(crash_at), new_size));
            std::filesystem::remove(e.path());
        }
        EXPECT_EQ(leftovers, 1);
    }
}

// A settings name that leads to a FIFO, a socket, an endless device or a file far larger than a
// settings file is read as unreadable at once (the defaults) and never written: the object
// stays what it was.
TEST(Profile, NoRegularFileIsReadOrReplaced) {
    TempDir dir;
    ASSERT_TRUE(make_fifo(dir.file("fifo.ini")));
    ASSERT_TRUE(make_socket(dir.file("socket.ini")));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero.ini"));
    std::filesystem::create_symlink("fifo.ini", dir.file("fifo-link.ini"));
    std::filesystem::create_directory(dir.file("directory.ini"));
    const std::string huge = "[Zivo JPEG]\nFileSrcDir=/x\n" + std::string(2 << 20, ';');
    write_text(dir.file("huge.ini"), huge);
    TimeBound bound(30);
    for (const char* name :
         {"fifo.ini", "socket.ini", "zero.ini", "fifo-link.ini", "directory.ini", "huge.ini"}) {
        SCOPED_TRACE(name);
        std::string file = dir.file(name);
        EXPECT_EQ(get(file, "Zivo JPEG", "FileSrcDir", "/default"), "/default");
        EXPECT_EQ(GetPrivateProfileInt("Zivo JPEG", "DispSrcTyp", 7, file.c_str()), 7u);
        EXPECT_FALSE(WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/y", file.c_str()));
    }
    EXPECT_TRUE(is_fifo(dir.file("fifo.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("zero.ini")));
    EXPECT_EQ(read_text(dir.file("huge.ini")), huge);
}

// Writing through a link to a device node never replaces the device.
TEST(Profile, DeviceBehindALinkIsNotReplaced) {
    if (!may_make_devices()) GTEST_SKIP() << "device nodes need root; skipped";
    TempDir dir;
    ASSERT_TRUE(make_character_device(dir.file("null"), 3));
    std::filesystem::create_symlink(dir.file("null"), dir.file("qzk.ini"));
    EXPECT_FALSE(
        WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/y", dir.file("qzk.ini").c_str()));
    EXPECT_TRUE(is_character_device(dir.file("null")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("qzk.ini")));
}

// A read-only settings file is not rewritten, also for root, who could rename over it; a file
// of another owner keeps its owner (root only: others cannot give files away).
TEST(Profile, ReadOnlyFilesStayAndOwnersAreKept) {
    TempDir dir;
    std::string file = dir.file("qzk.ini");
    write_text(file, "[Zivo JPEG]\nFileSrcDir=/old\n");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/new", file.c_str()));
    EXPECT_EQ(read_text(file), "[Zivo JPEG]\nFileSrcDir=/old\n");
    // Writing the value it already holds changes nothing and is no failure.
    EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/old", file.c_str()));

    if (!may_make_devices()) GTEST_SKIP() << "giving a file to another owner needs root; skipped";
    ASSERT_EQ(chmod(file.c_str(), 0604), 0);
    ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
    EXPECT_TRUE(WritePrivateProfileString("Zivo JPEG", "FileSrcDir", "/new", file.c_str()));
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(read_text(file), "[Zivo JPEG]\nFileSrcDir=/new\n");
}

}  // namespace
