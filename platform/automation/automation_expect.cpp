// The script's expectations about the state of the program: whether a check box, radio button
// or menu item is checked, whether a control or menu item is enabled, the main window's client
// size and its scroll bars' ranges and positions. A failed expectation ends the program with
// ZIVO_EXIT_EXPECTATION_FAILED and says what was found.
#include <string>
#include <vector>

#include "../user/dialog_internal.h"
#include "automation_internal.h"
#include "platform/automation.h"

namespace zivo::automation {

namespace {

// What expect-checked and expect-enabled look at: a control, or an item of the main window's
// menu.
struct StateSubject {
    HWND control = 0;
    UINT menu_flags = 0;    // MF_* of the menu item
    std::string described;  // for messages: "control 120" or "menu item \"View\" \"Grid\""
};

// The item a path of texts names in the main window's menu, as `menu` names it: a bar item, then
// an item of its popup, and so on.
bool find_menu_path(const ScriptCommand& cmd, const std::vector<std::string>& path,
                    StateSubject* subject) {
    HWND owner = main_window();
    HMENU menu = GetMenu(owner);
    if (!menu) {
        fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd, "the window has no menu");
        return false;
    }
    subject->described = "menu item";
    for (size_t level = 0; level < path.size(); ++level) {
        int index = find_menu_entry(menu, path[level]);
        if (index < 0) {
            std::string where = level == 0 ? "on the menu bar" : "in " + quoted(path[level - 1]);
            fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
                 "no item " + quoted(path[level]) + " " + where + " (there are " +
                     menu_entries(menu) + ")");
            return false;
        }
        const MenuItem& item = menu_of(menu)->items[static_cast<size_t>(index)];
        subject->described += " " + quoted(path[level]);
        if (level + 1 == path.size()) {
            subject->menu_flags = item.flags;
            return true;
        }
        if (!(item.flags & MF_POPUP) || !menu_of(item.popup)) {
            fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd, quoted(path[level]) + " opens no popup");
            return false;
        }
        menu = item.popup;
    }
    return false;
}

// The words before yes|no: one word is a control (by id or text), or failing that an item of the
// menu bar; several are a menu path.
bool find_subject(const ScriptCommand& cmd, StateSubject* subject) {
    std::vector<std::string> path(cmd.args.begin(), cmd.args.end() - 1);
    if (path.size() == 1) {
        subject->control = find_control(path[0]);
        if (subject->control) {
            subject->described = "control " + path[0];
            return true;
        }
        HMENU bar = GetMenu(main_window());
        if (!bar || find_menu_entry(bar, path[0]) < 0) {
            fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
                 "there is no control or menu bar item " + path[0]);
            return false;
        }
    }
    return find_menu_path(cmd, path, subject);
}

bool is_check_or_radio(HWND control) {
    switch (button_kind(control)) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return true;
        default:
            return false;
    }
}

void expect_yes_no(const ScriptCommand& cmd, const StateSubject& subject, const char* found) {
    const std::string& wanted = cmd.args.back();
    if (wanted == found) return;
    fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
         subject.described + ": expected " + quoted(wanted) + ", found " + quoted(found));
}

Step expect_checked(const ScriptCommand& cmd) {
    StateSubject subject;
    if (!find_subject(cmd, &subject)) return Step::failed;
    const char* found;
    if (subject.control) {
        if (!is_check_or_radio(subject.control)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
                 "the " + subject.described + " is not a check box or radio button");
            return Step::failed;
        }
        LRESULT check = SendMessage(subject.control, BM_GETCHECK, 0, 0);
        found = check == 1 ? "yes" : check == 0 ? "no" : "indeterminate";
    } else {
        found = (subject.menu_flags & MF_CHECKED) ? "yes" : "no";
    }
    expect_yes_no(cmd, subject, found);
    return Step::done;
}

Step expect_enabled(const ScriptCommand& cmd) {
    StateSubject subject;
    if (!find_subject(cmd, &subject)) return Step::failed;
    bool enabled = subject.control ? IsWindowEnabled(subject.control) != FALSE
                                   : !(subject.menu_flags & (MF_GRAYED | MF_DISABLED));
    expect_yes_no(cmd, subject, enabled ? "yes" : "no");
    return Step::done;
}

// The numbers of the arguments from `first` on, written as the messages show them.
bool numbers(const ScriptCommand& cmd, size_t first, const char* between, std::string* out) {
    out->clear();
    for (size_t i = first; i < cmd.args.size(); ++i) {
        long v;
        if (!parse_int(cmd.args[i], &v)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, quoted(cmd.args[i]) + " is not a number");
            return false;
        }
        *out += (i > first ? between : "") + std::to_string(v);
    }
    return true;
}

Step expect_client(const ScriptCommand& cmd) {
    std::string wanted;
    if (!numbers(cmd, 0, " x ", &wanted)) return Step::failed;
    HWND w = main_window();
    RECT r{0, 0, 0, 0};
    if (w) GetClientRect(w, &r);
    std::string found = std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
    if (wanted != found)
        fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
             "expected a client area of " + wanted + ", found " + found);
    return Step::done;
}

// The range and position as the program reads them; a bar that is not shown reads 0 0 0.
Step expect_scroll(const ScriptCommand& cmd) {
    std::string wanted;
    if (!numbers(cmd, 1, " ", &wanted)) return Step::failed;
    HWND w = main_window();
    Window* window = win(w);
    bool vertical = cmd.args[0] == "vert";
    int bar = vertical ? SB_VERT : SB_HORZ;
    bool shown = window && (window->style & (vertical ? WS_VSCROLL : WS_HSCROLL));
    int min = 0, max = 0, pos = 0;
    if (shown) {
        GetScrollRange(w, bar, &min, &max);
        pos = GetScrollPos(w, bar);
    }
    std::string found = std::to_string(min) + " " + std::to_string(max) + " " + std::to_string(pos);
    if (wanted != found)
        fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
             std::string(vertical ? "the vertical" : "the horizontal") +
                 " bar: expected MIN MAX POS " + wanted + ", found " + found +
                 (shown ? "" : " (not shown)"));
    return Step::done;
}

}  // namespace

Step run_state_expectation(const ScriptCommand& cmd) {
    const std::string& n = cmd.name;
    if (n == "expect-checked") return expect_checked(cmd);
    if (n == "expect-enabled") return expect_enabled(cmd);
    if (n == "expect-client") return expect_client(cmd);
    return expect_scroll(cmd);
}

}  // namespace zivo::automation
