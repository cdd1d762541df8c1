// The dialog functions in one process: dialog units, the GetDlgItem... family, radio buttons,
// EndDialog during WM_INITDIALOG, the list box's scrolling and the edit control's selection.
#include <string>

#include "dialog_test_support.h"

namespace {

TEST_F(DialogTest, DialogUnitsFollowTheTemplateFont) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    int bx = 0, by = 0;
    zivo::dialog_base_units(zivo::font_for_points("Helv", 8, FW_NORMAL), &bx, &by);
    ASSERT_GT(bx, 0);
    RECT r{10, 20, 30, 40};
    MapDialogRect(d, &r);
    EXPECT_EQ(r.left, 10 * bx / 4);
    EXPECT_EQ(r.top, 20 * by / 8);
    EXPECT_EQ(r.right, 30 * bx / 4);
    EXPECT_EQ(r.bottom, 40 * by / 8);
    // The edit control sits at (44, 5) with size 110 x 12 dialog units.
    RECT e{44, 5, 44 + 110, 5 + 12};
    MapDialogRect(d, &e);
    RECT got;
    GetWindowRect(GetDlgItem(d, 102), &got);
    POINT o{0, 0};
    ClientToScreen(d, &o);
    EXPECT_EQ(got.left - o.x, e.left);
    EXPECT_EQ(got.top - o.y, e.top);
    EXPECT_EQ(got.right - got.left, 110 * bx / 4);
    // The client area is the template's size in pixels.
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, 224 * bx / 4);
    EXPECT_EQ(client.bottom, 176 * by / 8);
}

TEST_F(DialogTest, ItemNumbersAndTexts) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    struct Case {
        const char* text;
        BOOL is_signed;
        BOOL translated;
        UINT value;
    };
    const Case cases[] = {
        {"123", FALSE, TRUE, 123},  {"  42 ", FALSE, TRUE, 42}, {"65535", FALSE, TRUE, 65535},
        {"65536", FALSE, FALSE, 0}, {"-5", FALSE, FALSE, 0},    {"-5", TRUE, TRUE, 0xFFFB},
        {"32768", TRUE, FALSE, 0},  {"12a", FALSE, FALSE, 0},   {"", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(d, 102, c.text);
        BOOL ok = 99;
        UINT v = GetDlgItemInt(d, 102, &ok, c.is_signed);
        EXPECT_EQ(ok, c.translated) << "\"" << c.text << "\"";
        EXPECT_EQ(v, c.value) << "\"" << c.text << "\"";
    }
    SetDlgItemInt(d, 141, 300, FALSE);
    char text[100];
    GetDlgItemText(d, 141, text, sizeof text);
    EXPECT_STREQ(text, "300");
    SetDlgItemInt(d, 141, (UINT)-25, TRUE);
    GetDlgItemText(d, 141, text, sizeof text);
    EXPECT_STREQ(text, "-25");
    // GetDlgItemText reads at most size - 1 characters; the limit of typing does not cut
    // WM_SETTEXT (as in Windows).
    SendDlgItemMessage(d, 102, EM_LIMITTEXT, 8, 0);
    std::string long_text(100, 'n');
    SetDlgItemText(d, 102, long_text.c_str());
    EXPECT_EQ(GetDlgItemText(d, 102, text, 80), 79);
    EXPECT_EQ(std::string(text), long_text.substr(0, 79));
    EXPECT_EQ(GetDlgItemText(d, 999, text, 80), 0);  // no such control
    EXPECT_STREQ(text, "");
}

