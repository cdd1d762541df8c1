// GAUGEWIN loaded in-process with LoadLibrary, as a client loads it: its exports, the handshake,
// the copying rules of its texts, the mode, creating and destroying the dialog and the update
// callback. The screen is headless.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "gaugewin.h"
#include "platform/kernel.h"
#include "platform/screen.h"
#include "platform/user.h"

namespace {

// Loads the module afresh for each test, binds its entries by name and starts a test clock at
// 12:00:00, so that a test decides when a meter call is due. A test keeps its dialog in the shared
// handle, which the helpers read and TearDown destroys before the library is freed.
class MeterModule : public testing::Test {
  protected:
    void SetUp() override {
        // Set before the library is loaded and a window is made, so that the screen they use is
        // headless.
        setenv("ZIVO_PRESENTER", "headless", 1);
        library = LoadLibrary(ZIVO_BIN_DIR "/gaugewin.dll");
        // LoadLibrary reports failure as a value of 32 or less, not just as 0.
        ASSERT_GT(library, 32);
        look_up(&is_compatible, "ZMisMeterCompatible");
        look_up(&create, "ZMcreateGaugeWin");
        look_up(&destroy, "ZMdestroyGaugeWin");
        look_up(&set_mode, "ZMsetMeterMode");
        look_up(&show, "ZMshowMeter");
        look_up(&set_title, "ZMsetMeterTitle");
        look_up(&set_strings, "ZMsetMeterStrings");
        look_up(&advisory, "ZMmeterAdvisory");
        look_up(&meter, "ZMmeterProc");
        look_up(&abort_proc, "ZMabortProc");
        look_up(&register_callback, "ZMregisterUpdateCallback");
        clock = {12, 0, 0, 0};
        zivo_set_test_time_of_day(&clock);
    }
    void TearDown() override {
        if (dialog) destroy(dialog);
        zivo_clear_test_clock();
        FreeLibrary(library);
    }
    template <typename T>
    void look_up(T* entry, const char* name) {
        *entry = reinterpret_cast<T>(GetProcAddress(library, name));
        // A failed assertion leaves this helper only, so SetUp goes on to the other names and
        // reports each missing one; the test body is then skipped.
        ASSERT_NE(*entry, nullptr) << name;
    }
    // A meter call one second after the last, so that it is due.
    void due_meter(WORD position, WORD total) {
        // There is no carry into the minutes: starting from second 0, a test has 59 such calls
        // before the second leaves its range.
        clock.second = (BYTE)(clock.second + 1);
        zivo_set_test_time_of_day(&clock);
        meter(position, total, 0);
    }
    // Reads a control of the dialog by its id. The buffer starts empty, so a control without text
    // gives "", and it is larger than the longest text expected here, 119 characters.
    std::string text_of(int id) {
        char buffer[256] = "";
        GetDlgItemText(dialog, id, buffer, sizeof buffer);
        return buffer;
    }
    std::string caption() {
        char buffer[256] = "";
        GetWindowText(dialog, buffer, sizeof buffer);
        return buffer;
    }

