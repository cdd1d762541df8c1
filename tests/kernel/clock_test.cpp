// Clock and version: fixed test clocks, the real clocks' ranges, the version number.
#include <gtest/gtest.h>

#include "platform/kernel.h"

namespace {

TEST(Clock, TestControlsFixTicksAndTimeOfDay) {
    zivo_set_test_tick_count(1000);
    EXPECT_EQ(GetTickCount(), 1000u);
    zivo_set_test_tick_count(1250);
    EXPECT_EQ(GetTickCount(), 1250u);

    ZIVO_TIME_OF_DAY fixed = {23, 59, 58, 99};
    zivo_set_test_time_of_day(&fixed);
    ZIVO_TIME_OF_DAY now = {};
    zivo_get_time_of_day(&now);
    EXPECT_EQ(now.hour, 23);
    EXPECT_EQ(now.minute, 59);
    EXPECT_EQ(now.second, 58);
    EXPECT_EQ(now.hundredths, 99);

    zivo_clear_test_clock();
    DWORD a = GetTickCount();
    DWORD b = GetTickCount();
    EXPECT_LE(b - a, 1000u);  // real and monotonic again (modulo wrap-around)
    EXPECT_NE(a, 1250u);
    zivo_get_time_of_day(&now);
    EXPECT_LT(now.hour, 24);
    EXPECT_LT(now.minute, 60);
    EXPECT_LT(now.second, 60);
    EXPECT_LT(now.hundredths, 100);
}

TEST(Clock, VersionIsWindows310) {
    DWORD version = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(version)), 3);
    EXPECT_EQ(HIBYTE(LOWORD(version)), 10);
    zivo_set_test_version(0x0003);  // the Windows 3.0 paths, for tests
    EXPECT_EQ(HIBYTE(LOWORD(GetVersion())), 0);
    zivo_set_test_version(0);
    EXPECT_EQ(GetVersion(), version);
}

}  // namespace
