// Menus from their text form: structure, flags, check marks and refused texts.
#include "user_test_support.h"

// Loads menus from the program's resources by name, reads them back through the menu API and
// checks what becomes of them when they are changed, attached to a window or destroyed. A popup
// belongs to its menu, and a menu attached to a window goes with that window. The window tests
// compare client heights, because the bar takes its room from the client area. The last test feeds
// randomly damaged text straight to the parsers.
TEST_F(UserTest, MenuResourceGivesPopupsItemsAndFlags) {
    HMENU bar = LoadMenu(zivo_program_instance(), "GOODMENU");
    ASSERT_NE(bar, 0);
    ASSERT_EQ(GetMenuItemCount(bar), 3);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_NE(file, 0);
    char text[64];
    GetMenuString(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&File ");
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), 101u);
    GetMenuString(file, 101, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "&Open...\tCtrl+O");
    EXPECT_TRUE(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR);
    // 199 is not on the bar itself: a lookup by command that starts at the bar also searches the
    // popups below it.
    EXPECT_TRUE(GetMenuState(bar, 199, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(GetMenuState(bar, 999, MF_BYCOMMAND) & MF_DISABLED);
    EXPECT_EQ(GetMenuItemID(bar, 2), 999u);  // a command on the bar itself
    HMENU zoom = GetSubMenu(GetSubMenu(bar, 1), 1);
    EXPECT_EQ(GetMenuItemID(zoom, 0), 226u);

    // CheckMenuItem finds items in popups by command and returns the previous state.
    EXPECT_EQ(CheckMenuItem(bar, 202, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // The call above returned the old state and cleared the mark, so the same call now reports
    // unchecked.
    EXPECT_EQ(CheckMenuItem(bar, 202, MF_BYCOMMAND | MF_UNCHECKED), MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 226, MF_CHECKED), MF_UNCHECKED);
    EXPECT_TRUE(GetMenuState(zoom, 226, MF_BYCOMMAND) & MF_CHECKED);
    // An unknown command gives -1, which cannot be mistaken for MF_UNCHECKED because that is 0.
    EXPECT_EQ(CheckMenuItem(bar, 4711, MF_CHECKED), -1);
    EXPECT_EQ(EnableMenuItem(bar, 199, MF_ENABLED), MF_GRAYED);
    EXPECT_FALSE(GetMenuState(bar, 199, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_EQ(GetMenuItemCount(file), -1);  // popups go with their menu
}

TEST_F(UserTest, MalformedMenuTextIsRefused) {
    EXPECT_EQ(LoadMenu(zivo_program_instance(), "BADMENU"), 0);  // an item without its number
    EXPECT_EQ(LoadMenu(zivo_program_instance(), "NOSUCHMENU"), 0);
}

TEST_F(UserTest, WindowWithClassMenuShowsItsBarAndLosesItWhenDestroyed) {
    HMENU bar = LoadMenu(zivo_program_instance(), "GOODMENU");
    HWND w = CreateWindow("Recorder", "m", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, bar, 0, nullptr);
    ASSERT_EQ(GetMenu(w), bar);
    RECT with_menu;
    GetClientRect(w, &with_menu);
    SetMenu(w, 0);
    RECT without;
    GetClientRect(w, &without);
    EXPECT_EQ(without.bottom - with_menu.bottom, GetSystemMetrics(SM_CYMENU) + 1);
    // The bar must be back on the window here, since DestroyWindow takes only an attached menu
    // with it; otherwise the count below would still be 3.
    SetMenu(w, bar);
    DestroyWindow(w);
    EXPECT_EQ(GetMenuItemCount(bar), -1);
}

TEST_F(UserTest, NarrowWindowWrapsItsMenuBarOntoMoreRows) {
    HMENU bar = LoadMenu(zivo_program_instance(), "GOODMENU");
    HWND w = CreateWindow("Recorder", "m", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0, bar, 0, nullptr);
    RECT wide;
    GetClientRect(w, &wide);
    seen().clear();
    // Only the width shrinks; the outer height stays 300, so any loss of client height comes from
    // added menu rows.
    SetWindowPos(w, 0, 0, 0, 90, 300, SWP_NOMOVE | SWP_NOZORDER);
    RECT narrow;
    GetClientRect(w, &narrow);
    int rows_added = (wide.bottom - narrow.bottom) / GetSystemMetrics(SM_CYMENU);
    EXPECT_GE(rows_added, 1);
    // Both heights already allow for the first row and its extra pixel, so the difference is whole
    // rows: two more rows give 2 * SM_CYMENU and a remainder of 0.
    EXPECT_EQ((wide.bottom - narrow.bottom) % GetSystemMetrics(SM_CYMENU), 0);
    auto sizes = seen_of(WM_SIZE, w);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(HIWORD(sizes.back().lparam), narrow.bottom);
}

#include <random>

#include "automation_script.h"
#include "user_internal.h"

// Damaged menu texts and scripts are refused or read, never read past their end: random cuts,
// byte changes and insertions of the good texts (run under the sanitizers too).
TEST_F(UserTest, DamagedMenuTextsAndScriptsAreHandledSafely) {
    const std::string menu =
        "POPUP \"&File \"\n ITEM \"&Open...\\tCtrl+O\", 101, CHECKED\n SEPARATOR\n"
        " POPUP \"&Sub\"\n  ITEM \"x\", 65535 GRAYED\n END\nEND\nITEM \"&Help\", 999\n";
    const std::string script =
        "wait 5\nmenu File \"Open...\"\nexpect-message \"a\\nb\"\nkey Alt+F Down\ntype 3 abc\n";
    std::mt19937 random(12345);
    const char alphabet[] = "\"\\,\n &#;POPUPITEMENDSEPARATOR0123456789";
    for (int round = 0; round < 3000; ++round) {
        for (const std::string* good : {&menu, &script}) {
            std::string t = *good;
            int edits = 1 + (int)(random() % 4);
            // A cut at position 0 empties the text, and random() % 0 would be undefined, so
            // editing stops there.
            for (int e = 0; e < edits && !t.empty(); ++e) {
                size_t at = random() % t.size();
                switch (random() % 3) {
                    case 0:
                        t.resize(at);
                        break;
                    case 1:
                        t[at] = alphabet[random() % (sizeof alphabet - 1)];
                        break;
                    default:
                        t.insert(at, 1, alphabet[random() % (sizeof alphabet - 1)]);
                        break;
                }
            }
            // Copy into a buffer of exactly the text's size, so a read past it is caught.
            std::vector<char> exact(t.begin(), t.end());
            if (good == &menu) {
                std::string error;
                HMENU m = zivo::menu_from_text(exact.data(), exact.size(), &error);
                if (m) {
                    EXPECT_TRUE(DestroyMenu(m));
                } else {
                    // With start position 0, rfind can match only at the beginning, so this tests
                    // for a prefix.
                    EXPECT_EQ(error.rfind("line ", 0), 0u) << t;
                }
            } else {
                auto parsed = zivo::parse_script(t);
                // A script with an error must hand back no commands, not even those read before
                // the error.
                EXPECT_TRUE(parsed.error.empty() || parsed.commands.empty());
            }
        }
    }
}
