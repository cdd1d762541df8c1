// Parsing of automation scripts: arguments, texts to the end of the line, quotes and errors.
#include <gtest/gtest.h>

#include "automation_script.h"

using zivo::parse_script;

TEST(ScriptParse, CommandsAndTheirArguments) {
    // The script holds a backslash and an n where the C++ text has two backslashes; the parser
    // turns that pair into a real line break. The type line ends in two spaces and the key line in
    // a carriage return, and neither may show up in the arguments.
    auto p = parse_script(
        "# comment\n"
        "\n"
        "wait\n"
        "Menu File \"Expand and &Show...\"\n"
        "expect-title Zivo JPEG - \"PHOTO.JPG\"\n"
        "expect-message \"two\\nlines\"\n"
        "type 12 some text  \n"
        "key Alt+F Down Enter\r\n"
        "screenshot out.png window\n"
        "wait 250\n");
    // These two checks stop the test on failure, because the lines below index into the commands.
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 8u);
    EXPECT_EQ(p.commands[0].name, "wait");
    EXPECT_EQ(p.commands[0].line, 3);
    EXPECT_EQ(p.commands[1].name, "menu");
    EXPECT_EQ(p.commands[1].args, (std::vector<std::string>{"File", "Expand and &Show..."}));
    // A text that is not wholly quoted is taken as written, quotes included.
    EXPECT_EQ(p.commands[2].args, (std::vector<std::string>{"Zivo JPEG - \"PHOTO.JPG\""}));
    EXPECT_EQ(p.commands[3].args, (std::vector<std::string>{"two\nlines"}));
    EXPECT_EQ(p.commands[4].args, (std::vector<std::string>{"12", "some text"}));
    EXPECT_EQ(p.commands[5].args, (std::vector<std::string>{"Alt+F", "Down", "Enter"}));
    EXPECT_EQ(p.commands[6].args, (std::vector<std::string>{"out.png", "window"}));
    EXPECT_EQ(p.commands[7].args, (std::vector<std::string>{"250"}));
}

// Each case fails on one line, and the message must match in full, line number included. In the
// first case a valid wait comes before the bad line, so the empty command list shows that an error
// also drops the commands already parsed.
TEST(ScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"wait\nfly away\n", "line 2: unknown command \"fly\""},
        {"click\n", "line 1: click needs 1 argument(s)"},
        {"command 1 2\n", "line 1: too many arguments for command"},
        {"menu \"File\n", "line 1: unbalanced quotes or an unknown \\ escape"},
        {"type 5\n", "line 1: type needs a text"},
        {"expect-message \"a\\qb\"\n", "line 1: unknown \\ escape in the text"},
        {"expect-checked View Grid maybe\n",
         "line 1: expect-checked ends with yes or no, not \"maybe\""},
        {"expect-enabled yes\n", "line 1: expect-enabled needs 2 argument(s)"},
        {"expect-client 640 tall\n", "line 1: expect-client takes a width and a height"},
        {"expect-scroll diagonal 0 1 0\n", "line 1: expect-scroll takes vert or horz first"},
        {"expect-scroll vert 0 x 0\n", "line 1: expect-scroll takes the numbers MIN MAX POS"},
        {"other-program close\n", "line 1: other-program can only activate"},
        {"activate-main now\n", "line 1: too many arguments for activate-main"},
    };
    for (const auto& c : cases) {
        auto p = parse_script(c.text);
        EXPECT_EQ(p.error, c.error) << c.text;
        EXPECT_TRUE(p.commands.empty());
    }
}

// Keywords are folded to lower case but menu labels are not: No becomes no while Vertical Mirror
// keeps its capitals. The scroll position -5 shows that a number may be negative and that the
// parser does not hold it to the range 0 to 100.
TEST(ScriptParse, StateExpectationsAndActivationWithKeywordsInLowerCase) {
    auto p = parse_script(
        "expect-checked View \"Vertical Mirror\" No\n"
        "expect-enabled 120 YES\n"
        "expect-client 640 480\n"
        "expect-scroll VERT 0 100 -5\n"
        "Other-Program Activate\n"
        "activate-main\n"
        "scroll 222 thumb 137\n");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 7u);
    using Args = std::vector<std::string>;
    EXPECT_EQ(p.commands[0].args, (Args{"View", "Vertical Mirror", "no"}));
    EXPECT_EQ(p.commands[1].args, (Args{"120", "yes"}));
    EXPECT_EQ(p.commands[2].args, (Args{"640", "480"}));
    EXPECT_EQ(p.commands[3].args, (Args{"vert", "0", "100", "-5"}));
    EXPECT_EQ(p.commands[4].name, "other-program");
    EXPECT_EQ(p.commands[4].args, (Args{"activate"}));
    // activate-main stands alone, so its list is empty rather than holding an empty string.
    EXPECT_TRUE(p.commands[5].args.empty());
    EXPECT_EQ(p.commands[6].args, (Args{"222", "thumb", "137"}));
}
