// The meter around an expansion, with the real build/bin/gaugewin.dll: shown only for large
// images (the wait cursor otherwise), titled, placed and given its lines; found through the
// search path when it is not beside the program; Cancel ends the expansion with its message and
// leaves no output; a binding inside a running one leaves the outer module alone.
#include "meter_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "expand_file.h"
#include "fixtures.h"
#include "image_file.h"
#include "pipeline_support.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "viewer_dib.h"
#include "viewer_state.h"

namespace pipeline_test {
namespace {

using qzk::expand_file;
using qzk::viewer;

// Runs expansions and direct bindings against the real meter module and looks at the resulting
// windows, cursor, loaded module and files. Expansion tests go through expand_file, either with a
// row function that inspects the screen in mid-run or with a file destination that is cancelled.
// Binding tests call bind_meter_library and unbind_meter_library themselves, always in pairs,
// because the module must be unloaded again before the next case. The viewer state is global, so
// the fixture sets the fields these tests rely on each time.
constexpr char kMeterTitle[] = "Expand File";
constexpr int kLine1 = 103, kLine2 = 104, kLine3 = 105;

Bytes jpeg(int width, int height) {
    const fixtures::Image picture = fixtures::photo(width, height, 3, 5);
    return fixtures::make_jpeg(picture, fixtures::baseline_settings(3, {2, 2}));
}

std::string item_text(HWND dialog, int id) {
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// GetModuleHandle finds a module that is already loaded and neither loads it nor adds a reference,
// so asking does not disturb the result.
bool meter_module_loaded() {
    return GetModuleHandle("gaugewin.dll") != 0;
}

class MeterBinding : public PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        // The directory ends in a slash because the module's file name is appended to it directly.
        lstrcpy(viewer.program_directory, ZIVO_BIN_DIR "/");
        viewer.metering_threshold = qzk::kStartupMeteringThreshold;
        const char* path = std::getenv("PATH");
        // Copied at once, since a later setenv may invalidate the pointer that getenv returned.
        saved_path = path ? path : "";
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        PipelineTest::TearDown();
    }
    std::string saved_path;
};

// What the row destination saw in the middle of an expansion.
struct during_expansion {
    bool seen = false;
    HWND meter = 0;
    bool visible = false;
    RECT place{};
    std::string line1, line2, line3;
    bool wait_cursor = false;
} g_during;

// Stands in for row_writer as the row destination. It receives just the rows and the decoder
// state, so its findings go into the global g_during. Only the first call records them, while the
// meter or the wait cursor must be up; each call then passes on to row_writer so that the image is
// still stored.
void watching_writer(void* rows, jpeg_control* ctl) {
    if (!g_during.seen) {
        g_during.seen = true;
        g_during.meter = FindWindow(nullptr, kMeterTitle);
        if (g_during.meter) {
            g_during.visible = IsWindowVisible(g_during.meter);
            GetWindowRect(g_during.meter, &g_during.place);
            g_during.line1 = item_text(g_during.meter, kLine1);
            g_during.line2 = item_text(g_during.meter, kLine2);
            g_during.line3 = item_text(g_during.meter, kLine3);
        }
        g_during.wait_cursor = GetCursor() == LoadCursor(0, IDC_WAIT);
    }
    qzk::row_writer(rows, ctl);
}

TEST_F(MeterBinding, LargeImagesAreMeteredSmallOnesGetTheWaitCursor) {
    // The two sizes lie on either side of the startup threshold set by the fixture.
    const struct {
        int side;
        bool metered;
    } cases[] = {{100, false}, {200, true}};
    for (const auto& c : cases) {
        const Bytes file = jpeg(c.side, c.side);
        const std::string source = write("photo.jpg", file);
        const uint32_t row = qzk::dib_row_size(c.side, 24);
        // For side 200 a row is 600 bytes, so the block holds 40 + 1024 + 120000 bytes. The vector
        // starts as zeros, which leaves the header fields not set below, such as the compression,
        // at zero.
        std::vector<uint8_t> block(40 + 1024 + size_t(row) * c.side);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        header->biSize = 40;
        header->biWidth = c.side;
        header->biHeight = c.side;
        header->biBitCount = 24;
        header->biSizeImage = row * c.side;
        qzk::dib_descriptor d;
        d.header = header;
        // Rows are stored from the start of the pixel area, and block must outlive the expansion
        // because d points into it.
        d.next_row = qzk::dib_pixels(header);
        d.row_size = row;
        // Clears seen as well; otherwise the second case would be judged by what the first one
        // saw.
        g_during = {};
        message_boxes boxes;
        // With DestFunction the destination argument is a function's address passed as void*, and
        // the descriptor goes along as the last argument.
        ASSERT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              reinterpret_cast<void*>(&watching_writer), DestFunction, &d),
                  1)
            << c.side;
        EXPECT_EQ(boxes.failures(), "") << c.side;
        ASSERT_TRUE(g_during.seen);
        EXPECT_EQ(g_during.meter != 0, c.metered) << c.side;
        // Exactly one of the two signs is expected: the meter or the wait cursor, never both.
        EXPECT_EQ(g_during.wait_cursor, !c.metered) << c.side;
        if (c.metered) {
            EXPECT_TRUE(g_during.visible);
            EXPECT_EQ(g_during.place.left, 160);
            EXPECT_EQ(g_during.place.top, 60);
            EXPECT_EQ(g_during.line2, "Size:  " + std::to_string(file.size()) + " bytes");
            EXPECT_EQ(g_during.line3, "");
        }
        // Afterwards: no meter, the module freed, the arrow back.
        EXPECT_EQ(FindWindow(nullptr, kMeterTitle), 0) << c.side;
        EXPECT_FALSE(meter_module_loaded()) << c.side;
        EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW)) << c.side;
    }
}

