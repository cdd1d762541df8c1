// The memory of a large progressive expansion: one coefficient buffer of 2 bytes per
// coefficient of the MCU-padded frame plus the sample rows of one MCU row, and little else.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <string>

#include "extended_support.h"
#include "platform/kernel.h"

namespace {

using extended_test::decoding_setting;
using extended_test::scratch;

long peak_resident_kb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST(LargeProgressiveExpansion, TakesTwoBytesPerCoefficient) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    // Made outside this process, so that its peak memory is the expansion's.
    const std::string jpeg = dir.file("large.jpg");
    ASSERT_TRUE(
        extended_test::run("convert -size 4000x3000 gradient:navy-orange -depth 8 ppm:- | "
                           "cjpeg -progressive -sample 2x2 -outfile '" +
                           jpeg + "'"));
    // 4:2:0 in MCUs of 16 x 16: 250 x 188 MCUs, each 4 luminance and 2 chrominance blocks of 64
    // coefficients; the sample rows of one MCU row: 16 rows of 4000 luminance samples and 8 of
    // 2000 for each chrominance component, padded to whole MCUs.
    const uint64_t coefficients = uint64_t(250) * 188 * 6 * 64;
    const uint64_t rows = uint64_t(500) * 64 * 2 + 2 * uint64_t(250) * 64;
    const uint64_t expected = 2 * (coefficients + rows);

    // The library asks for exactly that block: when it cannot be had, status 9.
    zivo_fail_allocations_of_size(DWORD(expected), 1);
    extended_test::output refused = extended_test::expand_to_function(jpeg, RGB_565, false);
    zivo_fail_allocations_of_size(0, 0);
    EXPECT_EQ(refused.status, JPEG_SYSTEM_ERROR) << refused.message;

    const long before = peak_resident_kb();
    extended_test::output o = extended_test::expand_to_function(jpeg, RGB_565, false);
    ASSERT_EQ(o.status, 0) << o.message;
    const long growth_kb = peak_resident_kb() - before;
    std::printf(
        "4000x3000 progressive 4:2:0: %llu coefficients, buffer %llu bytes (%.3f bytes "
        "per coefficient); peak resident growth %ld KB\n",
        (unsigned long long)coefficients, (unsigned long long)expected,
        double(expected) / double(coefficients), growth_kb);
    // Besides the buffer (whose pages are all written), at most a few megabytes: the strip and
    // input buffers, the library's tables.
    EXPECT_GT(growth_kb, long(expected / 1024) * 9 / 10);
    EXPECT_LT(growth_kb, long(expected / 1024) + 8 * 1024);
}

}  // namespace
