// The automation runner: loads the script named by ZIVO_SCRIPT and runs one command each time a
// message pump of the program finds its queue empty. `wait` runs only when the program would
// wait for input (GetMessage, a modal loop), so the commands after it see the program idle;
// every other command runs at the next empty look, also inside a PeekMessage pump, so a script can
// press a button while a long loop keeps pumping. Input commands feed the presenter's input queue,
// so what they do goes through hit testing, activation and focus as a person's input would.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "automation_internal.h"
#include "platform/automation.h"

namespace zivo {

namespace automation {

// Control enters at automation_idle, which takes the command at g_run.next, hands it to run, and
// moves on only when that reports done. g_run is the one state they all share: a loader fills it,
// run_menu keeps its position there, and quit marks it so that quit_step takes over from the
// commands. Input commands only queue events, so a later command sees their effect once the
// program has read its queue. Failures end in fail, which either ends the process or empties the
// script and returns, so the code after a call to it must still behave.
struct Runner {
    bool loaded = false;
    bool active = false;  // commands are left
    std::string name;
    std::string start_dir;  // the working directory when the script was loaded
    std::vector<ScriptCommand> commands;
    size_t next = 0;
    // For `menu` this is the number of texts already clicked, and so also the index of the next
    // argument. It must be 0 when a new command starts.
    size_t phase = 0;      // step within a command of several steps (menu)
    // A GetTickCount value; it means something only while wait_started is set.
    DWORD wait_until = 0;  // `wait MS`
    bool wait_started = false;
    int quit_phase = -1;   // >= 0 while ending the program
    bool running = false;  // a command is being run (re-entry guard)
    void (*failure_handler)(int, const char*) = nullptr;
} g_run;

void stop_script() {
    g_run.active = false;
    g_run.commands.clear();
    g_run.next = 0;
    g_run.phase = 0;
}

// Without a handler this does not return. With one it does, and the script is emptied before the
// handler runs, so the handler finds no commands left and callers must go on to return. The
// message text lives only for the duration of the handler call. A report reads like "zivo script
// a.txt:12: click: there is no control OK".
void fail(int code, const ScriptCommand& cmd, const std::string& what) {
    std::string message = "zivo script " + g_run.name + ":" + std::to_string(cmd.line) + ": " +
                          cmd.name + ": " + what;
    if (g_run.failure_handler) {
        stop_script();
        g_run.failure_handler(code, message.c_str());
        return;
    }
    fprintf(stderr, "%s\n", message.c_str());
    fflush(stderr);
    // _exit skips static destructors and atexit functions, so the program's own clean-up cannot
    // change the exit code or hang.
    _exit(code);
}

// The working directory now: relative screenshot paths are taken from the one the program
// started in, which its directory lists may change later.
std::string working_directory() {
    char buffer[4096];
    // A failing getcwd, for instance on a path longer than the buffer, gives an empty string,
    // which the screenshot command takes as "leave relative paths as they are".
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

void load_from_environment() {
    if (g_run.loaded) return;
    // Set before the variable is read, so the environment is consulted once at most, even when it
    // names no script. zivo_automation_start sets it too, which keeps an environment script from
    // replacing one given by a call.
    g_run.loaded = true;
    const char* file = getenv("ZIVO_SCRIPT");
    if (!file || !*file) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        fprintf(stderr, "zivo script %s: cannot be read\n", file);
        // Errors in loading end the process directly and do not pass through fail, so a failure
        // handler does not hear of them.
        _exit(ZIVO_EXIT_SCRIPT_ERROR);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    ScriptParse parsed = parse_script(buffer.str());
    if (!parsed.error.empty()) {
        fprintf(stderr, "zivo script %s: %s\n", file, parsed.error.c_str());
        _exit(ZIVO_EXIT_SCRIPT_ERROR);
    }
    g_run.name = file;
    g_run.commands = parsed.commands;
    g_run.active = true;
}

// The script is loaded when the layer is, before the program's main function can change the
// working directory (a relative ZIVO_SCRIPT and relative screenshot paths depend on it).
struct LoadAtStart {
    LoadAtStart() {
        // g_run is defined earlier in this file and is therefore constructed by now. Moving this
        // object above it would write into strings that do not exist yet.
        g_run.start_dir = working_directory();
        load_from_environment();
    }
} g_load_at_start;

std::string quoted(const std::string& s) {
    // A backslash is copied unchanged, so the result is for people to read in messages and cannot
    // always be turned back into the original text.
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"')
            out += "\\\"";
        else
            out.push_back(c);
    }
    return out + "\"";
}

// Menu and button texts compare without '&', the accelerator part, outer blanks or letter case.
std::string normal_text(const std::string& s) {
    // The tab part is cut before the blanks are trimmed, so blanks in front of the tab go as well:
    // "&Save As \tCtrl+S" becomes "save as".
    std::string t = strip_ampersands(s);
    size_t tab = t.find('\t');
    if (tab != std::string::npos) t.resize(tab);
    size_t a = 0, b = t.size();
    while (a < b && isspace(static_cast<unsigned char>(t[a]))) ++a;
    while (b > a && isspace(static_cast<unsigned char>(t[b - 1]))) --b;
    t = t.substr(a, b - a);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    for (char& c : t) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return t;
}

// Line breaks compare equal whether written "\n", "\r\n" or "\n\r".
std::string normal_breaks(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            // A carriage return next to a line feed is dropped and the line feed stands for both;
            // a lone one becomes a line feed. So "a\r\nb" and "a\rb" both give "a\nb", while
            // "\n\r\n" keeps its two breaks.
            bool pair = (i + 1 < s.size() && s[i + 1] == '\n') || (i > 0 && s[i - 1] == '\n');
            if (!pair) out.push_back('\n');
            continue;
        }
        out.push_back(s[i]);
    }
    return out;
}

