// The shared ground of the pipeline tests.
#include "pipeline_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "fixtures.h"
#include "image_file.h"
#include "library_names.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/screen.h"
#include "platform/user.h"
#include "test_windows.h"
#include "viewer_dib.h"
#include "viewer_state.h"

namespace pipeline_test {
namespace {

// Gathers what record_failure reports until message_boxes::failures reads it. It is shared by the
// whole file, so constructing a second message_boxes discards what the first collected.
std::string g_failures;
// Turns true only when the main window receives the command that the script posts after its last
// expected click.
bool g_boxes_done = false;

LRESULT main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && wparam == kBoxesDoneCommand) {
        g_boxes_done = true;
        return 0;
    }
    return DefWindowProc(window, message, wparam, lparam);
}

// A failed expectation of the script: recorded, and a box still shown is closed.
void record_failure(int, const char* message) {
    g_failures += std::string(message) + "\n";
    // The close is posted, not sent, so this handler returns to the script before the box acts on
    // it. Without it the modal box would keep the test waiting.
    if (HWND box = FindWindow("#32770msgbox", nullptr)) PostMessage(box, WM_CLOSE, 0, 0);
}

// The script is read line by line, so a line break inside a message must become the two characters
// \n. Quotes and backslashes get a backslash in front so that they don't end or alter the quoted
// text.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
    }
    return out + "\"";
}

void drain() {
    zivo_test::drain_messages();
}

// Lives at file level so that the pointer handed to zivo_automation_start still points at valid
// text after the constructor returns.
std::string script_text;

}  // namespace

message_boxes::message_boxes(const std::vector<std::string>& expected, const std::string& before) {
    g_failures.clear();
    g_boxes_done = false;
    script_text = before;
    // Closes the last line of `before`; otherwise the first generated directive would be joined to
    // it.
    if (!script_text.empty() && script_text.back() != '\n') script_text += '\n';
    for (const std::string& text : expected)
        script_text += "wait\nexpect-message " + quoted(text) + "\nclick 1\n";
    // Stands after the last click, so g_boxes_done can't be set while an expected box is still
    // unanswered.
    script_text += "command " + std::to_string(kBoxesDoneCommand) + "\n";
    // No box should ever match this text. A surplus box therefore fails the expectation, and
    // record_failure notes and closes it.
    script_text += "wait\nexpect-message " + quoted("(no further message box)") + "\n";
    zivo_automation_set_failure_handler(record_failure);
    zivo_automation_start(script_text.c_str(), "boxes");
}

message_boxes::~message_boxes() {
    // Reverses the constructor's order, so the failure handler is in place for as long as the
    // script is.
    zivo_automation_start(nullptr, nullptr);
    zivo_automation_set_failure_handler(nullptr);
}

std::string message_boxes::failures() {
    drain();  // lets the script post its last command once the expected boxes are done
    std::string result = g_failures;
    if (!g_boxes_done) result += "not every expected message box was shown\n";
    return result;
}

void PipelineTest::SetUp() {
    setenv("ZIVO_PRESENTER", "headless", 1);
    zivo_test::reset_headless_screen(1024, 768);
    // A window class stays registered for the whole process while SetUp runs once per test, and
    // registering the name again would fail. The flag is set after the assertion, so a failed
    // attempt is repeated by the next test.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = main_window_proc;
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        wc.lpszClassName = "PipelineMain";
        ASSERT_NE(RegisterClass(&wc), 0);
        registered = true;
    }
    // The viewer state is global; resetting it keeps one test's file name, query block and window
    // from reaching the next.
    qzk::viewer = qzk::viewer_state{};
    qzk::viewer.instance = zivo_program_instance();
    qzk::viewer.main_window =
        CreateWindow("PipelineMain", "Zivo JPEG", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480,
                     0, 0, qzk::viewer.instance, nullptr);
    ASSERT_NE(qzk::viewer.main_window, 0);
    drain();
    // The library sets itself up (its table memory) at its first call, not inside a test's
    // count of global blocks.
    jpeg_control warm{};
    jpeg_dll_query(&warm);
    folder = fixtures::make_temp_dir("pipeline");
    ASSERT_FALSE(folder.empty());
    char* cwd = _getcwd(nullptr, 0);
    start_directory = cwd ? cwd : "";
    std::free(cwd);
}

