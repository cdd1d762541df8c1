// Output files are written whole: a failed, aborted, refused or killed request never changes a
// file that existed under the destination's name, the source is never its own destination, a
// symbolic link is followed to the file it points to (which is replaced whole, the link kept),
// and no device, FIFO or read-only file is replaced. Expansions, described raw destinations and
// their data files, JDLL_WRITEDIBTOFILE and the tables-only file of a compact file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../kernel/special_files.h"
#include "platform/kernel.h"
#include "safety_support.h"
#include "zivojpeg.h"

namespace {

using safety::Bytes;
using safety::read_bytes;
using safety::scratch_dir;
namespace fs = std::filesystem;

const Bytes old_bytes = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

// Writes to regular files fail beyond `bytes` for the scope (as on a full disk): a write that
// crosses the limit fails with EFBIG instead of raising SIGXFSZ.
class file_size_limit {
  public:
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;

  private:
    rlimit saved_{};
    sighandler_t previous_ = SIG_DFL;
};

int16_t stop_at_once(uint32_t) {
    return 1;
}

// The text of a description of a 16 x 8 RGB image without a header, stored in `data_file`.
Bytes describing(const std::string& data_file) {
    std::string text = "F=" + data_file + "\nW=16\nH=8\nB=3\nC=5\nO=0\n";
    return Bytes(text.begin(), text.end());
}

// An expansion that fails, in the ways a request can fail after its output file was begun,
// onto a destination that exists: the destination keeps its bytes and no other file is left.
TEST(OutputFiles, AFailedExpansionLeavesTheExistingDestination) {
    struct row {
        const char* name;
        const char* destination;
        int16_t status;
        std::function<int16_t(const std::string&, const std::string&)> run;
    } rows[] = {
        {"source ends early", "photo.bmp", JPEG_EARLY_END,
         [](const std::string& s, const std::string& d) {
             Bytes cut = safety::cut_in_data(safety::read_bytes(s));
             std::ofstream(s, std::ios::binary)
                 .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
             return safety::expand_file(s, d);
         }},
        {"aborted by the abort procedure", "photo.tif", JPEG_ABORTED,
         [](const std::string& s, const std::string& d) {
             jdll_RegisterAbortProc(stop_at_once, 0);
             int16_t status = safety::expand_file(s, d);
             jdll_RegisterAbortProc(nullptr, 0);
             return status;
         }},
        {"write error (the disk is full)", "photo.tga", JPEG_FILE_ACCESS,
         [](const std::string& s, const std::string& d) {
             file_size_limit limit(4096);
             return safety::expand_file(s, d);
         }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        scratch_dir dir;
        std::string source = dir.write("photo.jpg", safety::photo_jpeg(96, 64));
        std::string destination = dir.write(r.destination, old_bytes);
        EXPECT_EQ(r.run(source, destination), r.status) << jdll_GetLastMessage();
        EXPECT_EQ(read_bytes(destination), old_bytes);
        std::vector<std::string> names = {"photo.jpg", r.destination};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(dir.names(), names);
    }
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

// A process killed in the middle of an expansion leaves the destination as it was (its new file
// may be left beside it, never in its place).
TEST(OutputFilesDeathTest, AKilledExpansionLeavesTheExistingDestination) {
    scratch_dir dir;
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(64, 64));
    std::string destination = dir.write("photo.bmp", old_bytes);
    EXPECT_EXIT(
        {
            jdll_RegisterMeterProc(
                [](uint16_t done, uint16_t, uint32_t) -> int16_t {
                    if (done > 0) raise(SIGKILL);
                    return 0;
                },
                0);
            safety::expand_file(source, destination);
            std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(read_bytes(destination), old_bytes);
}

// The source named as the destination (under its own name, through a link, or as another name
// of the same file) is refused before anything is written: "a JPEG named .tga" expanded onto
// itself stays whole.
TEST(OutputFiles, TheSourceIsNeverItsOwnDestination) {
    scratch_dir dir;
    Bytes jpeg = safety::photo_jpeg(40, 24);
    std::string source = dir.write("self.tga", jpeg);
    fs::create_symlink("self.tga", dir.file("link.tga"));
    fs::create_hard_link(source, dir.file("other-name.bmp"));
    for (const char* name : {"self.tga", "link.tga", "other-name.bmp"}) {
        SCOPED_TRACE(name);
        std::string destination = dir.file(name);
        EXPECT_EQ(safety::expand_file(source, destination), JPEG_BAD_DESTINATION);
        EXPECT_EQ(std::string(jdll_GetLastMessage()),
                  "  abort - invalid destination: " + destination + "\n");
        EXPECT_EQ(read_bytes(source), jpeg);
    }
    EXPECT_EQ(JDLL_EXPNFILETOFILE(source.c_str(), source.c_str()), 0u);
    EXPECT_EQ(read_bytes(source), jpeg);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.tga", "other-name.bmp", "self.tga"}));
}

// Through a symbolic link the file it points to is replaced whole and keeps its mode; the link
// stays a link. A failure leaves that file as it was.
TEST(OutputFiles, ALinkIsFollowedToTheFileItPointsTo) {
    scratch_dir dir;
    fs::create_directory(dir.file("real"));
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(48, 40));
    std::string target = dir.write("real/photo.bmp", old_bytes);
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    std::string link = dir.file("link.bmp");
    fs::create_symlink("real/photo.bmp", link);

    std::string broken = dir.write("broken.jpg", safety::cut_in_data(safety::photo_jpeg(48, 40)));
    EXPECT_EQ(safety::expand_file(broken, link), JPEG_EARLY_END);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(target), old_bytes);

    ASSERT_EQ(safety::expand_file(source, link), 0) << jdll_GetLastMessage();
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read_bytes(target), safety::expansion_of(source, "photo.bmp"));
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"broken.jpg", "link.bmp", "photo.jpg", "real"}));
    EXPECT_EQ(safety::scratch_dir::names_of(dir.file("real")),
              std::vector<std::string>{"photo.bmp"});
}

