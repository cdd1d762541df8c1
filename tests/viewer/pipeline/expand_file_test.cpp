// expand_file and the JPEG path of loading: pictures equal to the library's own BMP output,
// directly into the DIB and row by row through row_writer, the buffer layouts at the split
// size, the refusals and their messages, output files that a failure never harms, nested
// expansions, and paths longer than the library's names.
#include "expand_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "expansion_buffers.h"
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

// A threshold so high that nothing here is metered (the meter has its own tests).
constexpr uint32_t kNoMeter = 0x40000000;

Bytes jpeg(int width, int height, int components, fixtures::Sampling luma = {2, 2},
           uint32_t seed = 1) {
    const fixtures::Image picture = fixtures::photo(width, height, components, seed);
    return fixtures::make_jpeg(picture, fixtures::baseline_settings(components, luma));
}

uint32_t le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// The library's own BMP of a JPEG file, written by `zivojpeg expand`.
Bytes library_bmp(const std::string& source, const std::string& bmp) {
    const std::string command =
        std::string(ZIVO_BIN_DIR "/zivojpeg expand -q '") + source + "' '" + bmp + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return read_bytes(bmp);
}

class ExpandFile : public PipelineTest {
  protected:
    void SetUp() override {
        PipelineTest::SetUp();
        viewer.metering_threshold = kNoMeter;
    }
};

TEST_F(ExpandFile, JpegIntoTheDibEqualsTheLibrarysBmpDirectlyAndRowByRow) {
    const struct {
        const char* name;
        int width, height, components;
        fixtures::Sampling luma;
        uint16_t bits;
    } cases[] = {
        {"colour_2x2.jpg", 37, 21, 3, {2, 2}, 24},  // 16-row strips
        {"colour_2x1.jpg", 30, 19, 3, {2, 1}, 24},
        {"colour_1x1.jpg", 9, 40, 3, {1, 1}, 24},
        {"grey.jpg", 29, 13, 1, {1, 1}, 8},
    };
    for (const auto& c : cases) {
        const std::string source =
            write(c.name, jpeg(c.width, c.height, c.components, c.luma, c.width));
        const Bytes bmp = library_bmp(source, path("oracle.bmp"));
        ASSERT_GT(bmp.size(), 54u) << c.name;
        const Bytes expected(bmp.begin() + le32(bmp, 10), bmp.end());
        for (bool by_rows : {false, true}) {
            viewer.row_callback_mode = by_rows;
            const loaded_image got = load_like_viewer(source);
            ASSERT_EQ(got.outcome, load_outcome::loaded) << c.name << " rows " << by_rows;
            EXPECT_EQ(got.header.biBitCount, c.bits) << c.name;
            EXPECT_EQ(got.header.biClrUsed, 0u) << c.name;
            EXPECT_EQ(got.header.biSizeImage, expected.size()) << c.name;
            EXPECT_EQ(got.pixels, expected) << c.name << " rows " << by_rows;
            if (c.bits == 8) {
                const Bytes ramp(bmp.begin() + 54, bmp.begin() + 54 + 1024);
                EXPECT_EQ(got.colours, ramp) << c.name << " rows " << by_rows;
            }
        }
    }
    viewer.row_callback_mode = false;
}

TEST_F(ExpandFile, TablesOnlyJpegSaysAbbreviatedFormat) {
    const std::string tables =
        write("tables.jpg", fixtures::tables_only_stream(fixtures::baseline_settings(3)));
    {
        message_boxes boxes({"Abbreviated Format - Table Data"});
        const loaded_image got = load_like_viewer(tables);
        EXPECT_EQ(got.outcome, load_outcome::loaded);  // the load counts as done
        EXPECT_EQ(got.bytes, 1u);
        EXPECT_EQ(boxes.failures(), "");
    }
    message_boxes boxes({"Abbreviated Format - Table Data"});
    const std::string out = path("tables.bmp");
    EXPECT_EQ(expand_file(viewer.main_window, tables.c_str(), SourceFile,
                          const_cast<char*>(out.c_str()), DestFile, nullptr),
              0);
    EXPECT_EQ(boxes.failures(), "");
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"tables.jpg"});
}

