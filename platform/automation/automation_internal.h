// What the files of the automation runner share: how a command reports a failure, how it finds
// the main window and controls, how it makes input, and the commands that live in their own
// files (scroll-bar drags, state expectations, the other program).
#pragma once

#include <string>

#include "../user/user_internal.h"
#include "automation_script.h"

namespace zivo::automation {

// How a command went: finished, to be called again at the next idle moment (a command of
// several steps), or failed (the failure has been reported).
enum class Step { done, again, failed };

// Reports a failure of `cmd` (ZIVO_EXIT_EXPECTATION_FAILED or ZIVO_EXIT_SCRIPT_ERROR): the
// script's name and line, the command and `what`; ends the program unless a test handles it.
void fail(int code, const ScriptCommand& cmd, const std::string& what);
// Fails with ZIVO_EXIT_EXPECTATION_FAILED unless `found` is `wanted`.
void expect(const ScriptCommand& cmd, const std::string& wanted, const std::string& found);
// A text in double quotes with line breaks, tabs and quotes written as escapes.
std::string quoted(const std::string& s);
// Menu and control texts as scripts compare them: without '&', the part after a tab, outer blanks
// and letter case.
std::string normal_text(const std::string& s);
// A decimal number, all of `s`.
bool parse_int(const std::string& s, long* v);

// The program's main window: the active window when it is owned by nobody, else the frontmost
// visible top-level window owned by nobody (never the other program's window).
HWND main_window();
// A control by id (a number) or by its text: in the message box shown now, then in the active
// window, then anywhere; visible windows first. 0 when there is none.
HWND find_control(const std::string& key);
// Index of the item of `menu` with that text (separators skipped), or -1.
int find_menu_entry(HMENU menu, const std::string& text);
// The texts of a menu's items, quoted and separated by commas, for messages.
std::string menu_entries(HMENU menu);

// Queues raw input as the presenter would deliver it.
void push(input_kind kind, POINT at, unsigned key, unsigned modifiers, unsigned char ch = 0);
// A move to `at`, then a press and release of the left button there (twice: a double click).
void push_click(POINT at, bool twice = false);
POINT centre(const RECT& r);

// scroll vert|horz|ID PART [POS]: clicks or drags a scroll bar (automation_scroll.cpp).
Step run_scroll(const ScriptCommand& cmd);
// expect-checked, expect-enabled, expect-client, expect-scroll (automation_expect.cpp).
Step run_state_expectation(const ScriptCommand& cmd);
// other-program activate, activate-main, palette-change (automation_other_program.cpp).
Step run_other_program(const ScriptCommand& cmd);
// The window that stands for another program, 0 while the script has not needed one.
HWND other_program_window();

}  // namespace zivo::automation