void PipelineTest::TearDown() {
    // A test may have changed into the temporary folder, so the old directory is restored before
    // that folder is removed.
    _chdir(start_directory.c_str());
    zivo_test::destroy_top_level_windows();
    drain();
    fixtures::remove_temp_dir(folder);
}

std::string PipelineTest::write(const std::string& name, const Bytes& bytes) const {
    const std::string p = path(name);
    EXPECT_TRUE(fixtures::write_file(p, bytes)) << p;
    return p;
}

loaded_image load_like_viewer(const std::string& path) {
    using namespace qzk;
    // The outcome starts as query_refused, so the early returns below that don't set it report a
    // refused query, including a file that cannot be opened.
    loaded_image result;
    lstrcpy(viewer.displayed_file, path.c_str());
    jpeg_control& q = viewer.query_block;
    // The query block belongs to the global viewer state, so values from an earlier load are
    // cleared first.
    q.src_type = SourceFile;
    q.in_buf = nullptr;
    q.strip_buf = nullptr;
    q.in_buf_size = 0;
    q.strip_buf_size = 0;
    q.info = nullptr;
    q.status = JPEG_OK;
    int16_t queried;
    {
        library_names names(path.c_str());
        if (!names.ready()) return result;
        q.src = const_cast<char*>(names.name(0));
        jpeg_dll_query(&q);
        queried = jdll_QZFileQuery(names.name(0), &result.info);
        // Points the block away from the name held by `names`, which is destroyed at the end of
        // this scope.
        q.src = viewer.displayed_file;
    }
    if (queried == -1) return result;
    OFSTRUCT opened;
    HFILE file = OpenFile(path.c_str(), &opened, OF_READ);
    if (file == HFILE_ERROR) return result;
    HGLOBAL dib = read_image_header(file, result.info);
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    if (!header) {
        _lclose(file);
        result.outcome = load_outcome::header_refused;
        return result;
    }
    // Saved now because biSizeImage is overwritten with the computed size below, and the final
    // check needs the file's own figure.
    result.file_image_size = header->biSizeImage;
    uint32_t size = 0;
    const bool room = pixel_area_size(*header, result.info, &size);
    // A locked block can't be moved, so it is unlocked before growing. The old header pointer is
    // then stale and is fetched again.
    GlobalUnlock(dib);
    HGLOBAL grown = room ? GlobalReAlloc(dib, kInfoHeaderSize + kColourTableSize + size,
                                         GMEM_MOVEABLE | GMEM_ZEROINIT)
                         : 0;
    if (!grown) {
        _lclose(file);
        // A failed reallocation leaves the original block valid, so it still has to be freed here.
        GlobalFree(dib);
        result.outcome = load_outcome::no_room;
        return result;
    }
    dib = grown;
    header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
    header->biSizeImage = size;
    result.bytes =
        read_image_pixels(viewer.main_window, &file, header, result.info, result.file_image_size);
    // The reader gets the handle by address and may leave HFILE_ERROR in it; only a handle still
    // open is closed.
    if (file != HFILE_ERROR) _lclose(file);
    result.header = *header;
    const uint8_t* colours = dib_colour_area(header);
    result.colours.assign(colours, colours + kColourTableSize);
    const uint8_t* pixels = dib_pixels(header);
    result.pixels.assign(pixels, pixels + header->biSizeImage);
    GlobalUnlock(dib);
    GlobalFree(dib);
    // The test for zero catches a header whose image size is 0: with nothing read, 0 < 0 is false
    // and the load would count as complete.
    result.outcome = result.bytes < result.file_image_size || result.bytes == 0
                         ? load_outcome::short_pixels
                         : load_outcome::loaded;
    return result;
}

Bytes read_bytes(const std::string& path) {
    auto bytes = fixtures::read_file(path);
    return bytes ? *bytes : Bytes{};
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a folder that can't be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order; sorting makes the result comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pipeline_test
