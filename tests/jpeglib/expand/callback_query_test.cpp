// Queries made from a callback of a running expansion (the viewer's window procedure can run
// inside the meter library's message pump) must not disturb the image being expanded.
// A convenience expansion started there is a nested expansion: it does nothing and returns 0.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expand_fixtures.h"
#include "fixtures.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

using expand_test::write_file;

std::vector<uint8_t> dib_bytes(HGLOBAL dib) {
    auto* p = static_cast<const uint8_t*>(GlobalLock(dib));
    std::vector<uint8_t> bytes(p, p + GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    return bytes;
}

// What the meter callback does between strips.
enum class during { nothing, control_block_query, file_query, convenience_expansions };
during action = during::nothing;
std::string other_file;
std::vector<BITMAPINFOHEADER> other_dib;  // a JPEG DIB in memory, aligned for its header

int16_t querying_meter(uint16_t done, uint16_t total, uint32_t) {
    if (done == 100 && total == 100) return 0;  // the final call comes after the expansion
    if (action == during::control_block_query) {
        jpeg_control q;
        std::memset(&q, 0, sizeof q);
        q.src_type = SourceFile;
        q.src = const_cast<char*>(other_file.c_str());
        EXPECT_EQ(jpeg_dll_query(&q), 0);
    } else if (action == during::file_query) {
        file_info info{};
        EXPECT_EQ(jdll_QZFileQuery(other_file.c_str(), &info), 0);
    } else if (action == during::convenience_expansions) {
        // Nested expansions: each does nothing and reports failure.
        EXPECT_EQ(JDLL_EXPNFILETODIB(other_file.c_str(), 0), 0u);
        EXPECT_EQ(JDLL_EXPNFILETOFILE(other_file.c_str(), (other_file + ".bmp").c_str()), 0u);
        EXPECT_EQ(jdll_ExpnJdibToDib(other_dib.data(), 0), 0u);
    }
    return 0;
}

TEST(CallbackEntries, QueriesAndNestedExpansionsLeaveTheRunningExpansionAlone) {
    std::string dir = fixtures::make_temp_dir("callback_query");
    ASSERT_FALSE(dir.empty());
    // The image: several strips, Annex K tables. The other file: other quantisation, optimised
    // Huffman tables and a restart interval, so any table it leaves behind changes the decoding.
    fixtures::EncoderSettings image_settings = fixtures::baseline_settings(3, {2, 2});
    std::string image = dir + "/image.jpg";
    write_file(image, fixtures::make_jpeg(fixtures::photo(48, 64, 3, 5), image_settings));
    fixtures::EncoderSettings other_settings = fixtures::baseline_settings(3, {2, 1});
    fixtures::set_quality(other_settings, 20);
    other_settings.optimise_huffman = true;
    other_settings.restart_interval = 1;
    other_file = dir + "/other.jpg";
    write_file(other_file, fixtures::make_jpeg(fixtures::photo(40, 24, 3, 9), other_settings));

    ASSERT_EQ(jdll_RegisterMeterProc(querying_meter, 0), 1);
    action = during::nothing;
    HGLOBAL plain = JDLL_EXPNFILETODIB(image.c_str(), 0);
    ASSERT_NE(plain, 0u);
    std::vector<uint8_t> expected = dib_bytes(plain);

    fixtures::Image other_picture = fixtures::photo(40, 24, 3, 9);
    fixtures::Bytes dib_bytes_ = fixtures::jpeg_dib_memory(
        fixtures::make_jpeg(other_picture, other_settings, false),
        fixtures::dib_options_for(fixtures::encode(other_picture, other_settings)));
    other_dib.assign(dib_bytes_.size() / sizeof(BITMAPINFOHEADER) + 1, BITMAPINFOHEADER{});
    std::memcpy(other_dib.data(), dib_bytes_.data(), dib_bytes_.size());

    for (during a :
         {during::control_block_query, during::file_query, during::convenience_expansions}) {
        action = a;
        HGLOBAL dib = JDLL_EXPNFILETODIB(image.c_str(), 0);
        ASSERT_NE(dib, 0u) << int(a);
        EXPECT_TRUE(dib_bytes(dib) == expected) << "pixels changed by query kind " << int(a);
    }
    action = during::nothing;
    jdll_RegisterMeterProc(nullptr, 0);

    fixtures::remove_temp_dir(dir);
}

}  // namespace