TEST_F(MeterBinding, LinesNameTheFileAndItsSizeWithinForty) {
    // The content is not a JPEG, which does not matter here: binding the meter needs the file's
    // name and size and decodes nothing.
    write("sized.jpg", Bytes(123456, 0x55));
    std::string deep = folder;
    while (deep.size() < 120) deep += "/" + std::string(20, 'd');
    std::filesystem::create_directories(deep);
    const std::string long_name = deep + "/far.jpg";
    ASSERT_TRUE(fixtures::write_file(long_name, {1, 2, 3}));
    // The relative names in the table are looked up from this folder.
    ASSERT_EQ(_chdir(folder.c_str()), 0);
    // The missing file leaves the number empty, so the spaces on both sides of it meet and three
    // stand before "bytes".
    const struct {
        const char* name;
        std::string file, line1, line2;
    } cases[] = {
        {"123456 bytes", "sized.jpg", "File:  sized.jpg", "Size:  123456 bytes"},
        {"long path: its end after ...", long_name,
         "File:  ..." + long_name.substr(long_name.size() - 29), "Size:  3 bytes"},
        {"missing file: no number", "missing.jpg", "File:  missing.jpg", "Size:   bytes"},
    };
    for (const auto& c : cases) {
        HWND meter = qzk::bind_meter_library(kMeterTitle, viewer.main_window, viewer.instance,
                                             c.file.c_str());
        ASSERT_NE(meter, 0) << c.name;
        qzk::show_meter();
        EXPECT_EQ(item_text(meter, kLine1), c.line1) << c.name;
        EXPECT_EQ(item_text(meter, kLine2), c.line2) << c.name;
        char caption[64] = "";
        GetWindowText(meter, caption, sizeof caption);
        EXPECT_STREQ(caption, kMeterTitle) << c.name;
        qzk::unbind_meter_library(meter);
        // Unbinding must both destroy the window and unload the module, or the next case would
        // start with a meter already bound.
        EXPECT_FALSE(IsWindow(meter)) << c.name;
        EXPECT_FALSE(meter_module_loaded()) << c.name;
    }
    // 7 characters of "File:  ", 3 dots and the last 29 characters of the path make 39.
    EXPECT_EQ(cases[1].line1.size(), 39u);  // the meter's line holds 39 characters
}