TEST_F(ExpandFile, BmpSourceIsNotJpegAndNothingIsAllocated) {
    bmp_layout layout;
    layout.width = 4;
    layout.height = 4;
    const std::string bmp = write("picture.bmp", bmp_file(layout, {}, pattern(48, 1)));
    const std::string out = path("out.tif");
    const unsigned blocks = zivo_global_block_count();
    message_boxes boxes({"Selected file is not JPEG"});
    EXPECT_EQ(expand_file(viewer.main_window, bmp.c_str(), SourceFile,
                          const_cast<char*>(out.c_str()), DestFile, nullptr),
              0);
    EXPECT_EQ(boxes.failures(), "");
    EXPECT_EQ(zivo_global_block_count(), blocks);
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"picture.bmp"});
}

TEST_F(ExpandFile, StripOfExactly65530BytesIsOneBlockAndOneMoreIsEightWithATable) {
    const struct {
        uint32_t strip;
        int blocks;
        uint32_t each;
        bool table;
    } cases[] = {
        {65530, 1, 65530, false},
        {65531, 8, 8192, true},
        {240000, 8, 30000, true},
    };
    for (const auto& c : cases) {
        const unsigned before = zivo_global_block_count();
        {
            qzk::expansion_buffers buffers;
            ASSERT_TRUE(qzk::allocate_expansion_buffers(&buffers, 2048, c.strip)) << c.strip;
            int count = 0;
            for (int i = 0; i < qzk::kStripBlocks; ++i)
                if (buffers.strip[i]) {
                    ++count;
                    EXPECT_EQ(GlobalSize(buffers.strip[i]), c.each) << c.strip;
                }
            EXPECT_EQ(count, c.blocks) << c.strip;
            void* handed = qzk::strip_buffer_for_library(buffers);
            EXPECT_EQ(handed == static_cast<void*>(buffers.strip_table), c.table) << c.strip;
            if (!c.table) {
                EXPECT_EQ(handed, buffers.strip_table[0]) << c.strip;
            }
            EXPECT_EQ(qzk::strip_buffer_size(buffers), c.each * c.blocks) << c.strip;
        }
        EXPECT_EQ(zivo_global_block_count(), before) << c.strip;
    }
    // Nothing wanted is a failure; a failed block gives everything of the call back.
    qzk::expansion_buffers none;
    EXPECT_FALSE(qzk::allocate_expansion_buffers(&none, 0, 0));
    const unsigned before = zivo_global_block_count();
    zivo_fail_next_allocations(1);
    EXPECT_FALSE(qzk::allocate_expansion_buffers(&none, 2048, 65531));
    EXPECT_EQ(zivo_global_block_count(), before);
}

// The row destination of the split test: records how the library hands over the rows, and
// stores them with the viewer's row_writer.
struct strip_record {
    uint32_t strip_size = 0;
    bool rows_are_strip_buffer = true;
    int calls = 0;
} g_strip;

void recording_writer(void* rows, jpeg_control* ctl) {
    g_strip.strip_size = ctl->strip_buf_size;
    if (rows != ctl->strip_buf) g_strip.rows_are_strip_buffer = false;
    ++g_strip.calls;
    qzk::row_writer(rows, ctl);
}

TEST_F(ExpandFile, RowsThroughTheSplitStripGiveTheSamePicture) {
    // The library's strip sizes for the viewer's destinations are 8 or 16 padded rows, so
    // multiples of 32: 65530 and 65531 themselves are met only by the allocation above. Grey
    // rows of 8188 bytes make the largest single strip, 65504 bytes; 8192 of them the smallest
    // split one, 65536.
    const struct {
        int width;
        uint32_t strip;
    } cases[] = {{8188, 65504}, {8192, 65536}};
    for (const auto& c : cases) {
        const std::string source = write("wide.jpg", jpeg(c.width, 12, 1, {1, 1}));
        viewer.row_callback_mode = false;
        const loaded_image direct = load_like_viewer(source);
        ASSERT_EQ(direct.outcome, load_outcome::loaded) << c.width;
        // Row by row through the recording writer into a DIB laid out as loading lays it out.
        const uint32_t row = qzk::dib_row_size(c.width, 8);
        std::vector<uint8_t> block(40 + 1024 + row * 12);
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
        *header = direct.header;
        header->biSizeImage = row * 12;
        qzk::dib_descriptor d;
        d.header = header;
        d.next_row = qzk::dib_pixels(header);
        d.row_size = row;
        g_strip = {};
        ASSERT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              reinterpret_cast<void*>(&recording_writer), DestFunction, &d),
                  1);
        EXPECT_EQ(g_strip.strip_size, c.strip);
        EXPECT_EQ(g_strip.calls, 2) << c.width;  // 12 rows: two groups of 8
        // The contiguous strip is handed over as the strip buffer itself; the split one as
        // the table the control block points at.
        EXPECT_TRUE(g_strip.rows_are_strip_buffer) << c.width;
        // Stored from the top downwards, the rows are the flipped DIB.
        std::vector<uint8_t> rows(qzk::dib_pixels(header), qzk::dib_pixels(header) + row * 12);
        std::vector<uint8_t> flipped(rows.size());
        for (int y = 0; y < 12; ++y)
            std::memcpy(&flipped[size_t(11 - y) * row], &rows[size_t(y) * row], row);
        EXPECT_EQ(flipped, direct.pixels) << c.width;
    }
}

