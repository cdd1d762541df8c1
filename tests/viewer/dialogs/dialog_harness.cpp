// The in-process dialog runs: screen, owner, temporary tree, the wrapped procedure, the script's
// failures (a failing script also closes what it left open, so a test never hangs) and the
// fixture files.
#include "dialog_harness.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fixtures.h"
#include "platform/automation.h"
#include "platform/screen.h"
#include "platform/user.h"
#include "test_windows.h"
#include "viewer_state.h"

namespace qzk_test {
namespace {

// Posted to the dialog by the failure handler: end it, whatever it is doing.
constexpr UINT kRescueMessage = WM_USER + 77;
// DialogBox returns this for a dialog ended by the rescue message, so a rescued run can be told
// from a normal ending by its result.
constexpr int kRescued = -77;
// A control no dialog has: the script's last line looks for it, which fails only while the
// dialog is still open when the script has run out.
constexpr int kSentinelId = 32123;

// What one run shares with the dialog procedure and the failure handler, neither of which has a
// parameter for it. DialogFixture::run fills it before the dialog opens and resets it afterwards,
// so only one run can be under way at a time.
struct run_state {
    DLGPROC procedure = nullptr;
    // Stays 0 until WM_INITDIALOG arrives; the failure handler closes nothing before then.
    HWND dialog = 0;
    // Points to a local variable of DialogFixture::run, so it is valid only until that function
    // resets the state.
    dialog_run* run = nullptr;
    // File name of the picture to take, or empty for none; it is emptied once the picture is
    // written.
    std::string screenshot;
    int screenshot_command = 0;
} g_run;
// Every failure of a script, until a test takes them.
std::vector<std::string> g_failures;

// Each class is asked only its own messages: Win16 numbers the messages of the control classes
// from WM_USER, so BM_GETCHECK sent to an icon would be STM_SETICON.
control_state read_control(HWND control) {
    control_state state;
    state.enabled = IsWindowEnabled(control) != 0;
    char text[1024];
    GetWindowText(control, text, sizeof text);
    state.text = text;
    char class_name[32];
    GetClassName(control, class_name, sizeof class_name);
    if (lstrcmpi(class_name, "BUTTON") == 0) {
        // Only the value 1 counts as checked; a three-state box in its grey state answers 2 and
        // reads as unchecked.
        state.checked = SendMessage(control, BM_GETCHECK, 0, 0) == 1;
    } else if (lstrcmpi(class_name, "LISTBOX") == 0) {
        int count = static_cast<int>(SendMessage(control, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            // The buffer is used again for each item, which is fine because state.text already
            // holds its own copy of the window text.
            SendMessage(control, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            state.items.push_back(text);
        }
        state.scroll = GetScrollPos(control, SB_VERT);
    }
    return state;
}

// Walks the direct children and files them by control id. When several controls share an id, as
// static texts often do, the last one in window order replaces the earlier ones.
dialog_snapshot take_snapshot(HWND dialog, int command) {
    dialog_snapshot snapshot;
    snapshot.command = command;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        snapshot.controls[GetDlgCtrlID(c)] = read_control(c);
    }
    return snapshot;
}

void write_screenshot(HWND dialog) {
    // The pictures go beside the directory of the binaries, not into the temporary tree, so they
    // outlast the fixture's clean-up.
    std::filesystem::path dir =
        std::filesystem::path(ZIVO_BIN_DIR).parent_path() / "screenshots" / "dialogs";
    std::filesystem::create_directories(dir);
    RECT r;
    GetWindowRect(dialog, &r);
    std::string file = (dir / g_run.screenshot).string();
    EXPECT_TRUE(zivo::screen_write_png(file.c_str(), &r)) << file;
}

// Stands between the dialog and the procedure under test. A WM_COMMAND is recorded before the
// procedure sees it, because handling it may change the controls or end the dialog. WM_INITDIALOG
// is recorded afterwards, with command 0, so that snapshot shows the values the procedure filled
// in.
BOOL wrapped_procedure(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Answered here and not passed on, so the rescue works whatever state the tested procedure is
    // in.
    if (message == kRescueMessage) {
        EndDialog(dialog, kRescued);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        const int id = static_cast<int>(wparam);
        if (!g_run.screenshot.empty() && id == g_run.screenshot_command) {
            write_screenshot(dialog);
            // A later press of the same control must not overwrite the picture.
            g_run.screenshot.clear();
        }
        g_run.run->snapshots.push_back(take_snapshot(dialog, id));
    }
    if (message == WM_INITDIALOG) g_run.dialog = dialog;
    BOOL handled = g_run.procedure(dialog, message, wparam, lparam);
    if (message == WM_INITDIALOG) g_run.run->snapshots.push_back(take_snapshot(dialog, 0));
    return handled;
}

// Keeps the message for the test and then sees to it that DialogBox returns. The sentinel's number
// in a message means that the script ran out with the dialog still open, so that text is replaced
// by a clearer one.
void on_script_failure(int, const char* message) {
    std::string text = message;
    if (text.find(std::to_string(kSentinelId)) != std::string::npos) {
        text = "the dialog was still open when the script ended";
    }
    g_failures.push_back(text);
    if (!g_run.dialog) return;
    // A message box over the dialog is closed first; then the dialog is ended.
    HWND active = GetActiveWindow();
    // Both messages are posted, not sent: they wait in the queue until a message loop takes them,
    // the box's WM_CLOSE ahead of the dialog's rescue.
    if (active && active != g_run.dialog) PostMessage(active, WM_CLOSE, 0, 0);
    PostMessage(g_run.dialog, kRescueMessage, 0, 0);
}

void drain() {
    zivo_test::drain_messages();
}

}  // namespace

// An unknown id fails the test but still returns a reference to an empty static state, so the
// caller's remaining checks can run.
const control_state& dialog_snapshot::operator[](int id) const {
    auto found = controls.find(id);
    if (found == controls.end()) {
        ADD_FAILURE() << "the dialog has no control " << id;
        static const control_state none;
        return none;
    }
    return found->second;
}

const dialog_snapshot& dialog_run::initial() const {
    for (const dialog_snapshot& s : snapshots) {
        if (s.command == 0) return s;
    }
    ADD_FAILURE() << "the dialog was not initialised";
    static const dialog_snapshot none;
    return none;
}

// Searches from the newest snapshot back, so for a button pressed twice it gives the state just
// before the second press was handled.
const dialog_snapshot& dialog_run::before(int id) const {
    for (auto s = snapshots.rbegin(); s != snapshots.rend(); ++s) {
        if (s->command == id) return *s;
    }
    ADD_FAILURE() << "the dialog got no WM_COMMAND " << id;
    static const dialog_snapshot none;
    return none;
}

void DialogFixture::SetUp() {
    zivo_test::reset_headless_screen(800, 600);
    // The window class outlives a single test, and registering the same name again would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "QzkDialogOwner";
        ASSERT_NE(RegisterClass(&wc), 0);
        registered = true;
    }
    owner = CreateWindow("QzkDialogOwner", "Zivo JPEG", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 780,
                         580, 0, 0, 0, nullptr);
    ASSERT_NE(owner, 0);
    drain();
    zivo_automation_set_failure_handler(on_script_failure);

