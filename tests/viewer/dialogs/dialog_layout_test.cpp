// The layout of the viewer's dialog templates: every control inside the dialog, no two controls
// on top of each other (a group box holds its controls wholly), every text (and the longest
// value each field of the panel shows) within its control; and a screenshot of each dialog as a
// user meets it, written to build/screenshots/dialogs.
#include <string>
#include <vector>

#include "dialog_harness.h"
#include "file_dialogs.h"
#include "other_dialogs.h"
#include "platform/gdi.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "viewer_state.h"

namespace {

using qzk::viewer;
using qzk_test::DialogFixture;

constexpr const char* kTemplates[] = {"LOADFILE", "EXPD2IMG", "COMP2JPG", "PATHLOCK", "ABOUTQZK"};
// A check box or radio button draws its text beside a 12-pixel square and a 4-pixel gap.
constexpr int kCheckMarkRoom = 18;

struct placed_control {
    HWND window;
    int id;
    RECT rect;  // in the dialog's client coordinates
    LONG style;
    std::string class_name;
};

bool is_group_box(const placed_control& c) {
    return c.class_name == "BUTTON" && (c.style & 0x0F) == BS_GROUPBOX;
}

std::vector<placed_control> controls_of(HWND dialog) {
    std::vector<placed_control> out;
    for (HWND w = GetWindow(dialog, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        placed_control c{w, GetDlgCtrlID(w), {}, GetWindowLong(w, GWL_STYLE), ""};
        GetWindowRect(w, &c.rect);
        POINT top_left{c.rect.left, c.rect.top}, bottom_right{c.rect.right, c.rect.bottom};
        ScreenToClient(dialog, &top_left);
        ScreenToClient(dialog, &bottom_right);
        c.rect = RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
        char name[32];
        GetClassName(w, name, sizeof name);
        c.class_name = name;
        for (char& ch : c.class_name) ch = static_cast<char>(toupper(ch));
        out.push_back(c);
    }
    return out;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool overlap(const RECT& a, const RECT& b) {
    RECT common;
    return IntersectRect(&common, &a, &b) != 0;
}

std::string describe(const placed_control& c) {
    char text[256];
    GetWindowText(c.window, text, sizeof text);
    return c.class_name + " " + std::to_string(c.id) + " \"" + text + "\"";
}

// The width in pixels `text` takes in the control's font, without the mnemonic '&'.
POINT text_size(HWND control, const std::string& text) {
    std::string shown;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(SendMessage(control, WM_GETFONT, 0, 0)));
    POINT size{0, 0};
    GetTextExtentPoint(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

// The room a control leaves for its text.
int text_room(const placed_control& c) {
    int width = c.rect.right - c.rect.left;
    const LONG kind = c.style & 0x0F;
    if (c.class_name == "BUTTON" && kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON &&
        kind != BS_GROUPBOX) {
        width -= kCheckMarkRoom;
    }
    if (c.class_name == "BUTTON" && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) {
        width -= 4;  // the frame
    }
    if (is_group_box(c)) width -= 16;  // the text sits in the frame's top edge, indented
    return width;
}

void expect_text_fits(const placed_control& c, const std::string& text) {
    if (text.empty()) return;
    const POINT size = text_size(c.window, text);
    EXPECT_LE(size.x, text_room(c)) << describe(c) << " cannot show \"" << text << "\"";
    if (!is_group_box(c)) {
        EXPECT_LE(size.y, c.rect.bottom - c.rect.top) << describe(c) << " is too low";
    }
}

TEST_F(DialogFixture, TemplatesKeepEveryControlApartAndWhole) {
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        HWND dialog = CreateDialog(0, name, owner, nullptr);
        ASSERT_NE(dialog, 0);
        RECT client;
        GetClientRect(dialog, &client);
        const std::vector<placed_control> controls = controls_of(dialog);
        EXPECT_GT(controls.size(), 5u);
        for (size_t i = 0; i < controls.size(); ++i) {
            const placed_control& a = controls[i];
            EXPECT_TRUE(inside(a.rect, client)) << describe(a) << " leaves the dialog";
            char text[256];
            GetWindowText(a.window, text, sizeof text);
            const bool icon = a.class_name == "STATIC" && (a.style & 0x0F) == SS_ICON;
            if (!icon) expect_text_fits(a, text);
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const placed_control& b = controls[j];
                if (!overlap(a.rect, b.rect)) continue;
                if (is_group_box(a) && inside(b.rect, a.rect)) continue;
                if (is_group_box(b) && inside(a.rect, b.rect)) continue;
                ADD_FAILURE() << describe(a) << " and " << describe(b) << " overlap";
            }
        }
        DestroyWindow(dialog);
    }
}

TEST_F(DialogFixture, PanelFieldsHoldTheirLongestValues) {
    struct longest {
        int id;
        const char* text;
    };
    const longest values[] = {
        {720, "4294967295"},   {721, "JPEG'd  99999:1"}, {721, "TARGA GREY"}, {722, "3"},
        {723, "RGB and Gray"}, {723, "MONO_8_NEG"},      {724, "65535"},      {725, "Multiple"},
        {726, "108, 108"},     {727, "LR1 - 4:1:1"},
    };
    for (const char* name : {"LOADFILE", "EXPD2IMG"}) {
        SCOPED_TRACE(name);
        HWND dialog = CreateDialog(0, name, owner, nullptr);
        ASSERT_NE(dialog, 0);
        for (const placed_control& c : controls_of(dialog)) {
            for (const longest& v : values) {
                if (v.id == c.id) expect_text_fits(c, v.text);
            }
        }
        DestroyWindow(dialog);
    }
}

// The Compress template has no procedure of its own: this one only lets it be closed.
BOOL closing_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wparam == IDOK || wparam == IDCANCEL)) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

TEST_F(DialogFixture, ScreenshotOfEachDialog) {
    make_dir("photos/holiday");
    make_dir("photos/work");
    make_dir("output");
    for (const char* file : {"beach.jpg", "harbour.jpg", "market.jpg", "sunset.jpg"}) {
        qzk_test::write_bytes(path(std::string("photos/") + file), qzk_test::colour_jpeg(96, 64));
    }
    lstrcpy(viewer.current_settings.FileSrcDir, path("photos").c_str());
    lstrcpy(viewer.current_settings.FileDstDir, path("output").c_str());
    viewer.current_settings.ExpnDstTyp = 702;

    struct scene {
        const char* template_name;
        DLGPROC procedure;
        const char* script;
        const char* screenshot;
    };
    const scene scenes[] = {
        {"LOADFILE", qzk::LOADFILEDLGP, "select 531 harbour.jpg\nwait\nkey Escape\n",
         "display.png"},
        {"EXPD2IMG", qzk::SAVEIMGDLGP, "select 531 market.jpg\nwait\nkey Escape\n", "expand.png"},
        {"COMP2JPG", closing_procedure, "key Escape\n", "compress.png"},
        {"PATHLOCK", qzk::PATHPREFDLGP, "click 128\nwait\nkey Escape\n", "path_preferences.png"},
        {"ABOUTQZK", qzk::ABOUTDLGP, "key Escape\n", "about.png"},
    };
    for (const scene& s : scenes) {
        SCOPED_TRACE(s.template_name);
        qzk_test::dialog_run r = run(s.template_name, s.procedure, s.script, s.screenshot);
        EXPECT_EQ(r.failures, std::vector<std::string>{});
        EXPECT_NE(r.result, -1);
    }
}

}  // namespace