bool parse_int(const std::string& s, long* v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtol accepts leading blanks and a sign, so "-3" is a number, while "7a" is refused because
    // characters are left over. A value too large for long is clamped to its limit, so callers
    // with a narrower range test it themselves. *v is written only on success.
    long n = strtol(s.c_str(), &end, 10);
    if (*end) return false;
    *v = n;
    return true;
}

HWND main_window() {
    HWND other = other_program_window();
    Window* a = win(GetActiveWindow());
    // While a modal dialog is active, its owner makes this test fail, and the search below finds
    // the unowned window behind it. Topmost windows are passed over in that search, though an
    // active one is accepted here.
    if (a && !a->owner && a->handle != other) return a->handle;
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (w && h != other && (w->style & WS_VISIBLE) && !w->owner &&
            !(w->ex_style & WS_EX_TOPMOST))
            return h;
    }
    // With no suitable window left, the active one serves even if it has an owner; the result is 0
    // when there is none or it belongs to the other program.
    return GetActiveWindow() != other ? GetActiveWindow() : 0;
}

void descendants(HWND h, std::vector<HWND>& out) {
    Window* w = win(h);
    if (!w) return;
    // Depth first, each parent before its children. The starting window itself is not added, so
    // find_control never returns a top-level window.
    for (HWND c : w->children) {
        out.push_back(c);
        descendants(c, out);
    }
}

HWND find_control(const std::string& key) {
    long id = 0;
    bool by_id = parse_int(key, &id);
    // The order of this list is the order of preference. A window may be in it several times,
    // which does no harm because the first match is returned.
    std::vector<HWND> order;
    if (const MessageBoxInfo* box = current_message_box()) descendants(box->box, order);
    if (GetActiveWindow()) descendants(GetActiveWindow(), order);
    for (HWND h : desktop()->children) descendants(h, order);
    for (int pass = 0; pass < 2; ++pass)
        for (HWND h : order) {
            Window* w = win(h);
            // The first pass takes visible windows only, so a visible match anywhere beats a
            // hidden one in the message box or active window. The second pass accepts hidden ones.
            if (!w || (pass == 0 && !really_visible(w))) continue;
            // A key that is wholly a number is compared with ids alone, so a button whose text is
            // "7" is not found by that text. The id is cut to 16 bits: -1 is compared as 65535.
            if (by_id ? w->id == static_cast<WORD>(id) : normal_text(w->text) == normal_text(key))
                return h;
        }
    return 0;
}

