// The dialog template text: what a good template gives, what each kind of mistake is reported
// as, and the templates zivo_add_dialogs embedded in this test program.
#include <gtest/gtest.h>

#include "dialog_internal.h"

namespace {

using zivo::DialogTemplate;

// Runs template texts through parse_dialog_template, which fills a DialogTemplate and returns an
// error string that is empty on success. The first test checks the filled fields, and the second
// checks the returned message for a table of broken texts. The last test goes through
// load_dialog_template instead, which takes a template name, returns a bool and hands the error
// back through a pointer. No test leaves state for another.
TEST(DialogTemplate, GoodTemplateGivesItsFieldsAndEachKindsStyle) {
    DialogTemplate t;
    std::string error = zivo::parse_dialog_template(
        "# comment\n"
        "DIALOG ZOOM 20 41 160 74\r\n"
        "STYLE caption modalframe\n"
        "CAPTION \"Zoom \\\"Display\\\"\"\n"
        "FONT 8 \"Helv\"\n"
        "SCROLLBAR 222 10 30 140 9 tabstop  # the zoom\n"
        "DEFPUSHBUTTON 1 10 50 40 14 \"OK\"\n"
        "LTEXT -1 4 4 60 8 \"Zoom Percent:\" noprefix\n"
        "LISTBOX 531 4 4 60 40 sort novscroll disabled\n"
        "END\n",
        &t);
    ASSERT_EQ(error, "");
    EXPECT_EQ(t.name, "ZOOM");
    // The parser sees a backslash before each inner quote; the caption keeps the quotes and drops
    // the backslashes.
    EXPECT_EQ(t.caption, "Zoom \"Display\"");
    // WS_POPUP is in the result although no word of the STYLE line asks for it.
    EXPECT_EQ(t.style, (DWORD)(WS_POPUP | WS_CAPTION | DS_MODALFRAME));
    EXPECT_EQ(t.x, 20);
    EXPECT_EQ(t.cy, 74);
    EXPECT_EQ(t.font_points, 8);
    EXPECT_EQ(t.font_face, "Helv");
    // Asserted, not expected, because the lines below index controls[0] to controls[3].
    ASSERT_EQ(t.controls.size(), 4u);
    EXPECT_EQ(t.controls[0].class_name, "SCROLLBAR");
    EXPECT_EQ(t.controls[0].style, (DWORD)(SBS_HORZ | WS_TABSTOP | WS_VISIBLE));
    EXPECT_EQ(t.controls[0].cx, 140);
    // The default button is a tab stop without being told, whereas the scroll bar above has
    // WS_TABSTOP from its tabstop word.
    EXPECT_EQ(t.controls[1].style, (DWORD)(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE));
    EXPECT_EQ(t.controls[1].text, "OK");
    EXPECT_EQ(t.controls[2].id, 0xFFFF);  // -1: no id of its own
    EXPECT_EQ(t.controls[2].style, (DWORD)(SS_LEFT | SS_NOPREFIX | WS_GROUP | WS_VISIBLE));
    // The words sort and disabled each add a bit; novscroll shows only in that WS_VSCROLL is
    // absent.
    EXPECT_EQ(t.controls[3].style,
              (DWORD)(LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_DISABLED));
}

TEST(DialogTemplate, MistakesAreReportedByLine) {
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"empty", "# nothing\n", "the template is empty"},
        {"no DIALOG line", "LTEXT 1 0 0 10 10\nEND\n", "line 1: a template starts with DIALOG"},
        {"zero size", "DIALOG X 0 0 0 10\nEND\n", "line 1: position and size"},
        {"no END", "DIALOG X 0 0 10 10\nLTEXT 1 0 0 10 10\n", "the template has no END"},
        {"text after END", "DIALOG X 0 0 10 10\nEND\nLTEXT 1 0 0 1 1\n", "line 3: text after END"},
        {"unknown kind", "DIALOG X 0 0 10 10\nCOMBOBOX 1 0 0 10 10\nEND\n",
         "line 2: unknown line \"COMBOBOX\""},
        {"too few numbers", "DIALOG X 0 0 10 10\nEDITTEXT 5 0 0 10\nEND\n",
         "line 2: EDITTEXT needs ID X Y WIDTH HEIGHT"},
        {"id out of range", "DIALOG X 0 0 10 10\nEDITTEXT 70000 0 0 10 10\nEND\n",
         "line 2: the id is a number"},
        {"negative position", "DIALOG X 0 0 10 10\nEDITTEXT 5 -3 0 10 10\nEND\n",
         "line 2: position and size"},
        {"open quote", "DIALOG X 0 0 10 10\nLTEXT 5 0 0 10 10 \"Name\nEND\n",
         "line 2: a text has no closing quote"},
        {"two texts", "DIALOG X 0 0 10 10\nLTEXT 5 0 0 10 10 \"a\" \"b\"\nEND\n",
         "line 2: only one text per control"},
        {"unknown style", "DIALOG X 0 0 10 10\nSTYLE caption thick\nEND\n",
         "line 2: unknown style word \"thick\""},
        {"bad font", "DIALOG X 0 0 10 10\nFONT 0 \"Helv\"\nEND\n", "line 2: FONT POINTS"},
    };
    for (const Case& c : cases) {
        DialogTemplate t;
        std::string error = zivo::parse_dialog_template(c.text, &t);
        // rfind with position 0 gives 0 only if the message begins with the expected text, so the
        // wording after it is free. An empty message, meaning the text was accepted, gives npos
        // and fails the case.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

TEST(DialogTemplate, EveryTemplateOfTheFileIsAResourceOfItsOwn) {
    DialogTemplate t;
    std::string error;
    ASSERT_TRUE(zivo::load_dialog_template(0, "testdlg", &t, &error)) << error;
    EXPECT_EQ(t.caption, "Test Dialog");
    // Tied to the embedded template: adding or removing a control there means changing this
    // number.
    EXPECT_EQ(t.controls.size(), 18u);
    ASSERT_TRUE(zivo::load_dialog_template(0, "DIRDLG", &t, &error)) << error;
    EXPECT_EQ(t.caption, "Directories");
    EXPECT_FALSE(zivo::load_dialog_template(0, "NOSUCH", &t, &error));
}

}  // namespace
