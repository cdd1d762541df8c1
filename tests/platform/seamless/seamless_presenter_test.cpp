// The seamless presenter on SDL's offscreen video driver: each visible top-level window is a
// native window of the same place and size (times the scale) showing the screen's pixels there;
// the native windows follow moves, sizes, hiding and destruction; mouse events in a native
// window are screen positions; and what the desktop does (move, size, close, a switch to a
// window, the focus going elsewhere) is taken back into the program's window state, a modal
// box keeping its owner inactive. Stacking and the real desktop's focus are seen under X
// (tests/viewer/window/seamless_window_test.py).
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/shell.h"
#include "platform/user.h"
#include "test_windows.h"

namespace {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wparam;
};
std::vector<Seen> seen;
std::vector<std::string> dropped;

LRESULT recording_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    seen.push_back(Seen{hwnd, message, wparam});
    if (message == WM_DROPFILES) {
        HDROP drop = static_cast<HDROP>(wparam);
        char name[256];
        for (UINT i = 0; i < DragQueryFile(drop, 0xFFFF, nullptr, 0); ++i)
            if (DragQueryFile(drop, i, name, sizeof name)) dropped.emplace_back(name);
        DragFinish(drop);
        return 0;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

bool saw(HWND hwnd, UINT message, WPARAM wparam) {
    for (const Seen& s : seen)
        if (s.hwnd == hwnd && s.message == message && s.wparam == wparam) return true;
    return false;
}

// Every native window there is now.
std::vector<SDL_Window*> natives() {
    std::vector<SDL_Window*> out;
    for (Uint32 id = 1; id < 4096; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) out.push_back(w);
    return out;
}

class Seamless : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        use(24, 1);
        if (zivo::screen_get_config().presenter != zivo::presenter_kind::seamless)
            GTEST_SKIP() << "SDL's offscreen driver is not available";
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = recording_proc;
            wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
            wc.lpszClassName = "SeamlessRecorder";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        seen.clear();
        dropped.clear();
    }
    void TearDown() override {
        zivo_test::destroy_top_level_windows();
        drain();
        zivo::screen_config c;
        c.presenter = zivo::presenter_kind::headless;
        zivo::screen_reset(c);
        unsetenv("SDL_VIDEODRIVER");
    }
    void use(int bits, int scale) {
        zivo::screen_config c;
        c.width = 400;
        c.height = 300;
        c.bits = bits;
        c.scale = scale;
        c.presenter = zivo::presenter_kind::seamless;
        zivo::screen_reset(c);
        SDL_GetDisplayBounds(0, &display);
        k = scale;
    }
    // Takes and dispatches everything waiting; each empty queue presents.
    static void drain() { zivo_test::drain_messages(); }
    // Drains for a while, so that what the presenter waits for has happened.
    static void drain_for(int ms) {
        for (int t = 0; t < ms; t += 10) {
            drain();
            usleep(10000);
        }
        drain();
    }
    static HWND top(const char* title, DWORD style, RECT r, HWND owner = 0, DWORD ex = 0) {
        return CreateWindowEx(ex, "SeamlessRecorder", title, style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, owner, 0, 0, nullptr);
    }
    // The native window standing where the window `hwnd` stands (times the scale).
    SDL_Window* native_of(HWND hwnd) {
        RECT r;
        GetWindowRect(hwnd, &r);
        for (SDL_Window* n : natives()) {
            int x, y, w, h;
            SDL_GetWindowPosition(n, &x, &y);
            SDL_GetWindowSize(n, &w, &h);
            if (x == display.x + r.left * k && y == display.y + r.top * k &&
                w == (r.right - r.left) * k && h == (r.bottom - r.top) * k)
                return n;
        }
        return nullptr;
    }
    // The first native pixel (x, y) whose colour is not the screen's pixel under it, or "".
    std::string pixels_differ(SDL_Window* n, const RECT& r) {
        SDL_Surface* s = SDL_GetWindowSurface(n);
        if (!s) return "no surface";
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 v = 0;
                std::memcpy(
                    &v,
                    static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel,
                    s->format->BytesPerPixel);
                Uint8 red, green, blue;
                SDL_GetRGB(v, s->format, &red, &green, &blue);
                COLORREF want = zivo::screen_pixel(r.left + x / k, r.top + y / k);
                if (want == CLR_INVALID) want = RGB(0, 0, 0);
                if (RGB(red, green, blue) != want)
                    return "native pixel " + std::to_string(x) + "," + std::to_string(y);
            }
        return "";
    }
    void push_window_event(SDL_Window* n, Uint8 event, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = SDL_GetWindowID(n);
        e.window.event = event;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }
    SDL_Rect display{0, 0, 0, 0};
    int k = 1;
};

constexpr DWORD kMain = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;