void push(input_kind kind, POINT at, unsigned key, unsigned modifiers, unsigned char ch) {
    input_event e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.key = key;
    e.ch = ch;
    e.button = 0;
    e.modifiers = modifiers;
    e.time = GetTickCount();
    screen_push_input(e);
}

void push_click(POINT at, bool twice) {
    // The move comes first so that the pointer is already at the spot when the press arrives. The
    // modifiers describe the state after each event: the left button is set on the press and clear
    // on the release.
    push(input_kind::mouse_move, at, 0, 0);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
        push(input_kind::button_down, at, 0, input_left_button);
        push(input_kind::button_up, at, 0, 0);
    }
}

POINT centre(const RECT& r) {
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

struct KeyName {
    const char* name;
    unsigned vk;
};
// Names must be in lower case here, because key_code lowers what the script wrote before
// comparing.
const KeyName kKeys[] = {
    {"enter", VK_RETURN},   {"return", VK_RETURN}, {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},
    {"tab", VK_TAB},        {"space", VK_SPACE},   {"backspace", VK_BACK}, {"delete", VK_DELETE},
    {"insert", VK_INSERT},  {"up", VK_UP},         {"down", VK_DOWN},      {"left", VK_LEFT},
    {"right", VK_RIGHT},    {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},  {"page-up", VK_PRIOR},
    {"page-down", VK_NEXT}, {"home", VK_HOME},     {"end", VK_END},        {"alt", VK_MENU},
    {"f1", VK_F1},          {"f2", VK_F2},         {"f3", VK_F3},          {"f4", VK_F4},
    {"f5", VK_F5},          {"f6", VK_F6},         {"f7", VK_F7},          {"f8", VK_F8},
    {"f9", VK_F9},          {"f10", VK_F10},
};

bool key_code(const std::string& name, unsigned* vk) {
    std::string n = name;
    for (char& c : n) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    for (const KeyName& k : kKeys)
        if (n == k.name) {
            *vk = k.vk;
            return true;
        }
    // Virtual-key codes of letters and digits equal the ASCII capital or digit, so "x" gives 0x58.
    // Other single characters are refused.
    if (n.size() == 1 && isalnum(static_cast<unsigned char>(n[0]))) {
        *vk = static_cast<unsigned>(toupper(static_cast<unsigned char>(n[0])));
        return true;
    }
    return false;
}

// "Alt+F", "Shift+Tab", "Ctrl+X", "Alt", "Down"...
bool press_key(const std::string& written) {
    // The whole combination is read before anything is queued, so an unknown name leaves no
    // modifier held down.
    unsigned modifiers = 0;
    std::vector<unsigned> held;
    std::string rest = written;
    for (;;) {
        size_t plus = rest.find('+');
        // A plus at the very start or end does not split, so "+" and "Ctrl+" reach key_code whole
        // and are refused there.
        if (plus == std::string::npos || plus == 0 || plus + 1 >= rest.size()) break;
        std::string m = rest.substr(0, plus);
        for (char& c : m) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (m == "alt")
            modifiers |= input_alt, held.push_back(VK_MENU);
        else if (m == "shift")
            modifiers |= input_shift, held.push_back(VK_SHIFT);
        else if (m == "ctrl" || m == "control")
            modifiers |= input_control, held.push_back(VK_CONTROL);
        else
            return false;
        rest = rest.substr(plus + 1);
    }
    unsigned vk;
    if (!key_code(rest, &vk)) return false;
    POINT at = mouse_position();
    unsigned so_far = 0;
    // Modifiers go down in the order written and come up in reverse, each event carrying the flags
    // in force after it. "Ctrl+Shift+X" sends Ctrl (control), Shift (control and shift), X down
    // and up (both), Shift up (control), Ctrl up (none).
    for (unsigned h : held) {
        so_far |= h == VK_MENU ? input_alt : h == VK_SHIFT ? input_shift : input_control;
        push(input_kind::key_down, at, h, so_far);
    }
    // Alt pressed by itself is not in `held`, so its flag is added here.
    unsigned own = vk == VK_MENU ? input_alt : 0;
    push(input_kind::key_down, at, vk, modifiers | own);
    push(input_kind::key_up, at, vk, modifiers | own);
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        unsigned bit = *it == VK_MENU ? input_alt : *it == VK_SHIFT ? input_shift : input_control;
        so_far &= ~bit;
        push(input_kind::key_up, at, *it, so_far);
    }
    return true;
}

