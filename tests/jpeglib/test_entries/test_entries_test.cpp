// The measurement and test entries: the calibration expansion and its picture, random DIBs, the
// static input buffer, and files opened at their pixel data.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "interface/initialisation.h"
#include "interface/random_generator.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/static_input_buffer.h"
#include "zivojpeg.h"

namespace {

// Owns the handle: locks it for the scope, then unlocks and frees it. The handle must not be null
// and must not be freed elsewhere. Checks on the unlocked state have to come before one is made.
struct locked_dib {
    HGLOBAL handle;
    BITMAPINFOHEADER* header;
    explicit locked_dib(HGLOBAL h)
        : handle(h), header(static_cast<BITMAPINFOHEADER*>(GlobalLock(h))) {}
    ~locked_dib() {
        GlobalUnlock(handle);
        GlobalFree(handle);
    }
    uint8_t* pixels() const {
        // The pixels follow the header and a colour table of 4 bytes an entry. With a biSize of
        // 40, an 8-bit DIB of 256 colours has them at 40 + 1024 = 1064, and a 24-bit one without
        // colours at 40.
        return reinterpret_cast<uint8_t*>(header) + header->biSize + 4 * header->biClrUsed;
    }
};

TEST(BuildRandomDib, SizesAndRefusals) {
    struct {
        const char* name;
        int16_t width, height, bits;
        bool made;
        int32_t dib_width;
        uint32_t row_bytes, colours;
    } cases[] = {
        {"wide 24-bit clipped to 3000", 5000, 10, 24, true, 3000, 9000, 0},
        {"24-bit with row padding", 7, 3, 24, true, 7, 24, 0},
        {"8-bit with row padding", 5, 4, 8, true, 5, 8, 256},
        {"16-bit refused", 10, 10, 16, false, 0, 0, 0},
        {"1-bit refused", 10, 10, 1, false, 0, 0, 0},
        {"no width", 0, 10, 24, false, 0, 0, 0},
        {"negative height", 10, -2, 8, false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, so that a refusal must leave the count as it was and a
        // success must add exactly one block, the DIB itself.
        unsigned blocks = zivo_global_block_count();
        HGLOBAL h = JDLL_BUILDRANDOMDIB(c.width, c.height, c.bits);
        if (!c.made) {
            EXPECT_EQ(h, 0);
            EXPECT_EQ(zivo_global_block_count(), blocks);
            continue;
        }
        ASSERT_NE(h, 0);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u) << "returned unlocked";
        EXPECT_EQ(zivo_global_block_count(), blocks + 1) << "the scratch block is freed";
        locked_dib dib(h);
        EXPECT_EQ(dib.header->biWidth, c.dib_width);
        EXPECT_EQ(dib.header->biHeight, c.height);
        EXPECT_EQ(dib.header->biBitCount, c.bits);
        EXPECT_EQ(dib.header->biClrUsed, c.colours);
        EXPECT_EQ(dib.header->biSizeImage, c.row_bytes * uint32_t(c.height));
        // The bytes of a row that must hold random values: 21 of 24 for the 24-bit row of 7
        // pixels, but all 8 for the 8-bit row of 5.
        uint32_t used = c.bits == 24 ? 3 * uint32_t(c.dib_width) : c.row_bytes;
        int nonzero = 0;
        for (int y = 0; y < c.height; ++y) {
            const uint8_t* row = dib.pixels() + y * c.row_bytes;
            for (uint32_t x = 0; x < used; ++x) nonzero += row[x] != 0;
            // 24-bit rows keep their padding 0; 8-bit images are filled padding included.
            if (c.bits == 24) {
                for (uint32_t x = used; x < c.row_bytes; ++x) EXPECT_EQ(row[x], 0);
            }
        }
        // A random byte may well be 0, so only more than half must differ from it: for 7 x 3
        // pixels, at least 32 of 63 bytes.
        EXPECT_GT(nonzero, int(used * c.height) / 2);
    }
}

TEST(BuildRandomDib, AllocationFailureLeavesNothing) {
    unsigned blocks = zivo_global_block_count();
    zivo_fail_next_allocations(1);
    EXPECT_EQ(JDLL_BUILDRANDOMDIB(4, 4, 24), 0);
    // Clears the failure request, so that it cannot reach a later allocation if the call used
    // none.
    zivo_fail_next_allocations(0);
    EXPECT_EQ(zivo_global_block_count(), blocks);
}

// The generator is the 32-bit linear congruential one (22695477, 1) whose outputs from state 1
// begin 346, 130, 10982, 1090; the pixel bytes are their low bytes. It continues from call to call.
TEST(BuildRandomDib, PixelsAreTheGeneratorsLowBytesAndContinue) {
    struct {
        const char* name;
        DWORD version;  // Windows 3.0 rows are copied with the library's own routine
        int16_t bits;
    } cases[] = {
        {"8-bit", 0x0A03, 8}, {"24-bit", 0x0A03, 24}, {"24-bit on Windows 3.0", 0x0003, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the state runs on from call to call and the expected
        // bytes hold only from state 1.
        zj::random_state = 1;
        DWORD saved = zj::lib.version;
        zj::lib.version = c.version;
        HGLOBAL first = JDLL_BUILDRANDOMDIB(4, 1, c.bits);
        HGLOBAL second = JDLL_BUILDRANDOMDIB(4, 1, c.bits);
        // Restored before the assertions, as a failed ASSERT leaves the test at once and would
        // keep the changed version for later tests.
        zj::lib.version = saved;
        ASSERT_NE(first, 0);
        ASSERT_NE(second, 0);
        locked_dib a(first), b(second);
        // The low bytes are 90, 130, 230 and 66. In the 24-bit cases they fill the first pixel and
        // the first byte of the second.
        const uint8_t expected[4] = {346 & 0xFF, 130, 10982 & 0xFF, 1090 & 0xFF};
        EXPECT_EQ(0, std::memcmp(a.pixels(), expected, 4));
        EXPECT_NE(0, std::memcmp(a.pixels(), b.pixels(), 4)) << "two calls give different pixels";
    }
}

TEST(StaticHufBuf, OnlyTheExactSizeGetsTheBuffer) {
    EXPECT_EQ(JDLL_GETSTATICHUFBUF(12288), static_cast<void*>(zj::static_input_buffer));
    EXPECT_NE(JDLL_GETSTATICHUFBUF(12288), nullptr);
    for (uint32_t size : {12287u, 12289u, 0u, 65536u})
        EXPECT_EQ(JDLL_GETSTATICHUFBUF(size), nullptr);
}

struct scratch_dir {
    std::string path = fixtures::make_temp_dir("entries");
    ~scratch_dir() { fixtures::remove_temp_dir(path); }
    std::string write(const std::string& name, const fixtures::Bytes& data) const {
        std::string file = path + "/" + name;
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return file;
    }
};

// A 4x2 24-bit BMP file with its pixels at offset 54.
fixtures::Bytes small_bmp() {
    // Two rows of 4 pixels at 3 bytes, 12 bytes each and so without padding, after 54 bytes of
    // headers: 78 bytes in all.
    fixtures::Bytes b(54 + 2 * 12, 0);
    auto le32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    le32(2, uint32_t(b.size()));
    le32(10, 54);
    le32(14, 40);
    le32(18, 4);
    le32(22, 2);
    b[26] = 1;
    b[28] = 24;
    le32(34, 24);
    // Each pixel byte holds its own offset in the file, so the first byte read after a seek tells
    // where the seek ended: 54 at the pixels.
    for (size_t i = 54; i < b.size(); ++i) b[i] = uint8_t(i);
    return b;
}

TEST(SeekFilePixels, OpensUncompressedFilesAtTheirPixelsOnly) {
    scratch_dir dir;
    fixtures::Bytes jpeg =
        fixtures::make_jpeg(fixtures::photo(16, 16, 3), fixtures::baseline_settings(3, {2, 1}));
    // The long names are sized from the directory's path. With a path of 20 characters, 54
    // letters, the slash and ".bmp" make 79, and the "x" makes 80. The path may have at most 74
    // characters, or the unsigned subtraction wraps. The comma expression writes both files and
    // yields the path of the second.
    struct {
        const char* name;
        std::string path;
        LONG pixels_at;  // -1: refused
    } cases[] = {
        {"JPEG file", dir.write("a.jpg", jpeg), -1},
        {"BMP file", dir.write("b.bmp", small_bmp()), 54},
        {"unidentifiable", dir.write("c.xyz", fixtures::Bytes(100, 0x5A)), -1},
        {"missing", dir.path + "/none.bmp", -1},
        // Its first 79 characters name another BMP file, which must not be opened instead.
        {"name of 80 characters",
         (dir.write(std::string(79 - dir.path.size() - 1 - 4, 'b') + ".bmp", small_bmp()),
          dir.write(std::string(79 - dir.path.size() - 1 - 4, 'b') + ".bmpx", small_bmp())),
         -1},
        {"name of 79 characters",
         dir.write(std::string(79 - dir.path.size() - 1 - 4, 'c') + ".bmp", small_bmp()), 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsigned open_before = zivo_open_file_count();
        HFILE h = JDLL_SEEKFILEPIXELS(c.path.c_str());
        if (c.pixels_at < 0) {
            EXPECT_EQ(h, HFILE_ERROR);
            EXPECT_EQ(zivo_open_file_count(), open_before) << "nothing left open";
            continue;
        }
        ASSERT_NE(h, HFILE_ERROR);
        // A move by 0 from the current position changes nothing and returns that position. The
        // byte read next confirms it from the file's contents.
        EXPECT_EQ(_llseek(h, 0, 1), c.pixels_at);
        uint8_t first = 0;
        EXPECT_EQ(_lread(h, &first, 1), 1u);
        EXPECT_EQ(first, 54);
        _lclose(h);
        EXPECT_EQ(zivo_open_file_count(), open_before);
    }
    EXPECT_EQ(JDLL_SEEKFILEPIXELS(nullptr), HFILE_ERROR);
}

// The built-in picture: a 24-bit JPEG DIB file image whose stream has no JFIF APP0.
TEST(Calibration, PictureIsAJpegDibFile) {
    HMODULE module = GetModuleHandle("ZIVOJPEG");
    HRSRC found = FindResource(module, "qcalib", "JpegDib");
    ASSERT_NE(found, HRSRC(0));
    HGLOBAL resource = LoadResource(module, found);
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(resource));
    DWORD size = SizeofResource(module, found);
    // Copied while the resource is locked, since the pointer is not to be used once it is unlocked
    // and freed.
    fixtures::Bytes image(bytes, bytes + size);
    UnlockResource(resource);
    FreeResource(resource);

    // The pixel data starts at 82, after a file header of 14 bytes and an info header of 68.
    // Checking the size first keeps the fixed offsets below inside the image.
    ASSERT_GT(image.size(), 82u);
    auto le32 = [&](size_t at) {
        return uint32_t(image[at]) | uint32_t(image[at + 1]) << 8 | uint32_t(image[at + 2]) << 16 |
               uint32_t(image[at + 3]) << 24;
    };
    BITMAPINFOHEADER h;
    // Copied out because offset 14 is not aligned for the structure. It takes the first 40 bytes
    // of the 68; the seven extension words follow at 14 + 40 = 54 and end at 82.
    std::memcpy(&h, &image[14], sizeof h);
    EXPECT_EQ(image[0], 'B');
    EXPECT_EQ(image[1], 'M');
    EXPECT_EQ(le32(10), 82u);
    EXPECT_EQ(le32(2), 82 + h.biSizeImage);
    EXPECT_EQ(size, 82 + h.biSizeImage);
    EXPECT_EQ(h.biSize, 68u);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(0, std::memcmp(&h.biCompression, "JPEG", 4));
    const uint32_t words[7] = {44, 24, 0, 2, 8, 1, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(le32(54 + 4 * i), words[i]) << "extension word " << i;

    fixtures::Bytes stream(image.begin() + 82, image.end());
    std::vector<uint8_t> markers;
    for (const auto& s : fixtures::list_segments(stream)) markers.push_back(s.marker);
    // SOI, COM, DQT, SOF0, DHT, DRI and SOS, in this order. The comparison is exact, so a segment
    // added, missing or moved fails it.
    EXPECT_EQ(markers, (std::vector<uint8_t>{0xD8, 0xFE, 0xDB, 0xC0, 0xC4, 0xDD, 0xDA}));

    scratch_dir dir;
    std::string path = dir.write("qcalib.bmp", image);
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(path.c_str());
    ASSERT_EQ(jpeg_dll_query(&ctl), JPEG_OK) << jdll_GetLastMessage();
    EXPECT_EQ(ctl.image_kind, STREAM_JPEG_DIB);
    EXPECT_EQ(ctl.bytes_per_pixel, 3);
}

TEST(Calibration, ReportsPixelsPerSecond) {
    EXPECT_GT(JDLL_CALIBEXPAND(), 0u);
    // Within one tick of a stopped clock the expansion counts as one millisecond.
    unsigned blocks = zivo_global_block_count();
    zivo_set_test_tick_count(5000);
    uint32_t rate = JDLL_CALIBEXPAND();
    zivo_clear_test_clock();
    // No time passes on the stopped clock, so 1024 x 768 pixels in one millisecond give 786432000
    // a second, which still fits in 32 bits.
    EXPECT_EQ(rate, 1024u * 768u * 1000u);
    EXPECT_EQ(zivo_global_block_count(), blocks) << "the DIB and the resource are freed";
}

}  // namespace
