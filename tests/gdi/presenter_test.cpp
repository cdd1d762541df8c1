// The window presenter, run with SDL's offscreen video driver (no display needed): the screen is
// shown, and SDL's keyboard, text, mouse and drop events become the layer's input, with Windows
// virtual-key codes, Windows-1252 characters and screen coordinates through the scale factor.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "gdi_test_util.h"

namespace {

class Presenter : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        zivo::screen_config c;
        c.width = 160;
        c.height = 120;
        c.bits = 8;
        c.presenter = zivo::presenter_kind::window;
        c.scale = 2;
        zivo::screen_reset(c);
        if (zivo::screen_get_config().presenter != zivo::presenter_kind::window)
            GTEST_SKIP() << "SDL's offscreen driver is not available";
    }
    void TearDown() override {
        gdi_test::use_screen(24);
        unsetenv("SDL_VIDEODRIVER");
    }
};

void push_key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    SDL_PushEvent(&e);
}

// The colour the presenter's window shows at a window pixel.
COLORREF window_pixel(int x, int y) {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* w = SDL_GetWindowFromID(id);
        SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
        if (!s) continue;
        Uint32 v = 0;
        std::memcpy(&v,
                    static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
        Uint8 r, g, b;
        SDL_GetRGB(v, s->format, &r, &g, &b);
        return RGB(r, g, b);
    }
    return CLR_INVALID;
}

TEST_F(Presenter, ShowsTheScreenThroughThePaletteScaled) {
    gdi_test::clear_screen(RGB(255, 0, 0));
    // A pixel of system entry 10, which no palette has claimed yet.
    HDC dc = gdi_test::desktop_dc();
    HBRUSH b = CreateSolidBrush(RGB(255, 255, 255));
    RECT r{10, 10, 11, 11};
    FillRect(dc, &r, b);
    DeleteObject(b);
    zivo::release_window_dc(dc);
    zivo::screen_present();
    EXPECT_EQ(window_pixel(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(window_pixel(319, 239), RGB(255, 0, 0));
    EXPECT_EQ(window_pixel(20, 20), RGB(255, 255, 255));
    EXPECT_EQ(window_pixel(21, 21), RGB(255, 255, 255)) << "each screen pixel is 2 x 2";
    EXPECT_EQ(window_pixel(22, 22), RGB(255, 0, 0));
    // A palette colour in system entry 10; another program's palette then takes that entry,
    // and the next presentation shows its colour without anything being redrawn.
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE pal = CreatePalette(&lp);
    dc = gdi_test::desktop_dc();
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 30, 30, PALETTEINDEX(0));
    zivo::release_window_dc(dc);
    ASSERT_EQ(zivo::screen_raw_pixel(30, 30), 10);
    zivo::screen_present();
    EXPECT_EQ(window_pixel(60, 60), RGB(1, 2, 3));
    PALETTEENTRY green{0, 250, 7, 0};
    zivo::realize_foreign_palette(99, &green, 1);
    zivo::screen_present();
    EXPECT_EQ(window_pixel(60, 60), RGB(0, 250, 7));
    EXPECT_EQ(window_pixel(0, 0), RGB(255, 0, 0));
    DeleteObject(pal);
}

// A window manager may give the window less room than asked for: the presenter writes only into
// the surface the window has, and what fits still shows the screen.
TEST_F(Presenter, ShowsWhatFitsAWindowMadeSmaller) {
    SDL_Window* w = nullptr;
    for (Uint32 id = 1; id < 64 && !w; ++id) w = SDL_GetWindowFromID(id);
    ASSERT_NE(w, nullptr);
    SDL_SetWindowSize(w, 50, 30);
    SDL_Surface* s = SDL_GetWindowSurface(w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 50) << "the surface follows the window's size";
    gdi_test::clear_screen(RGB(0, 0, 255));
    zivo::screen_present();
    EXPECT_EQ(window_pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(window_pixel(49, 29), RGB(0, 0, 255));
}

// A scaled window larger than the display starts at the display's top left, where the screen's
// captions and menu bars can be reached; one that fits is centred.
TEST_F(Presenter, WindowLargerThanTheDisplayStartsAtItsTopLeft) {
    SDL_Rect room;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &room), 0);
    auto window_position = [](int width, int height, int scale) {
        zivo::screen_config c;
        c.width = width;
        c.height = height;
        c.bits = 24;
        c.presenter = zivo::presenter_kind::window;
        c.scale = scale;
        zivo::screen_reset(c);
        SDL_Window* w = nullptr;
        for (Uint32 id = 1; id < 256 && !w; ++id) w = SDL_GetWindowFromID(id);
        SDL_Point p{-1, -1};
        if (w) SDL_GetWindowPosition(w, &p.x, &p.y);
        return p;
    };
    SDL_Point big = window_position(room.w / 2 + 8, room.h / 2 + 8, 2);
    EXPECT_EQ(big.x, room.x);
    EXPECT_EQ(big.y, room.y);
    SDL_Point small = window_position(room.w / 4, room.h / 4, 2);
    EXPECT_EQ(small.x, room.x + room.w / 4);
    EXPECT_EQ(small.y, room.y + room.h / 4);
}