int find_menu_entry(HMENU menu, const std::string& text) {
    Menu* m = menu_of(menu);
    if (!m) return -1;
    // Separators are skipped but still counted, because the index is used as the item's position
    // in the menu: with New, a separator and Exit, "exit" gives 2. The first match wins.
    for (size_t i = 0; i < m->items.size(); ++i)
        if (!(m->items[i].flags & MF_SEPARATOR) &&
            normal_text(m->items[i].text) == normal_text(text))
            return static_cast<int>(i);
    return -1;
}

std::string menu_entries(HMENU menu) {
    Menu* m = menu_of(menu);
    std::string out;
    for (size_t i = 0; m && i < m->items.size(); ++i) {
        if (m->items[i].flags & MF_SEPARATOR) continue;
        if (!out.empty()) out += ", ";
        out += quoted(strip_ampersands(m->items[i].text));
    }
    return out;
}

// menu TEXT...: clicks the bar item, then the item of each open popup, as a person would.
Step run_menu(const ScriptCommand& cmd) {
    HWND owner = main_window();
    // One popup level is handled per call, since a popup opens only after the program has read the
    // queued click. For `menu File Recent One`, phase 0 clicks File, phase 1 looks for Recent in
    // the first open popup, phase 2 looks for One in the second, and the phase then equals the 3
    // arguments.
    if (g_run.phase == 0) {
        HMENU bar = GetMenu(owner);
        if (!bar) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the window has no menu");
            return Step::failed;
        }
        int index = find_menu_entry(bar, cmd.args[0]);
        if (index < 0) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
                 "no menu bar item " + quoted(cmd.args[0]) + " (there are " + menu_entries(bar) +
                     ")");
            return Step::failed;
        }
        RECT r;
        if (!menu_bar_item_screen_rect(owner, index, &r)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the menu bar is not shown");
            return Step::failed;
        }
        push_click(centre(r));
        g_run.phase = 1;
        return cmd.args.size() == 1 ? Step::done : Step::again;
    }
    MenuTrackInfo info = menu_track_info();
    size_t level = g_run.phase;
    if (!info.active || info.open_popups.size() < level) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, quoted(cmd.args[level - 1]) + " opened no popup");
        return Step::failed;
    }
    HMENU popup = info.open_popups[level - 1];
    int index = find_menu_entry(popup, cmd.args[level]);
    if (index < 0) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
             "no item " + quoted(cmd.args[level]) + " in " + quoted(cmd.args[level - 1]) +
                 " (there are " + menu_entries(popup) + ")");
        return Step::failed;
    }
    const MenuItem& item = menu_of(popup)->items[static_cast<size_t>(index)];
    // A disabled item is reported here, as a click on it would have no effect and the script would
    // go on as if it had.
    if (item.flags & (MF_GRAYED | MF_DISABLED)) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the item " + quoted(cmd.args[level]) + " is disabled");
        return Step::failed;
    }
    RECT r;
    if (!menu_item_screen_rect(info.owner, popup, index, &r)) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the popup is not shown");
        return Step::failed;
    }
    push_click(centre(r));
    ++g_run.phase;
    return g_run.phase >= cmd.args.size() ? Step::done : Step::again;
}

