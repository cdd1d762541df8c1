// The settings file: the first start's twelve keys, the repairs of normalisation, the directory
// checks and the working directory they leave alone, a second start that changes nothing,
// reading and writing the records, and a write killed midway.
#include "settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "settings_test_support.h"
#include "viewer_state.h"

namespace qzk {
namespace {

using qzk_test::read_text;
using qzk_test::StartDirectory;
using qzk_test::write_text;

// The file a first start writes from `start`.
std::string canonical_file(const std::string& start) {
    // Compared byte for byte with what a first start writes, so the order of the keys, the lack of
    // spaces around "=" and the final newline are all part of the expectation. A change to the
    // defaults in the settings code has to be repeated here.
    std::string text = "[Zivo JPEG]\n";
    text += "Copyright.=Copyright (c) 2026 the Zivo JPEG developers\n";
    text += "VersionID.=Version 3.1\n";
    text += "FileSrcDir=" + start + "\n";
    text += "FileDstDir=" + start + "\n";
    text += "DispSrcTyp=705\nCompSrcTyp=701\nCompDstTyp=705\nExpnSrcTyp=705\nExpnDstTyp=701\n";
    text += "CompSample=732\nCompYQuant=8\nCompCQuant=8\n";
    return text;
}

std::string value_of(const std::string& file, const char* key) {
    // Larger than the viewer's own path fields on purpose. The longest directory the tests store
    // has at most kPathSize + 50 characters, so a value that should have been replaced would show
    // up whole instead of cut to a plausible length.
    char value[kPathSize + 64];
    // The default text tells a missing key from one that is present with an empty value, which
    // comes back as "".
    GetPrivateProfileString(kSettingsSection, key, "(absent)", value, sizeof value, file.c_str());
    return value;
}

// Compares field by field, so a failure names the setting that differs, and text is compared up to
// its terminator, whatever bytes lie behind it. A new setting has to be added here or its loss
// goes unnoticed.
void expect_same_settings(const settings_record& a, const settings_record& b) {
    EXPECT_STREQ(a.FileSrcDir, b.FileSrcDir);
    EXPECT_STREQ(a.FileDstDir, b.FileDstDir);
    EXPECT_EQ(a.DispSrcTyp, b.DispSrcTyp);
    EXPECT_EQ(a.CompSrcTyp, b.CompSrcTyp);
    EXPECT_EQ(a.CompDstTyp, b.CompDstTyp);
    EXPECT_EQ(a.ExpnSrcTyp, b.ExpnSrcTyp);
    EXPECT_EQ(a.ExpnDstTyp, b.ExpnDstTyp);
    EXPECT_EQ(a.CompSample, b.CompSample);
    EXPECT_EQ(a.CompYQuant, b.CompYQuant);
    EXPECT_EQ(a.CompCQuant, b.CompCQuant);
}

// One start of the viewer as far as the settings go.
void start_viewer(const StartDirectory& start) {
    viewer = viewer_state{};
    const std::string path = start.file(kSettingsFileName);
    // Must run before the read: it writes missing keys and repairs bad ones, and read_settings
    // then loads the result. Read without this step, an absent CompSample would arrive as 8
    // instead of 732.
    init_settings_file(start.path().c_str(), path.c_str());
    read_settings(start.path().c_str(), path.c_str());
}

TEST(SettingsFile, FirstStartWritesTheTwelveKeysInOrder) {
    StartDirectory start;
    const std::string path = start.file(kSettingsFileName);
    EXPECT_EQ(init_settings_file(start.path().c_str(), path.c_str()), 1);
    EXPECT_EQ(read_text(path), canonical_file(start.path()));
    EXPECT_EQ(std::filesystem::current_path(), start.path());

    // Cleared between the two calls, so the values checked below must have come from the file.
    viewer = viewer_state{};
    EXPECT_EQ(read_settings(start.path().c_str(), path.c_str()), 1);
    const settings_record& s = viewer.current_settings;
    EXPECT_EQ(std::string(s.FileSrcDir), start.path());
    EXPECT_EQ(std::string(s.FileDstDir), start.path());
    EXPECT_EQ(s.DispSrcTyp, 705);
    EXPECT_EQ(s.CompSrcTyp, 701);
    EXPECT_EQ(s.CompDstTyp, 705);
    EXPECT_EQ(s.ExpnSrcTyp, 705);
    EXPECT_EQ(s.ExpnDstTyp, 701);
    EXPECT_EQ(s.CompSample, 732);
    EXPECT_EQ(s.CompYQuant, 8);
    EXPECT_EQ(s.CompCQuant, 8);
    // One read fills both records: the current one, which the dialogs change, and the saved one,
    // which write_settings stores.
    expect_same_settings(viewer.saved_settings, s);
}

TEST(SettingsFile, ReadingWithoutAFileGivesTheReadDefaults) {
    StartDirectory start;
    viewer = viewer_state{};
    // No init_settings_file call comes first, so the file does not exist and the values are the
    // fallbacks of read_settings itself. Both directories fall back to the start directory passed
    // in.
    read_settings(start.path().c_str(), start.file(kSettingsFileName).c_str());
    EXPECT_EQ(viewer.current_settings.CompSample, 8);  // 732 only once normalised
    EXPECT_EQ(viewer.saved_settings.DispSrcTyp, 705);
    EXPECT_EQ(std::string(viewer.saved_settings.FileSrcDir), start.path());
}

struct NumberCase {
    const char* label;
    const char* key;
    const char* stored;  // nullptr: the key is absent
    // The text expected in the file after the start, while the next field is the number the viewer
    // then holds. Both are checked, since a value could be repaired in one place and not in the
    // other.
    const char* normalised;
    int16_t read;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << c.label;
}

class NormaliseNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(NormaliseNumber, RepairsBadNumbersExceptQuantisation) {
    const NumberCase& c = GetParam();
    StartDirectory start;
    const std::string path = start.file(kSettingsFileName);
    // Begins with a complete, valid file, so the one key changed next is the only thing to repair.
    write_text(path, canonical_file(start.path()));
    // A null value makes this call delete the key, which is how the "Absent" rows are set up
    // without a special case.
    WritePrivateProfileString(kSettingsSection, c.key, c.stored, path.c_str());
    start_viewer(start);
    EXPECT_EQ(value_of(path, c.key), c.normalised);
    int16_t read = 0;
    const settings_record& s = viewer.current_settings;
    // Finds the field that belongs to the key under test. Just the first element spells out its
    // type; the others are converted to it. A key missing from this list would leave read at 0, so
    // a row for another key needs an entry here too.
    for (auto [key, field] : {std::pair{"DispSrcTyp", s.DispSrcTyp},
                              {"CompSample", s.CompSample},
                              {"ExpnDstTyp", s.ExpnDstTyp},
                              {"CompYQuant", s.CompYQuant},
                              {"CompCQuant", s.CompCQuant}}) {
        if (std::strcmp(key, c.key) == 0) read = field;
    }
    EXPECT_EQ(read, c.read);
}

// A type or sample value must be a positive number that fits sixteen bits. "702abc" counts as 702
// and is rewritten without its tail. 70000 has to be caught before it is narrowed, because its low
// sixteen bits give 4464, which looks like a good positive value. For the quantisation keys 0 is
// legal, so "x", which reads as 0, is stored as 0 and not as the default 8; that default is used
// when the key is absent.
INSTANTIATE_TEST_SUITE_P(
    Keys, NormaliseNumber,
    testing::Values(NumberCase{"NotANumber", "DispSrcTyp", "abc", "705", 705},
                    NumberCase{"Zero", "DispSrcTyp", "0", "705", 705},
                    NumberCase{"Negative", "DispSrcTyp", "-3", "705", 705},
                    NumberCase{"Empty", "DispSrcTyp", "", "705", 705},
                    NumberCase{"Absent", "DispSrcTyp", nullptr, "705", 705},
                    NumberCase{"ValueKept", "DispSrcTyp", "703", "703", 703},
                    NumberCase{"LeadingDigitsKept", "DispSrcTyp", "702abc", "702", 702},
                    NumberCase{"BeyondSixteenBits", "ExpnDstTyp", "70000", "701", 701},
                    NumberCase{"SampleZero", "CompSample", "0", "732", 732},
                    NumberCase{"QuantZeroStays", "CompYQuant", "0", "0", 0},
                    NumberCase{"QuantNotANumberIsZero", "CompCQuant", "x", "0", 0},
                    NumberCase{"QuantAbsent", "CompYQuant", nullptr, "8", 8},
                    NumberCase{"QuantKept", "CompCQuant", "20", "20", 20}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.label); });

// Directory values: $ is the start directory, other names are below it ("gone" does not exist,
// "a-file" is a file, "PICS/Holiday" and "sub" exist).
struct DirectoryCase {
    const char* label;
    const char* source;       // stored FileSrcDir
    const char* destination;  // stored FileDstDir
    const char* source_after;
    const char* destination_after;
};

// Replaces a leading "$" by the start directory: "$/sub" becomes its path followed by "/sub", and
// "$" alone the path itself. Other text, such as the relative "sub" or an empty value, passes
// through unchanged. It is needed because the temporary directory's name is not known when the
// table is built.
std::string expand(const StartDirectory& start, const std::string& text) {
    if (text.empty() || text[0] != '$') return text;
    return start.path() + text.substr(1);
}

void PrintTo(const DirectoryCase& c, std::ostream* os) {
    *os << c.label;
}

class DirectoryChecks : public testing::TestWithParam<DirectoryCase> {};

TEST_P(DirectoryChecks, RepairEachDirectoryAndKeepTheWorkingDirectory) {
    const DirectoryCase& c = GetParam();
    StartDirectory start;
    start.make_dir("PICS/Holiday");
    start.make_dir("sub");
    write_text(start.file("a-file"), "x");
    const std::string path = start.file(kSettingsFileName);
    // Holds nothing but the two directories. The other keys are missing and are filled in by the
    // call below, which this test does not look at.
    write_text(path, "[Zivo JPEG]\nFileSrcDir=" + expand(start, c.source) +
                         "\nFileDstDir=" + expand(start, c.destination) + "\n");

    init_settings_file(start.path().c_str(), path.c_str());
    EXPECT_EQ(std::filesystem::current_path(), start.path());

    EXPECT_EQ(value_of(path, "FileSrcDir"), expand(start, c.source_after));
    EXPECT_EQ(value_of(path, "FileDstDir"), expand(start, c.destination_after));
}

// The two values are not treated alike. An empty destination switches off both checks, so even the
// deleted source "$/gone" stays, whereas an empty source is simply replaced by the start
// directory. The letter-case rows rely on a file system that tells "Sub" from "sub"; a directory
// that exists keeps its spelling in the file.
INSTANTIATE_TEST_SUITE_P(
    Values, DirectoryChecks,
    testing::Values(DirectoryCase{"BothValid", "$/sub", "$/PICS/Holiday", "$/sub",
                                  "$/PICS/Holiday"},
                    DirectoryCase{"DeletedDestinationRepaired", "$/sub", "$/gone", "$/sub", "$"},
                    DirectoryCase{"DeletedSourceRepaired", "$/gone", "$/sub", "$", "$/sub"},
                    DirectoryCase{"BothDeleted", "$/gone", "/no/such/dir", "$", "$"},
                    DirectoryCase{"AFileIsNoDirectory", "$/a-file", "$/sub", "$", "$/sub"},
                    DirectoryCase{"EmptyDestinationSkipsTheChecks", "$/gone", "", "$/gone", ""},
                    DirectoryCase{"EmptySourceRepaired", "", "$/sub", "$", "$/sub"},
                    DirectoryCase{"UpperCaseKeptAsWritten", "$/PICS", "$/PICS/Holiday", "$/PICS",
                                  "$/PICS/Holiday"},
                    DirectoryCase{"UpperCaseOfAnotherNameRepaired", "$/Sub", "$/pics", "$", "$"},
                    // Each relative directory is checked from the working directory, not from the
                    // directory checked before it.
                    DirectoryCase{"RelativeDirectoriesFromTheStart", "sub", "PICS", "sub", "PICS"}),
    [](const testing::TestParamInfo<DirectoryCase>& info) {
        return std::string(info.param.label);
    });

// The working directory at the call need not be the start directory; it is the one left.
TEST(SettingsFile, WorkingDirectoryKeptWhenItIsNotTheStart) {
    StartDirectory start;
    const std::string elsewhere = start.make_dir("elsewhere");
    const std::string path = start.file(kSettingsFileName);
    write_text(path, "[Zivo JPEG]\nFileSrcDir=" + start.make_dir("src") + "\nFileDstDir=/gone\n");
    // Moves away from where StartDirectory put the process. Its destructor still restores the
    // directory that was current before the test.
    std::filesystem::current_path(elsewhere);
    EXPECT_EQ(init_settings_file(start.path().c_str(), path.c_str()), 1);
    EXPECT_EQ(std::filesystem::current_path(), elsewhere);
    EXPECT_EQ(value_of(path, "FileSrcDir"), start.file("src"));
    // The replacement is the start directory passed as an argument, not the directory the process
    // happens to be in.
    EXPECT_EQ(value_of(path, "FileDstDir"), start.path());
}

// Directories longer than the library's 79 characters are read back whole; one too long for the
// viewer's fields is replaced by the start directory, not cut into its parent.
TEST(SettingsFile, LongDirectoriesWholeOrReplaced) {
    StartDirectory start;
    // Grows by 31 characters a step, so it ends between 200 and 230 characters if the start path
    // is shorter than 200. Many short elements are used because a file system limits the length of
    // a single name.
    std::string long_dir = start.path();
    while (long_dir.size() < 200) long_dir += "/" + std::string(30, 'd');
    std::filesystem::create_directories(long_dir);
    std::string too_long = long_dir;
    while (too_long.size() < size_t(kPathSize) + 20) too_long += "/" + std::string(30, 'e');
    // The directory really exists, so its length is the only reason left for replacing it.
    std::filesystem::create_directories(too_long);
    const std::string path = start.file(kSettingsFileName);
    write_text(path, "[Zivo JPEG]\nFileSrcDir=" + long_dir + "\nFileDstDir=" + too_long + "\n");

    start_viewer(start);
    EXPECT_EQ(value_of(path, "FileSrcDir"), long_dir);
    EXPECT_EQ(value_of(path, "FileDstDir"), start.path());
    EXPECT_EQ(std::string(viewer.current_settings.FileSrcDir), long_dir);
    EXPECT_EQ(std::string(viewer.current_settings.FileDstDir), start.path());

    // Reading alone (a file changed while the viewer runs) also refuses to cut it.
    WritePrivateProfileString(kSettingsSection, "FileDstDir", too_long.c_str(), path.c_str());
    // Without init_settings_file the over-long value is still in the file here, so read_settings
    // has to notice the length by itself and fall back to the start directory.
    read_settings(start.path().c_str(), path.c_str());
    EXPECT_EQ(std::string(viewer.saved_settings.FileDstDir), start.path());
}

// What a run that used only the ordinary dialogs leaves: the second start finds nothing to
// change, so the file is not even rewritten.
TEST(SettingsFile, StartAfterAStartLeavesTheFileAsItWas) {
    StartDirectory start;
    const std::string path = start.file(kSettingsFileName);
    start.make_dir("Pics");
    // Gives the first start plenty to repair: a zero type, a quantiser that is not a number,
    // spaces around a key and several missing keys. A comment line and a foreign section stand
    // around it and must survive.
    write_text(path, "; my settings\n[Other]\nx=1\n\n[Zivo JPEG]\n  FileSrcDir = " +
                         start.file("Pics") + "\nDispSrcTyp=0\nCompYQuant=abc\n");
    start_viewer(start);
    // The reference is the text after the first start, not the text written above, because that
    // start is expected to change the file.
    const std::string first = read_text(path);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    // The dialogs change current_settings only.
    lstrcpy(viewer.current_settings.FileSrcDir, "/tmp");
    viewer.current_settings.DispSrcTyp = 702;
    start_viewer(start);

    EXPECT_EQ(read_text(path), first);
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    // Equal text alone would not show a rewrite with the same content. Replacing a file by way of
    // a temporary one gives it a new inode number, so an unchanged number shows that it was left
    // in place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(value_of(path, "FileSrcDir"), start.file("Pics"));
    EXPECT_EQ(value_of(path, "x"), "(absent)");  // another section's key stays there
    EXPECT_NE(first.find("[Other]\nx=1\n"), std::string::npos);
}

TEST(SettingsFile, WriteSettingsStoresTheSavedRecord) {
    StartDirectory start;
    const std::string path = start.file(kSettingsFileName);
    start_viewer(start);
    // 158 characters, well past the 79 the library returns, so both the write and the read back
    // are tried with a long value.
    const std::string long_dir = "/Photos/" + std::string(150, 'L');
    settings_record& saved = viewer.saved_settings;
    lstrcpy(saved.FileSrcDir, long_dir.c_str());
    lstrcpy(saved.FileDstDir, "/Out/DIR");
    saved.DispSrcTyp = 703;
    saved.ExpnDstTyp = 702;
    saved.CompYQuant = 0;
    // Makes the two records differ, so a write taken from the wrong one shows up in the file.
    lstrcpy(viewer.current_settings.FileSrcDir, "/not/saved");
    EXPECT_EQ(write_settings(path.c_str()), 1);

    std::string expected = canonical_file(start.path());
    // Edits the first match in the expected text. The text sought must be present, since
    // std::string::replace throws when given the npos of a failed search. Both directories hold
    // the same path at this point, which is why the calls below include the key.
    auto replace = [&expected](const std::string& from, const std::string& to) {
        expected.replace(expected.find(from), from.size(), to);
    };
    replace("FileSrcDir=" + start.path() + "\n", "FileSrcDir=" + long_dir + "\n");
    replace("FileDstDir=" + start.path() + "\n", "FileDstDir=/Out/DIR\n");
    replace("DispSrcTyp=705", "DispSrcTyp=703");
    replace("ExpnDstTyp=701", "ExpnDstTyp=702");
    replace("CompYQuant=8", "CompYQuant=0");
    EXPECT_EQ(read_text(path), expected);

    // A copy is needed because saved refers into viewer, which the next line resets.
    const settings_record written = saved;
    viewer = viewer_state{};
    // Read without init_settings_file, which would check the made-up directories and replace them
    // by the start directory.
    read_settings(start.path().c_str(), path.c_str());
    expect_same_settings(viewer.current_settings, written);
    expect_same_settings(viewer.saved_settings, written);
}

TEST(SettingsFile, WriteThatCannotBeDoneIsReported) {
    StartDirectory start;
    viewer = viewer_state{};
    // The parent directory "gone" does not exist. The write must report 0 and must not create the
    // directory to make itself succeed.
    EXPECT_EQ(write_settings(start.file("gone/qzk.ini").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(start.file("gone")));
    EXPECT_EQ(init_settings_file(start.path().c_str(), start.file("gone/qzk.ini").c_str()), 0);
}

// The process dies while write_settings writes: whatever the point, the file is the old one
// whole (at most a temporary file is left beside it).
TEST(SettingsFileDeathTest, WriteKilledMidwayLeavesTheOldFile) {
    StartDirectory start;
    const std::string path = start.file(kSettingsFileName);
    start_viewer(start);
    // Taken in the parent process after a complete start, so it is the whole file that each killed
    // write must leave behind.
    const std::string old_text = read_text(path);
    for (long crash_at : {0L, 1L, 30L, 120L, long(old_text.size())}) {
        SCOPED_TRACE(crash_at);
        // The statement runs in a child process, so the altered records and the crash point do not
        // reach the parent or the next round. The exit at its end is a safeguard for the test: if
        // the crash point is never hit, the child ends normally and the expected SIGKILL is
        // missing.
        EXPECT_EXIT(
            {
                lstrcpy(viewer.saved_settings.FileSrcDir, "/changed/source");
                viewer.saved_settings.ExpnSrcTyp = 706;
                zivo_set_profile_crash_point(crash_at);
                write_settings(path.c_str());
                std::exit(0);
            },
            testing::KilledBySignal(SIGKILL), "");
        EXPECT_EQ(read_text(path), old_text);
        // Clears away what a killed write left, so each crash point starts with the settings file
        // alone in the directory.
        for (const auto& entry : std::filesystem::directory_iterator(start.path())) {
            if (entry.path() != path) std::filesystem::remove(entry.path());
        }
    }
}

}  // namespace
}  // namespace qzk