    HINSTANCE library = 0;
    // Zero while the test has no dialog. A test that destroys it must set this back to 0, or
    // TearDown would destroy it again.
    HWND dialog = 0;
    ZIVO_TIME_OF_DAY clock{};
    ZMISMETERCOMPATIBLEPROC is_compatible = nullptr;
    ZMCREATEGAUGEWINPROC create = nullptr;
    ZMDESTROYGAUGEWINPROC destroy = nullptr;
    ZMSETMETERMODEPROC set_mode = nullptr;
    ZMSHOWMETERPROC show = nullptr;
    ZMSETMETERTITLEPROC set_title = nullptr;
    ZMSETMETERSTRINGSPROC set_strings = nullptr;
    ZMMETERADVISORYPROC advisory = nullptr;
    ZMMETERPROCPROC meter = nullptr;
    ZMABORTPROCPROC abort_proc = nullptr;
    ZMREGISTERUPDATECALLBACKPROC register_callback = nullptr;
};

// Each tenth character is a letter, so a cut text shows where it ends: 39 characters stop just
// before the D.
const std::string kSixty = "123456789A123456789B123456789C123456789D123456789E123456789F";

TEST_F(MeterModule, ExportsByNameInAnyCaseAndByOrdinal) {
    const struct {
        const char* name;
        WORD ordinal;
    } exports[] = {
        {"WEP", 1},
        {"GAUGEWINPROC", 2},
        {"ZMisMeterCompatible", 3},
        {"ZMregisterUpdateCallback", 4},
        {"ZMsetMeterTitle", 5},
        {"ZMsetMeterStrings", 6},
        {"ZMsetMeterMode", 7},
        {"ZMmeterProc", 8},
        {"ZMmeterAdvisory", 9},
        {"ZMabortProc", 10},
        {"ZMhideMeter", 11},
        {"ZMshowMeter", 12},
        {"ZMdestroyGaugeWin", 13},
        {"ZMcreateGaugeWin", 14},
    };
    for (const auto& e : exports) {
        FARPROC by_name = GetProcAddress(library, e.name);
        ASSERT_NE(by_name, nullptr) << e.name;
        // An ordinal travels in the low word of the name pointer; both ways of asking must give
        // the same address.
        EXPECT_EQ(GetProcAddress(library, MAKEINTRESOURCE(e.ordinal)), by_name) << e.name;
        std::string lower = e.name;
        for (char& c : lower) c = (char)tolower((unsigned char)c);
        EXPECT_EQ(GetProcAddress(library, lower.c_str()), by_name) << e.name;
    }
    auto wep = reinterpret_cast<int (*)(int)>(GetProcAddress(library, "WEP"));
    EXPECT_EQ(wep(0), 1);
}

TEST_F(MeterModule, HandshakeAcceptsTheViewerTextInAnyCaseOnly) {
    std::string text = GAUGEWIN_VIEWER_COMPATIBILITY;
    // Pins the length because the case with 45 characters below is meant to lack exactly the last
    // one.
    ASSERT_EQ(text.size(), 46u);
    std::string lower = text, mixed = text;
    for (char& c : lower) c = (char)tolower((unsigned char)c);
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = (char)tolower((unsigned char)mixed[i]);
    const struct {
        std::string text;
        DWORD result;
    } cases[] = {
        {text, 0x00010000},
        {lower, 0x00010000},
        {mixed, 0x00010000},
        {text.substr(0, 45), 0},
        {text + " ", 0},
        {"", 0},
        {"METERCLIENT=SOMEONE ELSE;PROTOCOL=GAUGE1.0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(is_compatible(c.text.c_str()), c.result) << c.text;
    EXPECT_EQ(is_compatible(nullptr), 0u);
}

TEST_F(MeterModule, TextsAreCutToTheirBuffers) {
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    std::string long_line3(200, 'x');
    set_strings(kSixty.c_str(), kSixty.c_str(), long_line3.c_str());
    // The first two lines keep 39 characters and the third keeps 119, so both inputs, of 60 and
    // 200, are long enough to be cut.
    EXPECT_EQ(text_of(103), kSixty.substr(0, 39));
    EXPECT_EQ(text_of(104), kSixty.substr(0, 39));
    EXPECT_EQ(text_of(105), long_line3.substr(0, 119));
    // A null text leaves its line alone.
    set_strings(nullptr, "second", nullptr);
    EXPECT_EQ(text_of(103), kSixty.substr(0, 39));
    EXPECT_EQ(text_of(104), "second");
    // The advisory line holds 39 characters too.
    advisory(kSixty.c_str());
    EXPECT_EQ(text_of(107), kSixty.substr(0, 39));
    // The title reaches the caption at the next paint.
    set_title(kSixty.c_str());
    due_meter(0, 10);
    EXPECT_EQ(caption(), kSixty.substr(0, 39));
    set_title(nullptr);  // empties the title without asking for a new caption
    // The due call gives the dialog its chance to change the caption, so the old text proves that
    // the null title asked for nothing, not that it is still waiting.
    due_meter(5, 10);
    EXPECT_EQ(caption(), kSixty.substr(0, 39));
}

TEST_F(MeterModule, TextsSetWithoutADialogAppearWithIt) {
    set_title("Expand File");
    set_strings("File:  a.jpg", "Size:  12 bytes", "third");
    advisory("Expanding");
    meter(5, 10, 0);  // without a dialog: nothing happens
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    EXPECT_EQ(caption(), "Expand File");
    EXPECT_EQ(text_of(103), "File:  a.jpg");
    EXPECT_EQ(text_of(104), "Size:  12 bytes");
    EXPECT_EQ(text_of(105), "third");
    EXPECT_EQ(text_of(107), "Expanding");
    // The earlier call with 5 of 10 would have been 50 %, so this shows that it left nothing
    // behind for the new dialog.
    EXPECT_EQ(text_of(106), "0 %");
}

TEST_F(MeterModule, ModeShowsOrHidesCancelAndIntervalIsAtMost200) {
    // The answer is the interval as stored, after the limit: 500 becomes 200, while 200 and 5 pass
    // unchanged.
    EXPECT_EQ(set_mode(1, 500), 200);
    EXPECT_EQ(set_mode(1, 200), 200);
    EXPECT_EQ(set_mode(1, 5), 5);
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    // Control 2 is Cancel. Mode 1 was set before the dialog existed and still governs how it is
    // created.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 2)));
    set_mode(0, 5);
    due_meter(0, 10);  // the change is applied at the dialog's next message
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 2)));
}

TEST_F(MeterModule, CreateHandsBackTheOneDialogAndDestroyChecksTheWindow) {
    EXPECT_EQ(destroy(0), 1);  // no dialog, none asked for
    dialog = create(0, 0, 0);
    ASSERT_NE(dialog, 0);
    EXPECT_FALSE(IsWindowVisible(dialog));  // not shown until asked
    // A second request makes no new window, even with other flags: the same handle comes back.
    EXPECT_EQ(create(0, 0, GAUGEWIN_SHOW), dialog);
    // While a dialog exists, destroy takes its exact handle only. Null and a neighbouring value
    // are refused with 0 and leave the window alive.
    EXPECT_EQ(destroy(0), 0);
    EXPECT_EQ(destroy((HWND)(dialog + 1)), 0);
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(destroy(dialog), 1);
    EXPECT_FALSE(IsWindow(dialog));
    dialog = 0;
    EXPECT_EQ(destroy(0), 1);
}

