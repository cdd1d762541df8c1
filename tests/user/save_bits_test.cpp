// Save-bits: a picture drawn outside WM_PAINT survives a popup menu and a message box closing
// over it, without WM_PAINT; whatever changed what lay under them meanwhile is painted again.
#include <functional>

#include "user_internal.h"
#include "user_test_support.h"

namespace {

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kWhite = RGB(255, 255, 255);  // the Recorder class erases with white

// Runs `inside` once from within the next modal loop (a timer comes when the loop is idle, so
// whatever the loop shows has been painted).
std::function<void()> g_inside;
void inside_timer(HWND, UINT, UINT id, DWORD) {
    KillTimer(0, id);
    if (g_inside) g_inside();
}
void run_inside_next_loop(std::function<void()> action) {
    g_inside = std::move(action);
    SetTimer(0, 0, 1, inside_timer);
}

void press_key(unsigned vk) {
    push(zivo::input_kind::key_down, 0, 0, vk);
    push(zivo::input_kind::key_up, 0, 0, vk);
}

void fill(HWND w, const RECT& r, COLORREF colour) {
    HDC dc = GetDC(w);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
    ReleaseDC(w, dc);
}

class SaveBitsTest : public UserTest {
  protected:
    // A window with a menu bar whose client area is painted red outside WM_PAINT, on a screen
    // of `bits`; nothing is waiting to be painted afterwards.
    HWND picture(int bits = 24) {
        if (bits != 24) {
            zivo::screen_config c;
            c.width = 640;
            c.height = 480;
            c.bits = bits;
            zivo::screen_reset(c);
        }
        HMENU bar = LoadMenu(zivo_program_instance(), "GOODMENU");
        HWND w = CreateWindow("Recorder", "picture", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                              300, 0, bar, 0, nullptr);
        drain();
        RECT client;
        GetClientRect(w, &client);
        fill(w, client, kRed);
        seen().clear();
        return w;
    }
    static COLORREF at(POINT p) { return zivo::screen_pixel(p.x, p.y); }
    static POINT centre(const RECT& r) {
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // Opens the File popup with a click; `inside` runs while it is shown (its rectangle given),
    // then the menu is left with Escape.
    static RECT with_popup(HWND w, std::function<void(const RECT&)> inside) {
        RECT item, popup{0, 0, 0, 0};
        EXPECT_TRUE(zivo::menu_bar_item_screen_rect(w, 0, &item));
        run_inside_next_loop([&] {
            GetWindowRect(GetTopWindow(0), &popup);
            EXPECT_NE(at(centre(popup)), kRed) << "the popup is shown over the picture";
            inside(popup);
            press_key(VK_ESCAPE);
            press_key(VK_ESCAPE);
        });
        POINT p = centre(item);
        push(zivo::input_kind::mouse_move, p.x, p.y);
        push(zivo::input_kind::button_down, p.x, p.y, 0, zivo::input_left_button);
        push(zivo::input_kind::button_up, p.x, p.y);
        drain();
        EXPECT_FALSE(zivo::menu_track_info().active);
        return popup;
    }
};

}  // namespace

TEST_F(SaveBitsTest, PictureSurvivesAPopupMenuAndAMessageBox) {
    HWND w = picture();
    RECT popup = with_popup(w, [](const RECT&) {});
    ASSERT_FALSE(IsRectEmpty(&popup));
    EXPECT_EQ(at(centre(popup)), kRed);
    EXPECT_EQ(at(POINT{popup.right - 2, popup.bottom - 2}), kRed);
    EXPECT_TRUE(seen_of(WM_PAINT, w).empty());

    RECT box{0, 0, 0, 0};
    run_inside_next_loop([&] {
        GetWindowRect(GetTopWindow(0), &box);
        EXPECT_NE(at(centre(box)), kRed) << "the box is shown over the picture";
        press_key(VK_ESCAPE);  // OK
    });
    EXPECT_EQ(MessageBox(w, "Save file exists.  Overwrite?", "Box", MB_OK), IDOK);
    drain();
    ASSERT_FALSE(IsRectEmpty(&box));
    RECT client;
    GetClientRect(w, &client);
    POINT c = centre(box);
    ScreenToClient(w, &c);
    ASSERT_TRUE(PtInRect(&client, c)) << "the box lay over the picture";
    EXPECT_EQ(at(centre(box)), kRed);
    EXPECT_EQ(at(POINT{box.left + 1, box.top + 1}), kRed);
    EXPECT_TRUE(seen_of(WM_PAINT, w).empty());
}

// What changes the pixels under the popup while it is shown is painted again when it closes;
// the rest is put back.
TEST_F(SaveBitsTest, WhatChangedUnderThePopupIsPaintedAgain) {
    static HWND s_window, s_child;
    struct Case {
        const char* name;
        int bits;
        void (*disturb)(const RECT& popup);
        bool centre_painted;  // the popup's centre (the child's, at_child) is painted again
        bool corner_painted;  // near the popup's bottom-right corner (else put back)
        bool at_child = false;
    } cases[] = {
        {"nothing", 24, [](const RECT&) {}, false, false},
        {"nothing, 8-bit screen", 8, [](const RECT&) {}, false, false},
        {"nothing, 4-bit screen", 4, [](const RECT&) {}, false, false},
        {"invalidated at the centre", 24,
         [](const RECT& r) {
             RECT part{centre(r).x - 5, centre(r).y - 5, centre(r).x + 5, centre(r).y + 5};
             POINT o{0, 0};
             ClientToScreen(s_window, &o);
             OffsetRect(&part, -o.x, -o.y);
             InvalidateRect(s_window, &part, TRUE);
         },
         true, false},
        {"drawn into", 24,
         [](const RECT&) {
             RECT all;
             GetClientRect(s_window, &all);
             fill(s_window, all, RGB(0, 0, 255));
         },
         true, true},
        {"window below hidden", 24, [](const RECT&) { ShowWindow(s_child, SW_HIDE); }, true, false,
         true},
        {"palette changed", 8,
         [](const RECT&) {
             PALETTEENTRY e{1, 2, 3, 0};
             zivo::realize_foreign_palette(1, &e, 1);
         },
         true, true},
    };
    for (const Case& c : cases) {
        s_window = picture(c.bits);
        RECT item;
        ASSERT_TRUE(zivo::menu_bar_item_screen_rect(s_window, 0, &item));
        // A small child at the popup's place: hiding it changes what lies under the popup.
        s_child = CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 20, 20, 12, 12, s_window, 0,
                               0, nullptr);
        drain();
        RECT kid;
        GetWindowRect(s_child, &kid);
        fill(s_child, RECT{0, 0, 12, 12}, kRed);
        seen().clear();
        RECT popup = with_popup(s_window, [&](const RECT& r) {
            if (c.at_child) {
                RECT overlap;
                EXPECT_TRUE(IntersectRect(&overlap, &r, &kid)) << "the child lies under the popup";
            }
            c.disturb(r);
        });
        drain();
        POINT middle = c.at_child ? centre(kid) : centre(popup);
        EXPECT_EQ(at(middle), c.centre_painted ? kWhite : kRed) << c.name;
        EXPECT_EQ(at(POINT{popup.right - 2, popup.bottom - 2}), c.corner_painted ? kWhite : kRed)
            << c.name;
        EXPECT_EQ(seen_of(WM_PAINT, s_window).empty(), !c.centre_painted && !c.corner_painted)
            << c.name;
        DestroyWindow(s_window);
        drain();
    }
}

// A window of a class without CS_SAVEBITS leaves the windows under it to paint themselves.
TEST_F(SaveBitsTest, WindowWithoutSaveBitsUncoversByPainting) {
    HWND w = picture();
    HWND cover =
        CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 50, 80, 100, 60, w, 0, 0, nullptr);
    drain();
    seen().clear();
    DestroyWindow(cover);
    drain();
    EXPECT_EQ(at(POINT{100, 110}), kWhite);
    auto paints = seen_of(WM_PAINT, w);
    EXPECT_EQ(paints.size(), 1u);
}