TEST_F(MeterBinding, ModuleFoundOnlyThroughTheSearchPathIsLoadedFromThere) {
    const std::string searched = path("searched");
    std::filesystem::create_directories(searched);
    // The program directory exists but holds no module, so the lookup there fails and has to go on
    // to the search path.
    std::filesystem::create_directories(path("program"));
    std::filesystem::copy_file(ZIVO_BIN_DIR "/gaugewin.dll", searched + "/gaugewin.dll");
    lstrcpy(viewer.program_directory, (path("program") + "/").c_str());
    // Replaces the whole path, so a copy of the module elsewhere on it cannot be the one found.
    // TearDown restores it.
    setenv("PATH", searched.c_str(), 1);
    message_boxes boxes;
    HWND meter = qzk::bind_meter_library(kMeterTitle, viewer.main_window, viewer.instance, "a.jpg");
    ASSERT_NE(meter, 0);
    char loaded[260] = "";
    GetModuleFileName(GetModuleHandle("gaugewin.dll"), loaded, sizeof loaded);
    // Both sides are made canonical so that two spellings of the same file compare equal.
    EXPECT_EQ(std::filesystem::canonical(loaded),
              std::filesystem::canonical(searched + "/gaugewin.dll"));
    qzk::unbind_meter_library(meter);
    EXPECT_FALSE(meter_module_loaded());
    EXPECT_EQ(boxes.failures(), "");
}

TEST_F(MeterBinding, CancelEndsTheExpansionAndLeavesNoOutput) {
    const std::string source = write("photo.jpg", jpeg(400, 300));
    lstrcpy(viewer.current_file, source.c_str());
    const Bytes existing = pattern(777, 9);
    const struct {
        const char* name;
        bool destination_exists;
    } cases[] = {{"new destination", false}, {"existing destination", true}};
    for (const auto& c : cases) {
        const std::string destination = path("photo.bmp");
        // Removes what the previous case may have left, so that each case starts from the state it
        // names.
        std::filesystem::remove(destination);
        if (c.destination_exists) write("photo.bmp", existing);
        // Taken before the expansion and compared afterwards: a cancelled run must release all the
        // global memory it allocated.
        const unsigned blocks = zivo_global_block_count();
        // The expected message quotes the full source path, so a shortened name from the library
        // would not match.
        message_boxes boxes({"Expansion Aborted: \"" + source + "\""}, "click 2");
        EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              const_cast<char*>(destination.c_str()), DestFile, nullptr),
                  0)
            << c.name;
        EXPECT_EQ(boxes.failures(), "") << c.name;
        EXPECT_EQ(zivo_global_block_count(), blocks) << c.name;
        EXPECT_EQ(FindWindow(nullptr, kMeterTitle), 0) << c.name;
        if (c.destination_exists) {
            // A cancelled run must not touch an earlier file of the same name; its 777 bytes have
            // to come back unchanged.
            EXPECT_EQ(read_bytes(destination), existing) << c.name;
            // Listing the whole folder also shows up any temporary file left beside the
            // destination.
            EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"photo.bmp", "photo.jpg"}))
                << c.name;
        } else {
            EXPECT_EQ(folder_names(folder), std::vector<std::string>{"photo.jpg"}) << c.name;
        }
    }
}

TEST_F(MeterBinding, BindingInsideARunningOneLeavesTheOuterModule) {
    HWND outer = qzk::bind_meter_library(kMeterTitle, viewer.main_window, viewer.instance, "a.jpg");
    ASSERT_NE(outer, 0);
    // A second binding while one is active yields no window, and 0 is then what the nested caller
    // hands to the unbinding.
    EXPECT_EQ(qzk::bind_meter_library(kMeterTitle, viewer.main_window, viewer.instance, "b.jpg"),
              0);
    qzk::unbind_meter_library(0);  // the nested expansion's unbinding
    // Unbinding 0 must be harmless to the outer meter: its window and module stay until the outer
    // handle itself is unbound.
    EXPECT_TRUE(IsWindow(outer));
    EXPECT_TRUE(meter_module_loaded());
    qzk::unbind_meter_library(outer);
    EXPECT_FALSE(IsWindow(outer));
    EXPECT_FALSE(meter_module_loaded());
}

}  // namespace
}  // namespace pipeline_test