TEST_F(MeterModule, DialogGoneWithItsOwnerIsMadeAgain) {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MeterOwner";
    RegisterClass(&wc);
    HWND owner =
        CreateWindow("MeterOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0);
    // Kept in a local, not in the fixture's handle, because this window goes with its owner and
    // TearDown must not destroy it.
    HWND first = create(owner, 0, GAUGEWIN_SHOW);
    ASSERT_NE(first, 0);
    DestroyWindow(owner);
    EXPECT_FALSE(IsWindow(first));
    // The module was not told through destroy that its dialog is gone, so create has to notice
    // this instead of handing back the dead handle.
    dialog = create(0, 0, GAUGEWIN_SHOW);
    EXPECT_NE(dialog, 0);
    EXPECT_TRUE(IsWindow(dialog));
}

// Queues a left button event at a screen position. Nothing reaches a window until some message
// loop runs, which in the test is the pump inside the meter call.
void push_button(zivo::input_kind kind, POINT at) {
    zivo::input_event e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.button = 0;
    e.modifiers = kind == zivo::input_kind::button_down ? zivo::input_left_button : 0;
    zivo::screen_push_input(e);
}

// The press alone, before any release (so before the button's own command), asks for the abort:
// the dialog hears of it through WM_PARENTNOTIFY. Other notifications do not.
TEST_F(MeterModule, PressOnAControlAsksForAnAbort) {
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    // A parent notification that is no button press must leave the abort flag alone.
    SendMessage(dialog, WM_PARENTNOTIFY, WM_CREATE, 0);
    EXPECT_EQ(abort_proc(0), 0);
    RECT r;
    GetWindowRect(GetDlgItem(dialog, 2), &r);
    push_button(zivo::input_kind::button_down,
                POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    // The position is not 0, since a call with position 0 would clear the very flag being tested.
    due_meter(10, 100);  // its pump takes the press
    EXPECT_EQ(abort_proc(0), 1);
    push_button(zivo::input_kind::button_up, POINT{1000, 700});  // released away from Cancel
    // Lets the pump take the release too, so the button is not left pressed when the dialog is
    // destroyed.
    due_meter(20, 100);
}

// The pump takes every message, but a request to end the program is left for the client's loop.
TEST_F(MeterModule, PumpLeavesTheQuitMessageForTheClient) {
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    // Posted before the meter call so that the module's pump is the first to meet it; the exit
    // code 3 identifies it afterwards.
    PostQuitMessage(3);
    due_meter(10, 100);
    MSG msg{};
    bool quit = false;
    // PeekMessage returns when the queue is empty, so a swallowed quit message fails the test,
    // where GetMessage would wait forever.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 3u);
            break;
        }
    EXPECT_TRUE(quit);
}

// Globals, because the callback is a plain function and cannot reach the fixture. The test sets
// both before relying on them.
int g_callback_calls = 0;
// What the callback returns to the meter procedure; nonzero asks for an abort.
WORD g_callback_answer = 0;
WORD counting_callback(WORD, WORD, DWORD) {
    ++g_callback_calls;
    return g_callback_answer;
}

TEST_F(MeterModule, UpdateCallbackRunsOnEveryCallAndCanAskForAnAbort) {
    // The answer tells whether a callback is now registered: 0 after null, which also removes an
    // earlier one, and 1 after a function.
    EXPECT_EQ(register_callback(nullptr), 0);
    EXPECT_EQ(register_callback(counting_callback), 1);
    g_callback_calls = 0;
    g_callback_answer = 0;
    meter(1, 10, 0);  // no dialog: not called
    EXPECT_EQ(g_callback_calls, 0);
    dialog = create(0, 0, GAUGEWIN_SHOW);
    ASSERT_NE(dialog, 0);
    set_mode(0, 5);
    due_meter(0, 10);
    meter(1, 10, 0);  // same time of day: not due, called all the same
    EXPECT_EQ(g_callback_calls, 2);
    EXPECT_EQ(abort_proc(0), 0);
    g_callback_answer = 1;
    meter(2, 10, 0);
    EXPECT_EQ(abort_proc(0), 1);
    g_callback_answer = 0;
    due_meter(3, 10);  // only a position-0 call clears the flag
    EXPECT_EQ(abort_proc(0), 1);
    due_meter(0, 10);
    EXPECT_EQ(abort_proc(0), 0);
    EXPECT_EQ(register_callback(nullptr), 0);
    meter(4, 10, 0);
    // Five calls counted: positions 0, 1, 2, 3 and 0 again. The one without a dialog and the one
    // after the callback was removed add nothing.
    EXPECT_EQ(g_callback_calls, 5);
}

}  // namespace