TEST_F(ExpandFile, BuffersThatCannotBeHadSayUnableToAllocate) {
    const std::string source = write("photo.jpg", jpeg(40, 30, 3));
    const std::string out = path("photo.bmp");
    const unsigned blocks = zivo_global_block_count();
    message_boxes boxes({"unable to allocate memory"});
    zivo_fail_next_allocations(1);
    EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                          const_cast<char*>(out.c_str()), DestFile, nullptr),
              0);
    EXPECT_EQ(boxes.failures(), "");
    EXPECT_EQ(zivo_global_block_count(), blocks);
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"photo.jpg"});
}

TEST_F(ExpandFile, OutputFilesAreReplacedOnlyByAFinishedExpansion) {
    const Bytes good = jpeg(48, 40, 3);
    const std::string source = write("photo.jpg", good);
    const std::string destination = path("photo.bmp");
    lstrcpy(viewer.current_file, source.c_str());
    const Bytes expected = library_bmp(source, path("oracle.bmp"));
    std::filesystem::remove(path("oracle.bmp"));

    // A new destination.
    {
        message_boxes boxes;
        EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              const_cast<char*>(destination.c_str()), DestFile, nullptr),
                  1);
        EXPECT_EQ(boxes.failures(), "");
    }
    EXPECT_EQ(read_bytes(destination), expected);
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));

    // A failed expansion leaves the existing destination as it was, and no new file.
    const Bytes before = pattern(500, 3);
    write("photo.bmp", before);
    write("photo.jpg", Bytes(good.begin(), good.begin() + good.size() / 2));
    {
        message_boxes boxes({"Expansion Failed: \"" + source + "\""});
        EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              const_cast<char*>(destination.c_str()), DestFile, nullptr),
                  0);
        EXPECT_EQ(boxes.failures(), "");
    }
    EXPECT_EQ(read_bytes(destination), before);
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));

    // A finished one replaces it, keeping its permissions.
    write("photo.jpg", good);
    ASSERT_EQ(chmod(destination.c_str(), 0640), 0);
    {
        message_boxes boxes;
        EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                              const_cast<char*>(destination.c_str()), DestFile, nullptr),
                  1);
        EXPECT_EQ(boxes.failures(), "");
    }
    EXPECT_EQ(read_bytes(destination), expected);
    struct stat st;
    ASSERT_EQ(stat(destination.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));

    // A JPEG DIB expanded into its own file name: the library refuses it before writing, and
    // the picture stays whole.
    fixtures::DibOptions options;
    options.width = 48;
    options.height = 40;
    const Bytes dib_file = fixtures::jpeg_dib_file(good, options);
    const std::string own = write("own.bmp", dib_file);
    lstrcpy(viewer.current_file, own.c_str());
    {
        message_boxes boxes({"Expansion Failed: \"" + own + "\""});
        EXPECT_EQ(expand_file(viewer.main_window, own.c_str(), SourceFile,
                              const_cast<char*>(own.c_str()), DestFile, nullptr),
                  0);
        EXPECT_EQ(boxes.failures(), "");
    }
    EXPECT_EQ(viewer.query_block.status, JPEG_BAD_DESTINATION);
    EXPECT_EQ(read_bytes(own), dib_file);
}

