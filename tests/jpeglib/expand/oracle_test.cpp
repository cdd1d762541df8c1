// Expanded pixels against djpeg -nosmooth (the same pixel-replicating upsampling) over the
// samplings, grey images, restart intervals, qualities and awkward sizes, through the
// convenience entries to a memory DIB and to a BMP file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "expand_fixtures.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

using namespace expand_test;

// Compresses a synthetic picture for each row of a table, expands it once into a global-memory DIB
// and once into a BMP file, and holds the DIB's pixels against djpeg's and the file's pixels
// against the DIB's. A row's name serves as the test's name and as the stem of its files. Two
// globals gather the worst figures over the rows for a summary printed after the last test. The
// other tests call the convenience entries by themselves: with a JPEG DIB in memory, with a frozen
// clock, and with sources that must fail.
struct oracle_case {
    const char* name;
    int width, height, channels;
    const char* options;
    // Counts payload only: insert_metadata adds four bytes of marker and length for each segment.
    // With 0 the stream stays as cjpeg wrote it.
    size_t metadata = 0;  // bytes of APP1/APP2 segments inserted after the JFIF marker
};

// Names become GoogleTest parameter names, so they must be unique and use only letters, digits and
// underscores. 99 x 37 fills no MCU size evenly: at 2x2 it is 6 * 16 + 3 by 2 * 16 + 5, so both
// edges need cropping.
const oracle_case cases[] = {
    {"sampling_1x1", 99, 37, 3, "-sample 1x1"},
    {"sampling_2x1", 99, 37, 3, "-sample 2x1"},
    {"sampling_4x1", 99, 37, 3, "-sample 4x1"},
    {"sampling_2x2", 99, 37, 3, "-sample 2x2"},
    {"grey", 99, 37, 1, "-grayscale"},
    {"restart_every_mcu_2x2", 61, 45, 3, "-sample 2x2 -restart 1"},
    {"restart_every_3_mcus_4x1", 61, 45, 3, "-sample 4x1 -restart 3"},
    {"restart_every_mcu_row_grey", 61, 45, 1, "-grayscale -restart 1B"},
    {"quality_10", 64, 48, 3, "-sample 2x2 -quality 10 -baseline"},
    {"quality_25", 64, 48, 3, "-sample 2x1 -quality 25"},
    {"quality_50", 64, 48, 3, "-sample 1x1 -quality 50"},
    {"quality_90", 64, 48, 3, "-sample 4x1 -quality 90"},
    {"quality_100", 64, 48, 3, "-sample 1x1 -quality 100"},
    {"quality_100_grey", 64, 48, 1, "-grayscale -quality 100"},
    {"size_1x1", 1, 1, 3, "-sample 2x2"},
    {"size_7x7", 7, 7, 3, "-sample 1x1"},
    {"size_17x17_2x2", 17, 17, 3, "-sample 2x2"},
    {"size_31x33_4x1", 31, 33, 3, "-sample 4x1"},
    {"size_33x31_2x1", 33, 31, 3, "-sample 2x1"},
    {"size_1000x7_2x2", 1000, 7, 3, "-sample 2x2"},
    {"size_7x1000_grey", 7, 1000, 1, "-grayscale"},
    {"size_1x17_grey", 1, 17, 1, "-grayscale"},
    {"size_1000x33_1x1", 1000, 33, 3, "-sample 1x1 -quality 95"},
    // 9,000-byte rows in 16-row strips: a split strip buffer of eight blocks.
    {"split_strip_3000x20_2x2", 3000, 20, 3, "-sample 2x2"},
    {"split_strip_9000x9_grey", 9000, 9, 1, "-grayscale"},
    // Metadata before the frame far beyond the input buffer, as camera files carry it (an Exif
    // segment with its thumbnail, a colour profile).
    {"camera_metadata_2x1", 99, 37, 3, "-sample 2x1", 100000},
};

// Inserts APP1 ("Exif") and APP2 ("ICC_PROFILE") segments of `total` bytes in all after the
// stream's JFIF APP0 segment. Their contents hold marker-like bytes, which must be skipped.
void insert_metadata(const std::string& path, size_t total) {
    std::vector<uint8_t> data = read_file(path);
    // Bytes 4 and 5 are read next, so the size is checked first. A failed ASSERT returns from this
    // function only; the calling test goes on.
    ASSERT_GT(data.size(), 20u);
    // APP0 starts at offset 2, behind SOI, and its length field at offset 4 counts itself but not
    // the marker. A length of 16 therefore puts the insertion point at 20.
    size_t after_app0 = 4 + (size_t(data[4]) << 8 | data[5]);
    std::vector<uint8_t> segments;
    for (uint8_t marker = 0xE1; total > 0; marker = marker == 0xE1 ? 0xE2 : 0xE1) {
        // The 16-bit length field counts its own two bytes, so a segment carries at most 65,535 -
        // 2 bytes. 100,000 bytes become an APP1 of 65,533 and an APP2 of 34,467.
        size_t n = std::min<size_t>(total, 65533);
        const char* name = marker == 0xE1 ? "Exif" : "ICC_PROFILE";
        segments.insert(segments.end(), {0xFF, marker, uint8_t((n + 2) >> 8), uint8_t(n + 2)});
        // The name is copied with its terminating zero, hence <= in the test. The filler after it
        // steps by 7, which is odd, so it runs through all 256 byte values, 0xFF among them.
        for (size_t i = 0; i < n; ++i)
            segments.push_back(i <= std::strlen(name) ? uint8_t(name[i]) : uint8_t(i * 7 + 0xD8));
        total -= n;
    }
    data.insert(data.begin() + long(after_app0), segments.begin(), segments.end());
    write_file(path, data);
}

