// The screen's input queue in the headless presenter, the fallback when a window is asked for
// without a display, and what a reset leaves behind.
#include <cstdlib>

#include "gdi_test_util.h"

namespace {

TEST(Screen, HeadlessInputComesOnlyFromTheQueue) {
    gdi_test::use_screen(24);
    zivo::input_event e;
    EXPECT_FALSE(zivo::screen_poll_input(&e));
    // Even a timeout of -1 returns false at once when the queue is empty, so a headless caller
    // can't hang here.
    EXPECT_FALSE(zivo::screen_wait_input(-1)) << "headless never blocks";
    zivo::input_event click;
    click.kind = zivo::input_kind::button_down;
    click.x = 12;
    click.y = 34;
    zivo::input_event key;
    key.kind = zivo::input_kind::key_down;
    key.key = 0x0D;
    zivo::screen_push_input(click);
    zivo::screen_push_input(key);
    // Waiting only reports that something is queued and takes nothing out: both events are still
    // there for the polls below, in the order they were pushed.
    EXPECT_TRUE(zivo::screen_wait_input(0));
    ASSERT_TRUE(zivo::screen_poll_input(&e));
    EXPECT_EQ(e.kind, zivo::input_kind::button_down);
    EXPECT_EQ(e.x, 12);
    EXPECT_EQ(e.y, 34);
    ASSERT_TRUE(zivo::screen_poll_input(&e));
    EXPECT_EQ(e.kind, zivo::input_kind::key_down);
    EXPECT_EQ(e.key, 0x0Du);
    EXPECT_FALSE(zivo::screen_poll_input(&e));
    // Left unread on purpose, so that the next reset has an event to discard.
    zivo::screen_push_input(click);
    gdi_test::use_screen(8);
    EXPECT_FALSE(zivo::screen_poll_input(&e)) << "a new screen starts with an empty queue";
}

TEST(Screen, WindowWithoutDisplayFallsBackToHeadless) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. With a real display the window
    // presenter could succeed, and the fallback would not be tested.
    if ((display && *display) || (wayland && *wayland))
        GTEST_SKIP() << "a display is reachable here";
    zivo::screen_config c;
    c.width = 200;
    c.height = 100;
    c.bits = 8;
    c.presenter = zivo::presenter_kind::window;
    zivo::screen_reset(c);
    // The configuration read back names the presenter in use, not the one asked for, while the
    // requested size is kept.
    EXPECT_EQ(zivo::screen_get_config().presenter, zivo::presenter_kind::headless);
    EXPECT_EQ(zivo::screen_get_config().width, 200);
    zivo::screen_present();  // nothing to show, nothing to fail
}

TEST(Screen, ResetDropsWindowDcsAndRestoresTheSystemPalette) {
    gdi_test::use_screen(8);
    HDC dc = gdi_test::desktop_dc();
    PALETTEENTRY other[1] = {{1, 2, 3, 0}};
    zivo::realize_foreign_palette(5, other, 1);
    PALETTEENTRY e{};
    GetSystemPaletteEntries(dc, 10, 1, &e);
    // The first ten system entries are static colours, so the single foreign colour lands in entry
    // 10.
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(1, 2, 3));
    // The depth stays the same, so the changes checked below come from the reset itself and not
    // from a new mode.
    gdi_test::use_screen(8);
    EXPECT_FALSE(zivo::is_window_dc(dc));
    HDC fresh = gdi_test::desktop_dc();
    GetSystemPaletteEntries(fresh, 10, 1, &e);
    EXPECT_EQ(RGB(e.peRed, e.peGreen, e.peBlue), RGB(0, 0, 0)) << "the colour cube starts at black";
    zivo::release_window_dc(fresh);
}

}  // namespace