// A writer that tries to start an expansion from inside the running one, as a command run by
// the meter's message pump would.
struct nested_record {
    std::string source, destination;
    int result = -1;
    bool block_untouched = false;
} g_nested;

void nesting_writer(void* rows, jpeg_control* ctl) {
    if (g_nested.result < 0) {
        jpeg_control before;
        std::memcpy(&before, &viewer.query_block, sizeof before);
        g_nested.result =
            expand_file(viewer.main_window, g_nested.source.c_str(), SourceFile,
                        const_cast<char*>(g_nested.destination.c_str()), DestFile, nullptr);
        g_nested.block_untouched = std::memcmp(&before, &viewer.query_block, sizeof before) == 0;
    }
    qzk::row_writer(rows, ctl);
}

TEST_F(ExpandFile, ExpansionStartedInsideARunningOneIsRefusedSilently) {
    const std::string source = write("photo.jpg", jpeg(24, 24, 3));
    g_nested = {};
    g_nested.source = source;
    g_nested.destination = path("nested.bmp");
    std::vector<uint8_t> block(40 + 1024 + 72 * 24);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = 40;
    header->biWidth = 24;
    header->biHeight = 24;
    header->biBitCount = 24;
    header->biSizeImage = 72 * 24;
    qzk::dib_descriptor d;
    d.header = header;
    d.next_row = qzk::dib_pixels(header);
    d.row_size = 72;
    message_boxes boxes;
    EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                          reinterpret_cast<void*>(&nesting_writer), DestFunction, &d),
              1);
    EXPECT_EQ(boxes.failures(), "");
    EXPECT_EQ(g_nested.result, 0);
    EXPECT_TRUE(g_nested.block_untouched);
    EXPECT_FALSE(viewer.expansion_running);
    EXPECT_EQ(folder_names(folder), std::vector<std::string>{"photo.jpg"});
}

TEST_F(ExpandFile, JpegUnderA200CharacterPathExpandsIntoAFileAndIntoTheDib) {
    std::string dir = folder;
    while (dir.size() < 200) dir += "/" + std::string(40, 'p');
    std::filesystem::create_directories(dir);
    ASSERT_GE(dir.size(), 200u);
    const Bytes picture = jpeg(33, 17, 3);
    const std::string short_source = write("short.jpg", picture);
    const Bytes expected = library_bmp(short_source, path("oracle.bmp"));
    const std::string source = dir + "/photo.jpg";
    ASSERT_TRUE(fixtures::write_file(source, picture));
    const std::string destination = dir + "/photo.bmp";
    lstrcpy(viewer.current_file, source.c_str());
    message_boxes boxes;
    EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                          const_cast<char*>(destination.c_str()), DestFile, nullptr),
              1);
    EXPECT_EQ(read_bytes(destination), expected);
    for (bool by_rows : {false, true}) {
        viewer.row_callback_mode = by_rows;
        const loaded_image got = load_like_viewer(source);
        ASSERT_EQ(got.outcome, load_outcome::loaded) << by_rows;
        EXPECT_EQ(got.pixels, Bytes(expected.begin() + 54, expected.end())) << by_rows;
    }
    viewer.row_callback_mode = false;
    EXPECT_EQ(boxes.failures(), "");
    char* cwd = _getcwd(nullptr, 0);
    EXPECT_EQ(std::string(cwd ? cwd : ""), start_directory);  // put back after each request
    std::free(cwd);

    // A destination far from the source: below their shared folder the names are still longer
    // than the library takes, and the expansion is refused rather than given a cut name.
    std::string apart = folder + "/apart";
    while (apart.size() < 200) apart += "/" + std::string(40, 'q');
    std::filesystem::create_directories(apart);
    const std::string far_destination = apart + "/photo.bmp";
    message_boxes refused({"Path too long for the JPEG library: \"" + source + "\""});
    EXPECT_EQ(expand_file(viewer.main_window, source.c_str(), SourceFile,
                          const_cast<char*>(far_destination.c_str()), DestFile, nullptr),
              0);
    EXPECT_EQ(refused.failures(), "");
    EXPECT_TRUE(folder_names(apart).empty());
}

}  // namespace
}  // namespace pipeline_test
