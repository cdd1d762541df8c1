// With no gaugewin.dll beside the program, in the working directory or on the search path, the
// first metered expansion says so and runs without a meter; later ones say nothing. A program
// of its own: the missing module is remembered for the rest of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "expand_file.h"
#include "fixtures.h"
#include "pipeline_support.h"
#include "platform/kernel.h"
#include "viewer_state.h"

namespace pipeline_test {
namespace {

using qzk::viewer;

class MeterMissing : public PipelineTest {};

TEST_F(MeterMissing, SaidOnceThenExpansionsRunWithoutAMeter) {
    std::filesystem::create_directories(path("program"));
    std::filesystem::create_directories(path("nothing"));
    lstrcpy(viewer.program_directory, (path("program") + "/").c_str());
    const char* old_path = std::getenv("PATH");
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", path("nothing").c_str(), 1);
    ASSERT_EQ(_chdir(folder.c_str()), 0);
    const fixtures::Image picture = fixtures::photo(200, 200, 3, 3);
    const std::string source =
        write("photo.jpg", fixtures::make_jpeg(picture, fixtures::baseline_settings(3)));
    const std::vector<std::vector<std::string>> messages = {
        {"GAUGEWIN.DLL file missing\nMetering Not Available"}, {}};
    for (size_t i = 0; i < messages.size(); ++i) {
        const std::string destination = path("photo" + std::to_string(i) + ".bmp");
        message_boxes boxes(messages[i]);
        EXPECT_EQ(qzk::expand_file(viewer.main_window, source.c_str(), SourceFile,
                                   const_cast<char*>(destination.c_str()), DestFile, nullptr),
                  1)
            << i;
        EXPECT_EQ(boxes.failures(), "") << i;
        EXPECT_GT(read_bytes(destination).size(), 200u * 200u * 3u) << i;
    }
    setenv("PATH", saved.c_str(), 1);
}

}  // namespace
}  // namespace pipeline_test