TEST_F(DialogTest, RadioButtonsAndCheckBoxes) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    CheckRadioButton(d, 111, 113, 113);
    EXPECT_EQ(IsDlgButtonChecked(d, 111), 0u);
    EXPECT_EQ(IsDlgButtonChecked(d, 113), 1u);
    CheckRadioButton(d, 111, 113, 111);
    EXPECT_EQ(IsDlgButtonChecked(d, 111), 1u);
    EXPECT_EQ(IsDlgButtonChecked(d, 113), 0u);
    CheckDlgButton(d, 120, 1);
    EXPECT_EQ(IsDlgButtonChecked(d, 120), 1u);
    CheckDlgButton(d, 150, 1);  // a push button has no check
    EXPECT_EQ(IsDlgButtonChecked(d, 150), 0u);
    // The group of 112 is 111..113; tab stops skip the disabled 121 and 151.
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 113), FALSE), GetDlgItem(d, 111));
    EXPECT_EQ(GetNextDlgGroupItem(d, GetDlgItem(d, 111), TRUE), GetDlgItem(d, 113));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 120), FALSE), GetDlgItem(d, 131));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 1), TRUE), GetDlgItem(d, 150));
    // Tabbing into the radio group lands on its checked button; wrapping from Cancel.
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 102), FALSE), GetDlgItem(d, 111));
    EXPECT_EQ(GetNextDlgTabItem(d, GetDlgItem(d, 2), FALSE), GetDlgItem(d, 102));
}

BOOL end_at_once(HWND d, UINT message, WPARAM, LPARAM param) {
    if (message == WM_INITDIALOG) EndDialog(d, (int)param);
    return message == WM_INITDIALOG;
}

TEST_F(DialogTest, EndDialogDuringInitReturnsItsValueAndLeavesTheOwnerEnabled) {
    EXPECT_EQ(DialogBoxParam(0, "TESTDLG", owner, end_at_once, 7), 7);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetTopWindow(0), owner);  // the dialog is gone
    EXPECT_EQ(DialogBox(0, "NOSUCH", owner, end_at_once), -1);
}

TEST_F(DialogTest, ListBoxScrollsOnAPostedThumbPosition) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    HWND list = GetDlgItem(d, 131);
    for (const char* s : {"k", "j", "i", "h", "g", "f", "e", "d", "c", "b", "a"})
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    char first[8];
    SendMessage(list, LB_GETTEXT, 0, (LPARAM)first);
    EXPECT_STREQ(first, "k");  // no LBS_SORT in the template: kept in the order added
    PostMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(4, 0));
    drain();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 4);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 4);
    int lo = 0, hi = 0;
    GetScrollRange(list, SB_VERT, &lo, &hi);
    EXPECT_GT(hi, 4);
    PostMessage(list, WM_VSCROLL, SB_THUMBPOSITION, MAKELPARAM(50, 0));
    drain();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), hi);  // clamped to the last full page
    // Selecting an item makes it visible; clearing the list empties the range.
    SendMessage(list, LB_SETCURSEL, 0, 0);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 11, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_SELECTSTRING, (WPARAM)-1, (LPARAM) "H"), 3);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
    GetScrollRange(list, SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 0);
}

TEST_F(DialogTest, EditSelectionAndReplacement) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    HWND edit = GetDlgItem(d, 102);
    SetWindowText(edit, "hello world");
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(6, -1));
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(6, 11));
    SendMessage(edit, EM_REPLACESEL, 0, (LPARAM) "there");
    char text[40];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "hello there");
    EXPECT_EQ(SendMessage(edit, EM_GETSEL, 0, 0), MAKELONG(11, 11));
    // Typed characters: the limit keeps what fits.
    SendMessage(edit, EM_LIMITTEXT, 12, 0);
    for (char c : std::string("!?#")) SendMessage(edit, WM_CHAR, (WPARAM)c, 0);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "hello there!");
    SendMessage(edit, WM_CHAR, 8, 0);  // Backspace
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "hello there");
}

}  // namespace

namespace {

TEST_F(DialogTest, FocusedPushButtonIsTheDefaultMeanwhile) {
    HWND d = test_dialog();
    ASSERT_NE(d, 0);
    auto is_default = [&](int id) {
        return (SendDlgItemMessage(d, id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
    };
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(1, DC_HASDEFID));
    SetFocus(GetDlgItem(d, 150));
    EXPECT_TRUE(is_default(150));
    EXPECT_FALSE(is_default(1));
    SetFocus(GetDlgItem(d, 2));
    EXPECT_TRUE(is_default(2));
    EXPECT_FALSE(is_default(150));
    // Any other control: the template's default again.
    SetFocus(GetDlgItem(d, 102));
    EXPECT_TRUE(is_default(1));
    EXPECT_FALSE(is_default(2));
}

}  // namespace