// drop PATH: a file dragged from a file manager is dropped on the main window's client area (a
// point of it that no other window covers), as the presenter would deliver it.
Step run_drop(const ScriptCommand& cmd) {
    Window* w = win(main_window());
    if (!w || !really_visible(w)) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "there is no window to drop on");
        return Step::failed;
    }
    if (!(w->ex_style & WS_EX_ACCEPTFILES) || !really_enabled(w)) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
             !really_enabled(w) ? "the main window is disabled"
                                : "the main window does not accept dropped files");
        return Step::failed;
    }
    // What is left after taking away each visible window in front is where a drop can land. The
    // children run from front to back, so the loop stops at the main window itself.
    Region open = region_from(client_rect_on_screen(w));
    for (HWND h : desktop()->children) {
        if (h == w->handle) break;
        Window* o = win(h);
        if (o && (o->style & WS_VISIBLE)) open.subtract(window_rect_on_screen(o));
    }
    if (open.empty()) {
        fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the main window's client area is covered");
        return Step::failed;
    }
    RECT client = client_rect_on_screen(w);
    POINT at = centre(client);
    // The middle is preferred. If a 300 by 200 client area at 0,0 is covered from x = 100 on, its
    // middle 150,100 is hidden and the drop goes to 50,100 in the remaining strip.
    if (!open.contains(at.x, at.y)) at = centre(open.rects.front());
    std::string path = cmd.args[0];
    // Taken from the working directory at this moment, unlike screenshot paths, which use the one
    // recorded at the start of the script.
    if (path[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) path = std::string(cwd) + "/" + path;
    }
    input_event e;
    e.kind = input_kind::drop_files;
    e.x = at.x;
    e.y = at.y;
    e.files.push_back(path);
    e.time = GetTickCount();
    screen_push_input(e);
    return Step::done;
}

// expect-window TEXT: a visible top-level window (a dialog, a message box, a modeless window of
// the program) has the title TEXT; on failure the titles there are.
Step run_expect_window(const ScriptCommand& cmd) {
    std::string titles;
    for (HWND h : desktop()->children) {
        Window* w = win(h);
        if (!w || h == other_program_window() || !really_visible(w)) continue;
        // The title must match exactly, with letter case and '&', unlike control texts. The
        // windows are looked at once without waiting, so a window still to be opened needs a
        // `wait` before this command.
        if (w->text == cmd.args[0]) return Step::done;
        titles += (titles.empty() ? "" : ", ") + quoted(w->text);
    }
    fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
         "expected a window titled " + quoted(cmd.args[0]) + ", found " +
             (titles.empty() ? std::string("no window") : titles));
    return Step::failed;
}

void expect(const ScriptCommand& cmd, const std::string& wanted, const std::string& found) {
    // The caller is not told the result and reports done either way; automation_idle notices a
    // stopped script by its active flag.
    if (wanted == found) return;
    fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
         "expected " + quoted(wanted) + ", found " + quoted(found));
}