TEST_F(Seamless, EachVisibleTopLevelWindowIsANativeWindowShowingItsPixels) {
    HWND main = top("Caf\xe9", kMain, RECT{20, 30, 220, 180});
    HWND dialog = top("Dialog", kDialog, RECT{60, 70, 160, 150}, main);
    HWND menu = top("", WS_POPUP | WS_BORDER | WS_VISIBLE, RECT{30, 50, 90, 120}, 0, WS_EX_TOPMOST);
    HWND hidden = top("Hidden", WS_OVERLAPPEDWINDOW, RECT{0, 0, 50, 50});
    CreateWindow("SeamlessRecorder", "", WS_CHILD | WS_VISIBLE, 5, 5, 40, 30, main, 0, 0, nullptr);
    drain();
    ASSERT_EQ(natives().size(), 3u) << "the main window, the dialog and the menu; not the "
                                       "hidden window nor the child";
    SDL_Window* n_main = native_of(main);
    SDL_Window* n_dialog = native_of(dialog);
    SDL_Window* n_menu = native_of(menu);
    ASSERT_TRUE(n_main && n_dialog && n_menu);
    EXPECT_STREQ(SDL_GetWindowTitle(n_main), "Caf\xc3\xa9") << "the title in UTF-8";
    Uint32 f_main = SDL_GetWindowFlags(n_main), f_dialog = SDL_GetWindowFlags(n_dialog),
           f_menu = SDL_GetWindowFlags(n_menu);
    EXPECT_TRUE(f_main & SDL_WINDOW_BORDERLESS) << "the frame and caption are the program's";
    EXPECT_TRUE(f_main & SDL_WINDOW_RESIZABLE) << "a thick frame: the desktop may size it";
    EXPECT_FALSE(f_main & SDL_WINDOW_SKIP_TASKBAR);
    EXPECT_FALSE(f_dialog & SDL_WINDOW_RESIZABLE);
    EXPECT_TRUE(f_dialog & SDL_WINDOW_SKIP_TASKBAR) << "an owned window";
    EXPECT_TRUE(f_menu & SDL_WINDOW_POPUP_MENU) << "a menu popup is not the desktop's business";
    RECT r;
    for (HWND h : {main, dialog, menu}) {
        GetWindowRect(h, &r);
        EXPECT_EQ(pixels_differ(native_of(h), r), "") << "window " << h;
    }

    // Moves, sizes, hiding and destruction follow.
    MoveWindow(main, 40, 50, 240, 170, TRUE);
    SetWindowText(main, "Renamed");
    drain();
    n_main = native_of(main);
    ASSERT_NE(n_main, nullptr) << "the native window moved and was sized with the window";
    EXPECT_STREQ(SDL_GetWindowTitle(n_main), "Renamed");
    GetWindowRect(main, &r);
    EXPECT_EQ(pixels_differ(n_main, r), "");
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(menu);
    drain();
    EXPECT_EQ(natives().size(), 1u);
    ShowWindow(hidden, SW_SHOWNORMAL);
    DestroyWindow(main);
    drain();
    ASSERT_EQ(natives().size(), 1u);
    EXPECT_EQ(natives()[0], native_of(hidden));
}

// Scaled, each screen pixel is k x k display pixels and the windows stand at k times their
// place; mouse events in a native window come out as screen positions, and an 8-bit screen's
// palette change alone recolours the native windows.
TEST_F(Seamless, ScaledWindowsMousePositionsAndPaletteChanges) {
    use(8, 2);
    HWND main = top("Main", kMain, RECT{10, 20, 110, 100});
    drain();
    SDL_Window* n = native_of(main);
    ASSERT_NE(n, nullptr);
    int w, h;
    SDL_GetWindowSize(n, &w, &h);
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 160);
    RECT r{10, 20, 110, 100};
    EXPECT_EQ(pixels_differ(n, r), "");

    // A palette colour in system entry 10 in the client area; another program's palette then
    // takes that entry and the native window shows its colour without a repaint.
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE pal = CreatePalette(&lp);
    HDC dc = GetDC(main);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 20, 20, PALETTEINDEX(0));
    POINT p{20, 20};
    ClientToScreen(main, &p);
    ReleaseDC(main, dc);
    ASSERT_EQ(zivo::screen_raw_pixel(p.x, p.y), 10);
    PALETTEENTRY green{0, 250, 7, 0};
    zivo::realize_foreign_palette(0, &green, 1);
    drain();
    EXPECT_EQ(pixels_differ(n, r), "");
    DeleteObject(pal);

    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.windowID = SDL_GetWindowID(n);
    press.button.button = SDL_BUTTON_RIGHT;
    press.button.x = 41;
    press.button.y = 13;
    SDL_PushEvent(&press);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = SDL_GetWindowID(n);
    key.key.keysym.sym = SDLK_F10;
    SDL_PushEvent(&key);
    zivo::input_event e;
    ASSERT_TRUE(zivo::screen_poll_input(&e));
    EXPECT_EQ(e.kind, zivo::input_kind::button_down);
    EXPECT_EQ(e.button, 1);
    EXPECT_EQ(e.x, 10 + 41 / 2);
    EXPECT_EQ(e.y, 20 + 13 / 2);
    ASSERT_TRUE(zivo::screen_poll_input(&e));
    EXPECT_EQ(e.kind, zivo::input_kind::key_down);
    EXPECT_EQ(e.key, 0x79u);
    EXPECT_EQ(e.x, 30) << "keys carry the mouse's screen position";
}

