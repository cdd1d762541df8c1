// Another program, as far as the script needs one: a hidden top-level window of the layer that
// stands for the other program's main window. `other-program activate` gives it the activation,
// as a person switching to that program would: the program's active window gets WM_NCACTIVATE
// and WM_ACTIVATE (WA_INACTIVE) and loses the focus, and the other window, answering
// WM_QUERYNEWPALETTE, realises its own palette in the foreground, so on an 8-bit screen the
// system palette holds its colours and the program's windows hear WM_PALETTEISCHANGING and
// WM_PALETTECHANGED with the other window in wParam. While it is active, the program's windows
// are not in the foreground: their SelectPalette(..., FALSE) realisations are background ones.
// `activate-main` gives the activation back to the program's main window as a click on it does.
// `palette-change` has the other program realise its palette without taking the activation.
#include "automation_internal.h"
#include "platform/automation.h"

namespace zivo::automation {

namespace {

constexpr int kOtherColours = 236;  // every entry that is not one of the 20 static colours

HWND g_other = 0;

// The other program's palette: a ramp from red through green to blue.
void realise_other_palette(HWND other) {
    PALETTEENTRY entries[kOtherColours];
    for (int i = 0; i < kOtherColours; ++i) {
        int t = i * 255 / (kOtherColours - 1);
        entries[i] = PALETTEENTRY{static_cast<BYTE>(255 - t), static_cast<BYTE>((i * 7) & 0xFF),
                                  static_cast<BYTE>(t), 0};
    }
    realize_foreign_palette(other, entries, kOtherColours);
}

LRESULT other_program_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_QUERYNEWPALETTE:
            realise_other_palette(hwnd);
            return TRUE;
        case WM_CLOSE:
            return 0;  // the other program is not ended with this one
        default:
            return DefWindowProc(hwnd, message, wparam, lparam);
    }
}

// The other program's window, made the first time a command needs it (again after a test
// destroyed it).
HWND other_window() {
    if (win(g_other)) return g_other;
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = other_program_proc;
        wc.lpszClassName = "ZivoOtherProgram";
        registered = register_layer_class(&wc) != 0;
    }
    g_other =
        CreateWindow("ZivoOtherProgram", "Other program", WS_POPUP, 0, 0, 0, 0, 0, 0, 0, nullptr);
    return g_other;
}

// The window a person's click on the main window activates: the main window, or, while it is
// disabled by a modal dialog or message box, that window (as a press on a disabled window
// brings its modal window forward).
HWND click_target(HWND main) {
    Window* m = win(main);
    if (!m || !(m->style & WS_DISABLED)) return main;
    for (HWND h : desktop()->children) {
        Window* o = win(h);
        if (o && o->owner == main && (o->style & WS_VISIBLE)) return h;
    }
    return main;
}

}  // namespace

HWND other_program_window() {
    return win(g_other) ? g_other : 0;
}

Step run_other_program(const ScriptCommand& cmd) {
    if (cmd.name == "palette-change") {
        HWND other = other_window();
        if (other) realise_other_palette(other);
        return Step::done;
    }
    if (cmd.name == "other-program") {
        HWND other = other_window();
        if (!other) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the other program's window cannot be made");
            return Step::failed;
        }
        activate_window(other, false);
        return Step::done;
    }
    HWND main = main_window();
    if (!main) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the program has no main window");
        return Step::failed;
    }
    activate_window(click_target(main), true);
    return Step::done;
}

}  // namespace zivo::automation