Step run(const ScriptCommand& cmd) {
    // Arguments are indexed below mostly without a count check, so each command must already have
    // as many as it needs when it gets here.
    const std::string& n = cmd.name;
    const auto& a = cmd.args;
    if (n == "menu") return run_menu(cmd);
    if (n == "scroll") return run_scroll(cmd);
    if (n == "drop") return run_drop(cmd);
    if (n == "command") {
        long id;
        if (!parse_int(a[0], &id) || id < 0 || id > 0xFFFF) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the command is a number 0..65535");
            return Step::failed;
        }
        // Posted, not sent, so this command is over before the program handles it. If the handler
        // opens a modal dialog, the next commands can then work on it; inside a send, the re-entry
        // guard would hold them back.
        PostMessage(main_window(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        return Step::done;
    }
    if (n == "click" || n == "dblclick" || n == "select" || n == "type" || n == "expect-text") {
        HWND control = find_control(a[0]);
        if (!control) {
            // For expect-text a missing control is a failed expectation; for the commands that act
            // on it, it is an error in the script.
            fail(n == "expect-text" ? ZIVO_EXIT_EXPECTATION_FAILED : ZIVO_EXIT_SCRIPT_ERROR, cmd,
                 "there is no control " + a[0]);
            return Step::failed;
        }
        Window* w = win(control);
        if (n == "expect-text") {
            char text[1024];
            GetWindowText(control, text, sizeof text);
            expect(cmd, a[1], text);
            return Step::done;
        }
        // This test comes after expect-text, so the text of a hidden or disabled control can still
        // be checked.
        if (!really_visible(w) || !really_enabled(w)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the control " + a[0] + " is hidden or disabled");
            return Step::failed;
        }
        if (n == "click") {
            push_click(centre(window_rect_on_screen(w)));
        } else if (n == "type") {
            // The focus is given directly, without a click, because the queued characters name no
            // window of their own.
            SetFocus(control);
            for (char c : a[1])
                push(input_kind::character, mouse_position(), 0, 0, static_cast<unsigned char>(c));
        } else {
            UINT m = n == "select" ? ZIVO_AM_SELECT : ZIVO_AM_DBLCLICK;
            // The item text is lent as a pointer into the command, so the message has to be sent
            // and finished here; a posted one could outlive the text. A zero result is taken as
            // "no such item".
            if (!SendMessage(control, m, 0, reinterpret_cast<LPARAM>(a[1].c_str()))) {
                fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
                     "the control " + a[0] + " has no item " + quoted(a[1]));
                return Step::failed;
            }
        }
        return Step::done;
    }
    if (n == "click-at") {
        long x, y;
        if (!parse_int(a[0], &x) || !parse_int(a[1], &y)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the position is two numbers (screen coordinates)");
            return Step::failed;
        }
        push_click(POINT{static_cast<int>(x), static_cast<int>(y)});
        return Step::done;
    }
    if (n == "key") {
        // Keys are queued one by one, so those before an unknown name have already been queued
        // when the command fails.
        for (const std::string& k : a)
            if (!press_key(k)) {
                fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "unknown key " + quoted(k));
                return Step::failed;
            }
        return Step::done;
    }
    if (n == "expect-title") {
        Window* w = win(main_window());
        expect(cmd, a[0], w ? w->text : std::string());
        return Step::done;
    }
    if (n == "expect-window") return run_expect_window(cmd);
    if (n == "expect-message") {
        const MessageBoxInfo* box = current_message_box();
        if (!box) {
            fail(ZIVO_EXIT_EXPECTATION_FAILED, cmd,
                 "expected a message box showing " + quoted(a[0]) + ", found no message box");
            return Step::failed;
        }
        expect(cmd, normal_breaks(a[0]), normal_breaks(box->text));
        return Step::done;
    }
    if (n == "expect-cursor") {
        expect(cmd, a[0], cursor_name(GetCursor()));
        return Step::done;
    }
    if (n == "expect-checked" || n == "expect-enabled" || n == "expect-client" ||
        n == "expect-scroll")
        return run_state_expectation(cmd);
    if (n == "other-program" || n == "activate-main" || n == "palette-change")
        return run_other_program(cmd);
    if (n == "screenshot") {
        RECT area;
        const RECT* which = nullptr;
        if (a.size() > 1) {
            if (a[1] != "window" && a[1] != "client") {
                fail(ZIVO_EXIT_SCRIPT_ERROR, cmd,
                     "the second argument can only be \"window\" or \"client\"");
                return Step::failed;
            }
            Window* w = win(main_window());
            if (!w) {
                fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "there is no window");
                return Step::failed;
            }
            // The client area leaves out the frame, caption, menu bar and scroll bars.
            area = a[1] == "window" ? window_rect_on_screen(w) : client_rect_on_screen(w);
            // `which` stays null when no area was asked for. It points at `area`, which therefore
            // has to live until the picture is written.
            which = &area;
        }
        // A relative path is taken from the directory the program started in.
        std::string path = a[0];
        if (!path.empty() && path[0] != '/' && !g_run.start_dir.empty())
            path = g_run.start_dir + "/" + path;
        if (!screen_write_png(path.c_str(), which)) {
            fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "cannot write " + quoted(a[0]));
            return Step::failed;
        }
        return Step::done;
    }
    if (n == "quit") {
        // Only marks the start of the ending. From the next idle call on, quit_step runs in place
        // of commands, so anything after `quit` in the script is not run.
        g_run.quit_phase = 0;
        return Step::done;
    }
    return Step::done;
}

// Ending the program as a person closing it would: answer a message box, close the windows;
// if that does not end it, WM_QUIT; if even that does not, end the process.
bool quit_step(bool blocking) {
    // Only a pump that would otherwise wait moves the ending on, so messages posted by one step
    // have been read before the next.
    if (!blocking) return false;
    // One phase per call: the first posts the WM_CLOSE messages, the second and third only give
    // time, the fourth posts the quit message and the fifth ends the process.
    switch (g_run.quit_phase++) {
        case 0:
            if (const MessageBoxInfo* box = current_message_box())
                PostMessage(box->box, WM_CLOSE, 0, 0);
            for (HWND h : desktop()->children) {
                Window* w = win(h);
                if (w && !w->owner && !(w->ex_style & WS_EX_TOPMOST) && h != other_program_window())
                    PostMessage(h, WM_CLOSE, 0, 0);
            }
            return true;
        case 1:
        case 2:
            return true;  // let the closing run its course
        case 3:
            PostQuitMessage(0);
            return true;
        default:
            // _exit does not flush stdio buffers, so output still held in stdout would be lost
            // without this.
            fflush(stdout);
            _exit(0);
    }
}

}  // namespace automation

