// The About dialog: the version put in at start, the maker's name, "More" as often as the user
// likes (each press shows the Photo CD credit and leaves the dialog open), and the ways out.
#include "dialog_harness.h"
#include "other_dialogs.h"
#include "resource_ids.h"

namespace {

using qzk_test::DialogFixture;

const char kCredit[] =
    "\"Photo CD images would be read through the PCDLIB.DLL module,\\nsupplied by the owner of "
    "the Photo CD format and not included with this system.\"";

TEST_F(DialogFixture, AboutShowsTheVersionAndTheCreditEachTimeMoreIsPressed) {
    const std::string credit_once =
        std::string("click 998\nexpect-message ") + kCredit + "\nclick 1\nwait\n";
    qzk_test::dialog_run r =
        run("ABOUTQZK", qzk::ABOUTDLGP, credit_once + credit_once + "click 1\n");
    EXPECT_EQ(r.failures, std::vector<std::string>{});
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.initial()[qzk::kIdAboutVersion].text, "Version 3.1");
    EXPECT_EQ(r.initial()[qzk::kIdAboutMaker].text, "The Zivo JPEG developers");
    int more_presses = 0;
    for (const qzk_test::dialog_snapshot& s : r.snapshots)
        more_presses += s.command == qzk::kIdAboutMore;
    EXPECT_EQ(more_presses, 2);
}

TEST_F(DialogFixture, AboutEndsWithOneOnEscape) {
    qzk_test::dialog_run r = run("ABOUTQZK", qzk::ABOUTDLGP, "key Escape\n");
    EXPECT_EQ(r.failures, std::vector<std::string>{});
    EXPECT_EQ(r.result, 1);
}

}  // namespace
