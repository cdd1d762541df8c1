// library_names: paths the library can hold pass unchanged; long ones go relative to a working
// directory above them all, which is put back afterwards; what cannot be given is refused.
#include "library_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "fixtures.h"
#include "platform/kernel.h"

namespace {

using qzk::library_names;

// Checks library_names through what a caller can observe: the names it hands out, its refusal
// state and the process working directory. The fixture records the starting directory and makes a
// temporary root; tests build deep paths below it, construct the object in an inner block and
// compare the directory during and after its lifetime. The working directory is shared by the
// whole process, so each step depends on the one before having put it back.
std::string working_directory() {
    // With a null buffer the call allocates the result itself, so it is copied into text and then
    // freed here. A failed call gives an empty string.
    char* cwd = _getcwd(nullptr, 0);
    std::string text = cwd ? cwd : "";
    std::free(cwd);
    return text;
}

// A new directory below `root` whose absolute path has at least `length` characters.
std::string deep_directory(std::string dir, size_t length, char tag) {
    // Each round adds a slash, 30 tag characters and a number, 32 characters while i is below 10.
    // A 20-character root asked for 200 gets six rounds and ends at 212. The length comes from
    // depth, so no single component is too long for the library.
    for (int i = 0; dir.size() < length; ++i) dir += "/" + std::string(30, tag) + std::to_string(i);
    std::filesystem::create_directories(dir);
    return dir;
}

// A failed assertion here ends this helper but not the test that called it.
void touch(const std::string& path) {
    ASSERT_TRUE(fixtures::write_file(path, {1, 2, 3})) << path;
}

class LibraryNames : public testing::Test {
  protected:
    void SetUp() override {
        root = fixtures::make_temp_dir("names");
        ASSERT_FALSE(root.empty());
        start = working_directory();
    }
    void TearDown() override {
        // Leaves the temporary tree before deleting it, since a test may finish with its working
        // directory inside.
        _chdir(start.c_str());
        fixtures::remove_temp_dir(root);
    }
    std::string root, start;
};

TEST_F(LibraryNames, PathsTheLibraryHoldsPassUnchanged) {
    // 1 + 74 + 4 = 79 characters, the longest name these tests expect to pass unchanged.
    const std::string at_limit = "/" + std::string(74, 'n') + ".jpg";  // 79 characters
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {
        {"absolute", "/tmp/photo.jpg", nullptr},
        {"relative", "photo.jpg", nullptr},
        {"both", "/tmp/photo.jpg", "out/photo.bmp"},
        {"79 characters", at_limit.c_str(), nullptr},
    };
    for (const auto& c : cases) {
        library_names names(c.first, c.second);
        ASSERT_TRUE(names.ready()) << c.name;
        EXPECT_STREQ(names.name(0), c.first) << c.name;
        if (c.second) {
            EXPECT_STREQ(names.name(1), c.second) << c.name;
        }
        // Checked while names is still alive: paths that fit must not cause a directory change at
        // all.
        EXPECT_EQ(working_directory(), start) << c.name;
    }
}

TEST_F(LibraryNames, LongPathIsGivenRelativeToItsDirectory) {
    const std::string dir = deep_directory(root, 200, 'a');
    const std::string path = dir + "/photo.jpg";
    touch(path);
    {
        library_names names(path.c_str());
        ASSERT_TRUE(names.ready());
        EXPECT_STREQ(names.name(0), "photo.jpg");
        // This compares text, so root must be spelled the way the system reports the working
        // directory.
        EXPECT_EQ(working_directory(), dir);
        // Opening the short name shows that it reaches the real file from the changed directory,
        // which comparing strings alone would not.
        HFILE file = _lopen(names.name(0), OF_READ);
        EXPECT_NE(file, HFILE_ERROR);
        _lclose(file);
    }
    EXPECT_EQ(working_directory(), start);
}

TEST_F(LibraryNames, TwoPathsGoBelowTheirDeepestSharedDirectory) {
    const std::string shared = deep_directory(root, 200, 's');
    const std::string source = shared + "/in/photo.jpg";
    const std::string destination = shared + "/out/photo.bmp";
    // Creating the directories is enough: neither photo file exists in this test, and the names
    // must still be given.
    std::filesystem::create_directories(shared + "/in");
    std::filesystem::create_directories(shared + "/out");
    {
        library_names names(source.c_str(), destination.c_str());
        ASSERT_TRUE(names.ready());
        EXPECT_STREQ(names.name(0), "in/photo.jpg");
        EXPECT_STREQ(names.name(1), "out/photo.bmp");
        EXPECT_EQ(working_directory(), shared);
    }
    // A short absolute path stays as it is beside a long one; a short relative one, which the
    // new working directory would change, goes relative to the shared directory too.
    const std::string short_absolute = "/tmp/short.bmp";
    {
        library_names names(source.c_str(), short_absolute.c_str());
        ASSERT_TRUE(names.ready());
        // The short absolute path has no say in the choice of directory, so the long path is
        // reduced to its last component as if it were alone.
        EXPECT_STREQ(names.name(0), "photo.jpg");
        EXPECT_STREQ(names.name(1), short_absolute.c_str());
    }
    // Makes the relative name in the next block mean shared/out/photo.bmp.
    ASSERT_EQ(_chdir(shared.c_str()), 0);
    {
        library_names names(source.c_str(), "out/photo.bmp");
        ASSERT_TRUE(names.ready());
        EXPECT_STREQ(names.name(0), "in/photo.jpg");
        EXPECT_STREQ(names.name(1), "out/photo.bmp");
        EXPECT_EQ(working_directory(), shared);
    }
    // A long relative path is taken from the working directory.
    const std::string below_root = source.substr(root.size() + 1);
    // Guards the case itself: at 79 characters or fewer the path would pass unchanged and nothing
    // below would be tested.
    ASSERT_GT(below_root.size(), 79u);
    ASSERT_EQ(_chdir(root.c_str()), 0);
    {
        library_names names(below_root.c_str());
        ASSERT_TRUE(names.ready());
        EXPECT_STREQ(names.name(0), "photo.jpg");
        EXPECT_EQ(working_directory(), shared + "/in");
    }
    // The directory put back is the one current at construction, here root, and not the one the
    // test started in.
    EXPECT_EQ(working_directory(), root);
}

TEST_F(LibraryNames, NamesThatCannotBeGivenAreRefusedNotCut) {
    // The two trees part directly below root, so a name relative to their shared directory still
    // carries all the long components.
    const std::string one = deep_directory(root + "/one", 200, 'o');
    const std::string two = deep_directory(root + "/two", 200, 't');
    // The last component is 80 + 4 = 84 characters, too long even from its own directory.
    const std::string long_leaf = one + "/" + std::string(80, 'l') + ".jpg";
    const std::string apart_source = one + "/photo.jpg";
    const std::string apart_destination = two + "/photo.bmp";
    // The last component would fit, so the missing directory is the sole reason for refusal, and
    // missing_directory() must tell this case from the other two.
    const std::string no_directory = one + "/missing/photo.jpg";
    const struct {
        const char* name;
        const char* first;
        const char* second;
        const char* refused;
        bool missing_directory;
    } cases[] = {
        {"last component too long", long_leaf.c_str(), nullptr, long_leaf.c_str(), false},
        {"no shared directory close enough", apart_source.c_str(), apart_destination.c_str(),
         apart_source.c_str(), false},
        {"directory missing", no_directory.c_str(), nullptr, no_directory.c_str(), true},
    };
    for (const auto& c : cases) {
        library_names names(c.first, c.second);
        EXPECT_FALSE(names.ready()) << c.name;
        EXPECT_STREQ(names.refused(), c.refused) << c.name;
        EXPECT_EQ(names.missing_directory(), c.missing_directory) << c.name;
        // After a refusal both names are empty strings and not null, even where no second path was
        // given.
        EXPECT_STREQ(names.name(0), "") << c.name;
        EXPECT_STREQ(names.name(1), "") << c.name;
        EXPECT_EQ(working_directory(), start) << c.name;
    }
}

TEST_F(LibraryNames, InnerScopePutsTheOuterDirectoryBack) {
    const std::string outer_dir = deep_directory(root + "/outer", 150, 'o');
    const std::string inner_dir = deep_directory(root + "/inner", 150, 'i');
    const std::string outer = outer_dir + "/photo.jpg";
    // The outer file is opened at the end and has to exist; the inner one is never opened, so its
    // directory suffices.
    touch(outer);
    library_names names(outer.c_str());
    ASSERT_TRUE(names.ready());
    {
        const std::string inner = inner_dir + "/other.jpg";
        library_names nested(inner.c_str());
        ASSERT_TRUE(nested.ready());
        EXPECT_EQ(working_directory(), inner_dir);
    }
    // The nested object must return to the directory it found, outer_dir. Going back to start
    // instead would break the outer name, which is relative and is opened next.
    EXPECT_EQ(working_directory(), outer_dir);
    HFILE file = _lopen(names.name(0), OF_READ);
    EXPECT_NE(file, HFILE_ERROR);
    _lclose(file);
}

}  // namespace