using namespace automation;

bool automation_active() {
    load_from_environment();
    // Still true after the last command has finished, until the next idle call finds none left,
    // and all through the ending.
    return g_run.active || g_run.quit_phase >= 0;
}

// True means that a command, a quit step or part of a wait was carried out, or that a command
// failed; false means there was nothing to do in this call.
bool automation_idle(bool blocking) {
    load_from_environment();
    // A command may send a message whose handler pumps messages and so comes back here. Without
    // this guard the same command would be started again inside itself.
    if (g_run.running) return false;
    if (g_run.quit_phase >= 0) return quit_step(blocking);
    bool headless = screen_get_config().presenter == presenter_kind::headless;
    if (!g_run.active || g_run.next >= g_run.commands.size()) {
        g_run.active = false;
        // Headless, nothing but timers can arrive once the script is done (or when there is
        // none): without a timer the program would wait for ever.
        if (headless && blocking && !g_run.failure_handler && !timers_pending()) {
            g_run.quit_phase = 0;
            return quit_step(true);
        }
        return false;
    }
    // A copy, because fail can clear the command list while the command is still running, and a
    // reference would then dangle.
    const ScriptCommand cmd = g_run.commands[g_run.next];
    if (cmd.name == "wait") {
        // next is not moved, so a `wait` met in a PeekMessage pump also holds back all commands
        // after it.
        if (!blocking) return false;
        if (!cmd.args.empty()) {
            long ms;
            if (!parse_int(cmd.args[0], &ms) || ms < 0) {
                fail(ZIVO_EXIT_SCRIPT_ERROR, cmd, "the time is a number of milliseconds");
                return true;
            }
            if (!g_run.wait_started) {
                g_run.wait_started = true;
                g_run.wait_until = GetTickCount() + static_cast<DWORD>(ms);
            }
            // The signed difference stays right when the tick count wraps: with a deadline of 0x10
            // and a time of 0xFFFFFFF0 it is -32, still waiting. This holds for waits below 2^31
            // milliseconds.
            if (static_cast<int32_t>(GetTickCount() - g_run.wait_until) < 0) {
                // The short sleep keeps the wait from using a whole processor, and returning
                // between sleeps lets the pump deliver timers and input meanwhile.
                usleep(2000);
                return true;
            }
            g_run.wait_started = false;
        }
        ++g_run.next;
        return true;
    }
    g_run.running = true;
    Step s = run(cmd);
    g_run.running = false;
    if (s == Step::failed) return true;
    // active is false here when expect failed under a handler and the script was emptied; next
    // must then stay as stop_script left it. After Step::again both next and phase are kept, so
    // the same command continues.
    if (s == Step::done && g_run.active) {
        ++g_run.next;
        g_run.phase = 0;
    }
    return true;
}

}  // namespace zivo

using namespace zivo;

extern "C" void zivo_automation_start(const char* text, const char* name) {
    g_run.loaded = true;
    stop_script();
    // Also calls off an ending already begun, so a new script can follow one that quit. With a
    // null text the call does no more than stop the current script.
    g_run.quit_phase = -1;
    if (!text) return;
    g_run.start_dir = working_directory();
    ScriptParse parsed = parse_script(text);
    g_run.name = name ? name : "(script)";
    if (!parsed.error.empty()) {
        ScriptCommand none;
        none.name = "parse";
        fail(ZIVO_EXIT_SCRIPT_ERROR, none, parsed.error);
        return;
    }
    g_run.commands = parsed.commands;
    g_run.active = true;
}

extern "C" void zivo_automation_set_failure_handler(void (*handler)(int, const char*)) {
    // A null handler brings back the default, in which a failure ends the process.
    g_run.failure_handler = handler;
}

extern "C" BOOL zivo_automation_running(void) {
    return automation_active() ? TRUE : FALSE;
}
