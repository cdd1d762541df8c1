// Shared ground of the pipeline tests: a headless screen with a main window standing in for the
// viewer's, message boxes answered by an automation script, files in a temporary folder, and
// the steps of loading that this part serves (query, header, pixel area, pixels).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_writers.h"
#include "platform/types.h"
#include "zivojpeg.h"

namespace pipeline_test {

// The command the message-box script posts once every expected box was answered.
constexpr int kBoxesDoneCommand = 9999;

// Message boxes shown while it lives are answered by a script: each expected text in turn
// (with OK). A box with another text or one more than expected is recorded and closed, so a
// test never waits on it. `before` runs first (for example "click 2" on the meter's Cancel).
class message_boxes {
  public:
    explicit message_boxes(const std::vector<std::string>& expected = {},
                           const std::string& before = "");
    ~message_boxes();
    // Empty when exactly the expected boxes came; else what went wrong.
    std::string failures();
};

// A headless screen, the viewer's main window and instance, and a temporary folder.
class PipelineTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A path in the temporary folder.
    std::string path(const std::string& name) const { return folder + "/" + name; }
    // Writes `bytes` to path(name) and returns that path.
    std::string write(const std::string& name, const Bytes& bytes) const;
    std::string folder;
    std::string start_directory;
};

// What loading did with a file, step by step as load_image takes them.
enum class load_outcome { loaded, query_refused, header_refused, no_room, short_pixels };

struct loaded_image {
    load_outcome outcome = load_outcome::query_refused;
    file_info info{};
    uint32_t file_image_size = 0;  // biSizeImage as read_image_header left it
    uint32_t bytes = 0;            // what read_image_pixels obtained
    BITMAPINFOHEADER header{};     // after reading the pixels
    Bytes colours;                 // the 1024-byte colour-table area
    Bytes pixels;                  // biSizeImage bytes
};

// Loads `path` as load_image does up to the pixels: the control block's query, the library's
// file query, read_image_header, pixel_area_size, the pixel area and read_image_pixels.
loaded_image load_like_viewer(const std::string& path);

// The bytes of a file, or empty.
Bytes read_bytes(const std::string& path);
// The names in a folder (sorted).
std::vector<std::string> folder_names(const std::string& folder);

}  // namespace pipeline_test
