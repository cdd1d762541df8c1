// Sources that are no regular files: a FIFO, a socket, an endless device behind a link (and a
// device node, for a test running as root) named as an image are refused at once by every entry
// that opens a file, with "File Access Error", never read forever.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../kernel/special_files.h"
#include "platform/kernel.h"
#include "safety_support.h"
#include "zivojpeg.h"

namespace {

using safety::scratch_dir;
namespace fs = std::filesystem;

TEST(Inputs, NoRegularFileIsReadAsAnImage) {
    scratch_dir dir;
    ASSERT_TRUE(make_fifo(dir.file("fifo.jpg")));
    ASSERT_TRUE(make_socket(dir.file("socket.bmp")));
    fs::create_symlink("/dev/zero", dir.file("zero.jpg"));
    fs::create_symlink("fifo.jpg", dir.file("fifo-link.tif"));
    std::vector<std::string> names = {"fifo.jpg", "socket.bmp", "zero.jpg", "fifo-link.tif"};
    if (may_make_devices() && make_character_device(dir.file("device.jpg"), 5))
        names.push_back("device.jpg");
    std::string destination = dir.file("out.bmp");
    TimeBound bound(30);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::string path = dir.file(name);
        jpeg_control ctl{};
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(path.c_str());
        EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_FILE_ACCESS);
        EXPECT_EQ(std::string(jdll_GetLastMessage()),
                  "  abort - unable to open file: " + path + "\n");
        file_info info{};
        EXPECT_EQ(jdll_QZFileQuery(path.c_str(), &info), -1);
        EXPECT_EQ(JDLL_SEEKFILEPIXELS(path.c_str()), HFILE_ERROR);
        EXPECT_EQ(JDLL_EXPNFILETOFILE(path.c_str(), destination.c_str()), 0u);
        EXPECT_EQ(JDLL_EXPNFILETODIB(path.c_str(), 0), 0);
        // An expansion with buffers of the caller's own opens the source itself.
        std::vector<uint8_t> input(JPEG_STATIC_BUFFER_SIZE), strip(JPEG_LARGEST_SINGLE_STRIP);
        jpeg_control expansion{};
        expansion.src_type = SourceFile;
        expansion.dst_type = DestFile;
        expansion.src = const_cast<char*>(path.c_str());
        expansion.dst = const_cast<char*>(destination.c_str());
        expansion.in_buf = input.data();
        expansion.in_buf_size = uint32_t(input.size());
        expansion.strip_buf = strip.data();
        expansion.strip_buf_size = uint32_t(strip.size());
        EXPECT_EQ(jpeg_dll_expand(&expansion), JPEG_FILE_ACCESS);
    }
    EXPECT_FALSE(fs::exists(destination));
    EXPECT_TRUE(is_fifo(dir.file("fifo.jpg")));
    EXPECT_EQ(zivo_open_file_count(), 0u);
    if (!may_make_devices()) GTEST_SKIP() << "device nodes need root; the device case is skipped";
}

}  // namespace