TEST_F(Seamless, MovesSizesAndClosesByTheDesktopAreTakenBack) {
    HWND main = top("Main", kMain, RECT{20, 30, 220, 180});
    HWND other = top("Other", kMain, RECT{250, 30, 350, 130});
    drain();
    SDL_Window* n = native_of(main);
    ASSERT_NE(n, nullptr);
    // The desktop puts the window elsewhere (a keyboard move, a tiling manager's place).
    SDL_SetWindowPosition(n, display.x + 100, display.y + 120);
    push_window_event(n, SDL_WINDOWEVENT_MOVED, display.x + 100, display.y + 120);
    drain();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(native_of(main), n) << "the native window stays where the desktop put it";
    // And sizes it: the program's window takes the size, with WM_SIZE for its new client area.
    SDL_SetWindowSize(n, 260, 170);
    push_window_event(n, SDL_WINDOWEVENT_RESIZED, 260, 170);
    drain();
    GetWindowRect(main, &r);
    EXPECT_EQ(r.right - r.left, 260);
    EXPECT_EQ(r.bottom - r.top, 170);
    EXPECT_TRUE(saw(main, WM_SIZE, SIZE_RESTORED));
    EXPECT_EQ(pixels_differ(native_of(main), r), "") << "the sized window is drawn whole";
    // The desktop's close is the system menu's Close: DefWindowProc destroys the window.
    push_window_event(native_of(other), SDL_WINDOWEVENT_CLOSE);
    drain();
    EXPECT_TRUE(saw(other, WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_FALSE(IsWindow(other));
    EXPECT_EQ(natives().size(), 1u);
}

TEST_F(Seamless, TheDesktopActivatesButAModalBoxKeepsItsOwnerInactive) {
    HWND first = top("First", kMain, RECT{20, 30, 220, 180});
    HWND second = top("Second", kMain, RECT{250, 30, 350, 130});
    drain();
    ASSERT_EQ(GetActiveWindow(), second);
    push_window_event(native_of(first), SDL_WINDOWEVENT_FOCUS_GAINED);
    drain();
    EXPECT_EQ(GetActiveWindow(), first) << "a switch to a window activates it";

    HWND box = top("Box", kDialog, RECT{60, 70, 160, 150}, first);
    EnableWindow(first, FALSE);
    drain();
    ASSERT_EQ(GetActiveWindow(), box);
    push_window_event(native_of(second), SDL_WINDOWEVENT_FOCUS_GAINED);
    drain();
    ASSERT_EQ(GetActiveWindow(), second);
    seen.clear();
    push_window_event(native_of(first), SDL_WINDOWEVENT_FOCUS_GAINED);
    drain();
    EXPECT_EQ(GetActiveWindow(), box) << "a switch to the disabled owner brings its box forward";
    EXPECT_FALSE(saw(first, WM_NCACTIVATE, TRUE));
    push_window_event(native_of(first), SDL_WINDOWEVENT_CLOSE);
    drain();
    EXPECT_TRUE(IsWindow(first)) << "a disabled owner is not closed by the desktop";
    EXPECT_FALSE(saw(first, WM_SYSCOMMAND, SC_CLOSE));
    EXPECT_EQ(GetActiveWindow(), box);

    // The focus goes to another program's window and stays there: the program's active window
    // is deactivated.
    seen.clear();
    push_window_event(native_of(box), SDL_WINDOWEVENT_FOCUS_LOST);
    drain_for(400);
    EXPECT_EQ(GetActiveWindow(), 0u);
    EXPECT_TRUE(saw(box, WM_NCACTIVATE, FALSE));
    EXPECT_TRUE(saw(box, WM_ACTIVATE, WA_INACTIVE));
}

// Files dropped on a native window from a file manager reach the program as one drop.
TEST_F(Seamless, DroppedFilesReachTheWindow) {
    HWND main = top("Main", kMain, RECT{20, 30, 220, 180});
    DragAcceptFiles(main, TRUE);
    drain();
    SDL_Window* n = native_of(main);
    ASSERT_NE(n, nullptr);
    SDL_Event e{};
    e.type = SDL_DROPBEGIN;
    e.drop.windowID = SDL_GetWindowID(n);
    SDL_PushEvent(&e);
    for (const char* file : {"/tmp/one.jpg", "/tmp/two.jpg"}) {
        e.type = SDL_DROPFILE;
        e.drop.file = SDL_strdup(file);
        SDL_PushEvent(&e);
    }
    e.type = SDL_DROPCOMPLETE;
    e.drop.file = nullptr;
    SDL_PushEvent(&e);
    drain();
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/one.jpg", "/tmp/two.jpg"}));
}

}  // namespace