// A destination that is read-only, or leads to no regular file, is refused before anything is
// written, and stays what it was.
TEST(OutputFiles, ReadOnlyFilesAndDevicesAreNotReplaced) {
    scratch_dir dir;
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(32, 16));
    std::string read_only = dir.write("read-only.bmp", old_bytes);
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    ASSERT_TRUE(make_fifo(dir.file("fifo.bmp")));
    fs::create_symlink("/dev/null", dir.file("null.tif"));
    for (const char* name : {"read-only.bmp", "fifo.bmp", "null.tif"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(safety::expand_file(source, dir.file(name)), JPEG_FILE_ACCESS);
        EXPECT_EQ(std::string(jdll_GetLastMessage()),
                  "  abort - unable to open file: " + dir.file(name) + "\n");
    }
    EXPECT_EQ(read_bytes(read_only), old_bytes);
    EXPECT_TRUE(is_fifo(dir.file("fifo.bmp")));
    EXPECT_TRUE(fs::is_symlink(dir.file("null.tif")));

    if (!may_make_devices()) GTEST_SKIP() << "device nodes need root; the device case is skipped";
    ASSERT_TRUE(make_character_device(dir.file("device"), 3));
    fs::create_symlink("device", dir.file("device.bmp"));
    EXPECT_EQ(safety::expand_file(source, dir.file("device.bmp")), JPEG_FILE_ACCESS);
    EXPECT_TRUE(is_character_device(dir.file("device")));
}

// A described raw destination writes the data file its description names: a failure never
// removes a data file that was there, and the source image is no data file.
TEST(OutputFiles, DescribedDataFilesAreWrittenWhole) {
    scratch_dir dir;
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(16, 8));
    std::string data = dir.write("photo.raw", old_bytes);
    std::string description = dir.write("out.hdr", describing(data));
    std::string broken = dir.write("broken.jpg", safety::cut_in_data(read_bytes(source)));
    EXPECT_EQ(safety::expand_file(broken, description), JPEG_EARLY_END);
    EXPECT_EQ(read_bytes(data), old_bytes);

    ASSERT_EQ(safety::expand_file(source, description), 0) << jdll_GetLastMessage();
    EXPECT_EQ(read_bytes(data).size(), 16u * 8 * 3);

    std::string names_source = dir.write("self.hdr", describing(source));
    Bytes jpeg = read_bytes(source);
    EXPECT_EQ(safety::expand_file(source, names_source), JPEG_BAD_DESTINATION);
    EXPECT_EQ(read_bytes(source), jpeg);
}

// JDLL_WRITEDIBTOFILE: a write that fails leaves the existing file; a link is followed.
TEST(OutputFiles, DibFilesAreWrittenWhole) {
    scratch_dir dir;
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(64, 48));
    Bytes dib = safety::expand_to_dib(source);
    ASSERT_FALSE(dib.empty());
    auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    std::string saved = dir.write("saved.bmp", old_bytes);
    {
        file_size_limit limit(1024);
        EXPECT_EQ(JDLL_WRITEDIBTOFILE(header, saved.c_str()), -1);
    }
    EXPECT_EQ(read_bytes(saved), old_bytes);

    fs::create_symlink("saved.bmp", dir.file("link.bmp"));
    ASSERT_EQ(JDLL_WRITEDIBTOFILE(header, dir.file("link.bmp").c_str()), 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.bmp")));
    Bytes written = read_bytes(saved);
    ASSERT_EQ(written.size(), 14 + dib.size());
    EXPECT_TRUE(std::equal(dib.begin(), dib.end(), written.begin() + 14));
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.bmp", "photo.jpg", "saved.bmp"}));
}

// The tables-only file a query of a compact file writes beside it is never written through a
// symbolic link (to wherever it leads), nor over the compact file itself.
TEST(OutputFiles, TheTablesFileOfACompactFileStaysBesideIt) {
    fixtures::CompactParams params;
    fixtures::CompactFile compact = fixtures::make_compact(fixtures::photo(32, 16, 3, 4), params);
    auto query = [](const std::string& path) {
        jpeg_control ctl{};
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(path.c_str());
        return jpeg_dll_query(&ctl);
    };
    {
        scratch_dir dir, elsewhere;
        std::string victim = elsewhere.write("victim", old_bytes);
        fs::create_symlink(victim, dir.file("ZIVOJPEG.DAT"));
        std::string path = dir.write("photo.cmp", compact.file);
        EXPECT_EQ(query(path), 0);
        EXPECT_EQ(read_bytes(victim), old_bytes);
        EXPECT_TRUE(fs::is_symlink(dir.file("ZIVOJPEG.DAT")));
    }
    {
        scratch_dir dir;
        std::string path = dir.write("ZIVOJPEG.DAT", compact.file);
        query(path);
        EXPECT_EQ(read_bytes(path), compact.file);
    }
}

}  // namespace
