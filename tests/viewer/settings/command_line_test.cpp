// The command line: switches in their spellings, the file argument (first valid one, checked
// in the display-source mode), the empty token that ends parsing, absolute POSIX paths, quoted
// names with blanks and long paths.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>

#include "viewer_state.h"

namespace qzk {
namespace {

// One row of the table: the command line to parse and the state expected after it. The rows fill
// it by position, so reordering the fields, above all the three bools, would silently change what
// a row expects.
struct CommandCase {
    // Doubles as the test name suffix, so it must be unique in the table and use only letters,
    // digits or underscores.
    const char* label;
    std::string command_line;
    std::string current_file;
    bool test_mode;
    bool row_callback_mode;
    // Expected true once a file name is refused, even if a later one is accepted: "a.doc b.bmp"
    // gives b.bmp with this flag set. An ignored switch such as "/x" leaves it false.
    bool bad_argument;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseCommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(ParseCommandLine, SetsFileAndSwitches) {
    const CommandCase& c = GetParam();
    // The parser writes to the global viewer, so each case starts from a fresh state; otherwise a
    // switch or file from an earlier case would leak in.
    viewer = viewer_state{};
    parse_command_line(c.command_line.c_str());
    // Wrapping in std::string compares the characters, not pointers.
    EXPECT_EQ(std::string(viewer.current_file), c.current_file);
    EXPECT_EQ(viewer.test_mode, c.test_mode);
    EXPECT_EQ(viewer.row_callback_mode, c.row_callback_mode);
    EXPECT_EQ(viewer.bad_argument, c.bad_argument);
}

// An absolute path of 200 characters.
const std::string kLongPath = "/" + std::string(100, 'p') + "/" + std::string(94, 'q') + ".jpg";
// Built from kPathSize, so it stays too long if that limit changes: 1 + kPathSize + 6 characters.
const std::string kTooLongPath = "/" + std::string(kPathSize, 'p') + "/a.jpg";

// Blanks separate tokens one by one: in "T  a.jpg" the second blank yields an empty token, so T
// counts but a.jpg is never reached. "/tiger" is a switch while "/tmp/x" is a refused path, so a
// leading slash alone does not decide. Inside quotes a doubled quote stands for one.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseCommandLine,
    testing::Values(
        CommandCase{"Empty", "", "", false, false, false},
        CommandCase{"T", "T", "", true, false, false},
        CommandCase{"SlashT", "/T", "", true, false, false},
        CommandCase{"DashLowerT", "-t", "", true, false, false},
        CommandCase{"PrefixesInARow", "--/t", "", true, false, false},
        CommandCase{"WordStartingWithT", "tiger", "", true, false, false},
        CommandCase{"SlashWordStartingWithT", "/tiger", "", true, false, false},
        CommandCase{"OtherSwitchIgnored", "/x", "", false, false, false},
        CommandCase{"FThenJpegFile", "F photo.jpg", "photo.jpg", false, true, false},
        CommandCase{"FileThenT", "Photo.JPG -T", "Photo.JPG", true, false, false},
        CommandCase{"DashBeforeAFile", "-photo.tga", "photo.tga", false, false, false},
        CommandCase{"TwoFilesFirstCounts", "a.jpg b.tif", "a.jpg", false, false, false},
        CommandCase{"DocFile", "letter.doc", "", false, false, true},
        CommandCase{"Wildcard", "*.jpg", "", false, false, true},
        CommandCase{"BadThenGoodFile", "a.doc b.bmp", "b.bmp", false, false, true},
        CommandCase{"TTwoBlanksThenFile", "T  a.jpg", "", true, false, false},
        CommandCase{"LeadingBlank", " a.jpg", "", false, false, false},
        CommandCase{"TrailingBlank", "a.jpg ", "a.jpg", false, false, false},
        CommandCase{"AbsolutePath", "/tmp/x/a.jpg", "/tmp/x/a.jpg", false, false, false},
        CommandCase{"AbsolutePathCaseKept", "/Tmp/X/Photo.JPG", "/Tmp/X/Photo.JPG", false, false,
                    false},
        CommandCase{"FileInTheRoot", "/a.jpg", "/a.jpg", false, false, false},
        CommandCase{"SlashF", "/F", "", false, true, false},
        CommandCase{"PathThenSlashF", "/tmp/t.bmp /f", "/tmp/t.bmp", false, true, false},
        CommandCase{"AbsoluteDirectoryIsNoFile", "/tmp/x", "", false, false, true},
        CommandCase{"QuotedNameWithBlanks", "\"My Photo.jpg\"", "My Photo.jpg", false, false,
                    false},
        CommandCase{"QuotedPathThenT", "\"/tmp/My Dir/a b.jpg\" T", "/tmp/My Dir/a b.jpg", true,
                    false, false},
        CommandCase{"QuoteInsideQuotes", "\"say \"\"hi\"\".jpg\"", "say \"hi\".jpg", false, false,
                    false},
        CommandCase{"QuotedEmptyEndsTheLine", "\"\" a.jpg", "", false, false, false},
        CommandCase{"LongAbsolutePath", kLongPath + " t", kLongPath, true, false, false},
        CommandCase{"TooLongPathRefused", kTooLongPath, "", false, false, true}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace qzk