TEST_F(Presenter, TranslatesInput) {
    zivo::screen_set_cursor(zivo::cursor_shape::wait);

    push_key(SDLK_a, true);
    push_key(SDLK_PAGEDOWN, true);
    push_key(SDLK_RETURN, true);
    push_key(SDLK_RETURN, false);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xC3\xA9\xE2\x82\xAC");  // e acute and the euro sign in UTF-8
    SDL_PushEvent(&text);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    click.button.x = 41;
    click.button.y = 20;
    SDL_PushEvent(&click);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.x = 1;  // a sideways tilt: no input
    SDL_PushEvent(&wheel);
    wheel.wheel.x = 0;
    wheel.wheel.y = 1;
    SDL_PushEvent(&wheel);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);

    std::vector<zivo::input_event> got;
    zivo::input_event e;
    while (zivo::screen_poll_input(&e)) got.push_back(e);
    using k = zivo::input_kind;
    std::vector<std::pair<k, unsigned>> want = {
        {k::key_down, 'A'}, {k::key_down, 0x22},  {k::key_down, 0x0D},  {k::character, 0x0D},
        {k::key_up, 0x0D},  {k::character, 0xE9}, {k::character, 0x80}, {k::button_down, 1},
        {k::wheel, 1},      {k::close, 0}};
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].first) << i;
        unsigned value = got[i].kind == k::character     ? got[i].ch
                         : got[i].kind == k::button_down ? static_cast<unsigned>(got[i].button)
                         : got[i].kind == k::wheel       ? static_cast<unsigned>(got[i].delta)
                                                         : got[i].key;
        EXPECT_EQ(value, want[i].second) << i;
    }
    EXPECT_EQ(got[7].x, 20) << "window pixels are divided by the scale";
    EXPECT_EQ(got[7].y, 10);
}

// Files dropped on the window from a file manager: SDL's begin, one event per file and its
// completion make one drop of all the files; a lone file event is a drop of its own. SDL 2 does
// not say where the files came down, so off X11 the drop has no position.
TEST_F(Presenter, TranslatesDroppedFiles) {
    auto push_drop = [](Uint32 type, const char* file) {
        SDL_Event e{};
        e.type = type;
        e.drop.file = file ? SDL_strdup(file) : nullptr;
        SDL_PushEvent(&e);
    };
    push_drop(SDL_DROPBEGIN, nullptr);
    push_drop(SDL_DROPFILE, "/pictures/one.jpg");
    push_drop(SDL_DROPTEXT, "some text");
    push_drop(SDL_DROPFILE, "/pictures/two words.jpg");
    push_drop(SDL_DROPCOMPLETE, nullptr);
    push_drop(SDL_DROPFILE, "/pictures/alone.jpg");
    std::vector<zivo::input_event> got;
    zivo::input_event e;
    while (zivo::screen_poll_input(&e))
        if (e.kind == zivo::input_kind::drop_files) got.push_back(e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].files,
              (std::vector<std::string>{"/pictures/one.jpg", "/pictures/two words.jpg"}));
    EXPECT_EQ(got[1].files, (std::vector<std::string>{"/pictures/alone.jpg"}));
    EXPECT_FALSE(got[0].has_position) << "the offscreen driver gives no pointer position";
}

}  // namespace

namespace {

// A DISPLAY that names no server leaves the program headless: it must not end up in an
// invisible window of SDL's offscreen driver, where it would never end by itself.
TEST(PresenterChoice, UnreachableDisplayFallsBackToHeadless) {
    gdi_test::use_screen(24);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* old_display = std::getenv("DISPLAY");
    std::string saved = old_display ? old_display : "";
    setenv("DISPLAY", ":9873", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    zivo::screen_config c;
    c.width = 64;
    c.height = 48;
    c.presenter = zivo::presenter_kind::window;
    zivo::screen_reset(c);
    EXPECT_EQ(zivo::screen_get_config().presenter, zivo::presenter_kind::headless);
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO));
    if (old_display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    gdi_test::use_screen(24);
}

}  // namespace