int largest_seen = 0;
double lowest_psnr = 1e9;

class oracle : public ::testing::TestWithParam<oracle_case> {};

TEST_P(oracle, pixels_match_djpeg) {
    const oracle_case& c = GetParam();
    std::string jpeg =
        make_jpeg(synthetic_picture(c.width, c.height, c.channels), c.options, c.name);
    // Done before djpeg runs, so that both decoders read the same bytes.
    if (c.metadata) insert_metadata(jpeg, c.metadata);
    picture expected = oracle_expand(jpeg);

    HGLOBAL dib = JDLL_EXPNFILETODIB(jpeg.c_str(), c.channels == 1 ? 256 : 0);
    ASSERT_NE(dib, 0);
    picture from_dib;
    {
        // The pointer is good only while the block is locked, so the bytes are copied out before
        // the unlock and the free.
        auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
        EXPECT_EQ(h->biBitCount, c.channels == 1 ? 8 : 24) << "grey images give grey DIBs";
        request view;
        // dib_pixels takes a request, so an otherwise unused one carries the copied DIB.
        view.dib.assign(reinterpret_cast<uint8_t*>(h),
                        reinterpret_cast<uint8_t*>(h) + GlobalSize(dib));
        from_dib = dib_pixels(view);
        GlobalUnlock(dib);
        GlobalFree(dib);
    }
    comparison d = compare(from_dib, expected);
    // By the usual 8-bit definition 40 dB is a mean squared error of about 6.5, or some 2.5 levels
    // per sample.
    EXPECT_GE(d.psnr, 40) << "largest difference " << d.largest;
    largest_seen = std::max(largest_seen, d.largest);
    // Equal pictures give infinity, which std::min passes over, so exact cases leave the lowest
    // figure alone.
    lowest_psnr = std::min(lowest_psnr, d.psnr);

    // The same through a BMP file: identical pixels.
    std::string bmp = temp_dir() + "/" + c.name + ".bmp";
    EXPECT_GT(JDLL_EXPNFILETOFILE(jpeg.c_str(), bmp.c_str()), 0u);
    picture from_file = read_bmp(bmp);
    EXPECT_EQ(from_file.channels, c.channels);
    // Both outputs come from the same decoder, so no tolerance is allowed here, unlike against
    // djpeg.
    EXPECT_EQ(from_file.pixels, from_dib.pixels);
}

INSTANTIATE_TEST_SUITE_P(cases, oracle, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

class oracle_summary : public ::testing::Environment {
    void TearDown() override {
        // Stays 0 when no oracle case ran in this process or when all of them matched exactly;
        // then there is nothing to print.
        if (largest_seen > 0)
            std::printf("oracle: largest per-sample difference %d, lowest PSNR %.2f dB\n",
                        largest_seen, lowest_psnr);
    }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it.
const auto* summary = ::testing::AddGlobalTestEnvironment(new oracle_summary);

TEST(convenience_entries, a_jpeg_dib_in_memory_to_a_new_dib) {
    std::string jpeg = make_jpeg(synthetic_picture(45, 29, 3), "-sample 2x1", "jpeg_dib");
    std::vector<uint8_t> stream = read_file(jpeg);
    // The vector starts zeroed, so the header fields not set below, biClrUsed among them, are 0
    // and the stream follows the 68 bytes directly.
    std::vector<uint8_t> jpeg_dib(68 + stream.size());
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(jpeg_dib.data());
    h->biSize = 68;
    h->biWidth = 45;
    h->biHeight = 29;
    h->biPlanes = 1;
    h->biBitCount = 24;
    h->biCompression = 0x4745504A;  // "JPEG"
    h->biSizeImage = uint32_t(stream.size());
    std::copy(stream.begin(), stream.end(), jpeg_dib.begin() + 68);
    HGLOBAL dib = jdll_ExpnJdibToDib(h, 0);
    ASSERT_NE(dib, 0);
    request view;
    auto* pixels = static_cast<uint8_t*>(GlobalLock(dib));
    view.dib.assign(pixels, pixels + GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    EXPECT_GE(compare(dib_pixels(view), oracle_expand(jpeg)).psnr, 40);
}

TEST(convenience_entries, the_rate_of_an_expansion_quicker_than_the_clock) {
    std::string jpeg = make_jpeg(synthetic_picture(20, 10, 3), "", "frozen_clock");
    std::string bmp = temp_dir() + "/frozen_clock.bmp";
    zivo_set_test_tick_count(5000);  // no time passes: 0 ms counts as 1 ms
    uint32_t rate = JDLL_EXPNFILETOFILE(jpeg.c_str(), bmp.c_str());
    // Cleared before the check, so that later tests run on the real clock whatever the result.
    zivo_clear_test_clock();
    // 200 pixels in 1 ms make 200,000 pixels per second.
    EXPECT_EQ(rate, 20u * 10 * 1000);
}

TEST(convenience_entries, failures_return_0_and_leave_no_file) {
    std::string out = temp_dir() + "/never.bmp";
    EXPECT_EQ(JDLL_EXPNFILETOFILE((temp_dir() + "/missing.jpg").c_str(), out.c_str()), 0u);
    EXPECT_TRUE(read_file(out).empty());
    EXPECT_EQ(JDLL_EXPNFILETODIB((temp_dir() + "/missing.jpg").c_str(), 0), 0);
    std::string long_name(100, 'a');
    EXPECT_EQ(JDLL_EXPNFILETODIB(long_name.c_str(), 0), 0);
}

}  // namespace