    // Kept because code under test may change the current directory, which belongs to the whole
    // process.
    previous_directory_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "qzk-dialogs-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string itself, so pattern names the new directory
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // Links in the temporary path are resolved, so root_ matches paths that the system reports for
    // the same directory.
    root_ = std::filesystem::canonical(pattern).string();

    // The viewer as its start leaves it: the start and settings paths, both directories at the
    // tree, the default types, and the extensions the name records start with.
    qzk::viewer = qzk::viewer_state{};
    qzk::viewer.main_window = owner;
    lstrcpy(qzk::viewer.start_directory, root_.c_str());
    lstrcpy(qzk::viewer.settings_path, path("qzk.ini").c_str());
    qzk::settings_record& s = qzk::viewer.current_settings;
    lstrcpy(s.FileSrcDir, root_.c_str());
    lstrcpy(s.FileDstDir, root_.c_str());
    s.DispSrcTyp = 705;
    s.CompSrcTyp = 701;
    s.CompDstTyp = 705;
    s.ExpnSrcTyp = 705;
    s.ExpnDstTyp = 701;
    s.CompSample = 8;
    s.CompYQuant = 8;
    s.CompCQuant = 8;
    // Copied after the fields above are set, so the saved settings start out equal to the current
    // ones.
    qzk::viewer.saved_settings = s;
    lstrcpy(qzk::viewer.source_name.ext, ".bmp");
    lstrcpy(qzk::viewer.source_name.default_ext, ".bmp");
    lstrcpy(qzk::viewer.dest_name.ext, ".jpg");
    lstrcpy(qzk::viewer.dest_name.default_ext, ".jpg");
}

void DialogFixture::TearDown() {
    zivo_automation_start(nullptr, nullptr);
    // Taking the failures also empties the list, so one test's failures cannot turn up in the
    // next.
    EXPECT_EQ(take_failures(), std::vector<std::string>{}) << "script failures no test took";
    zivo_automation_set_failure_handler(nullptr);
    zivo_test::destroy_top_level_windows();
    drain();
    // The process leaves the temporary tree before it is removed. The error code passed to
    // remove_all keeps a failed removal from throwing.
    std::filesystem::current_path(previous_directory_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

// Runs one dialog from opening to end with the script driving it. DialogBox does not return until
// the dialog has ended, so the state and the script have to be in place before it is called.
dialog_run DialogFixture::run(const char* template_name, DLGPROC procedure,
                              const std::string& script, const char* screenshot,
                              int screenshot_command) {
    dialog_run result;
    g_run = run_state{};
    g_run.procedure = procedure;
    g_run.run = &result;
    g_run.screenshot = screenshot ? screenshot : "";
    g_run.screenshot_command = screenshot_command;
    // The line break in front closes a last script line that has none of its own; a surplus one
    // only makes a blank line, which the parser skips.
    std::string text = script + "\nexpect-text " + std::to_string(kSentinelId) + " -\n";
    zivo_automation_start(text.c_str(), template_name);
    result.result = DialogBox(0, template_name, owner, wrapped_procedure);
    // Drops whatever is left of the script, such as the sentinel line when the dialog closed in
    // time.
    zivo_automation_start(nullptr, nullptr);
    g_run = run_state{};
    // Messages still queued are dispatched before the failures are collected.
    drain();
    result.failures = take_failures();
    return result;
}

std::vector<std::string> DialogFixture::take_failures() {
    std::vector<std::string> failures;
    failures.swap(g_failures);
    return failures;
}

std::string DialogFixture::make_dir(const std::string& relative) const {
    std::filesystem::create_directories(path(relative));
    return path(relative);
}

std::string DialogFixture::path(const std::string& relative) const {
    return root_ + "/" + relative;
}

std::vector<uint8_t> colour_jpeg(int width, int height) {
    return fixtures::make_jpeg(fixtures::photo(width, height, 3), fixtures::baseline_settings(3));
}

std::vector<uint8_t> grey_jpeg(int width, int height) {
    return fixtures::make_jpeg(fixtures::photo(width, height, 1), fixtures::baseline_settings(1));
}

std::vector<uint8_t> tables_only_jpeg() {
    return fixtures::tables_only_stream(fixtures::baseline_settings(3));
}

// Builds a file header of 14 bytes, an information header of 40 and then the pixels. Rows are
// padded to a multiple of four bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives 16.
std::vector<uint8_t> bmp_24(int width, int height) {
    const uint32_t row = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixels = row * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    // Numbers are written low byte first, as the format requires, whatever the byte order of the
    // machine; 54 becomes 54, 0, 0, 0.
    auto put16 = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    put32(54 + pixels);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(pixels);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // The pattern also runs through the padding bytes, so these are not zero as a reader might
    // expect.
    for (uint32_t i = 0; i < pixels; ++i) out.push_back(static_cast<uint8_t>(i * 7));
    return out;
}

// The assertion leaves only this function, so a caller carries on after a failed write unless it
// checks for itself.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened gives an empty string. Binary mode keeps carriage returns as they
// are in the file.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives script lines that click the control for the focus, select its whole line with Home and
// Shift+End, and type over the selection. The text goes in unchanged, so a line break in it would
// start a new command.
std::string replace_text(int id, const std::string& text) {
    const std::string control = std::to_string(id);
    return "click " + control + "\nkey Home Shift+End\ntype " + control + " " + text + "\n";
}

}  // namespace qzk_test
