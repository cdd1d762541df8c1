// Clock: GetTickCount and the DOS time of day, with test controls that fix either.
#include <time.h>

#include <atomic>

#include "platform/kernel.h"

namespace {

std::atomic<bool> tick_fixed{false};
std::atomic<DWORD> fixed_ticks{0};
std::atomic<bool> time_fixed{false};
std::atomic<uint32_t> fixed_time{0};  // hour, minute, second, hundredths packed in bytes

uint32_t pack(const ZIVO_TIME_OF_DAY& t) {
    return uint32_t(t.hour) << 24 | uint32_t(t.minute) << 16 | uint32_t(t.second) << 8 |
           t.hundredths;
}

}  // namespace

// Milliseconds of the monotonic clock, wrapping at 2^32 as Windows' count does (about 49 days);
// never goes back when the wall clock is set.
extern "C" DWORD GetTickCount(void) {
    if (tick_fixed.load()) return fixed_ticks.load();
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return DWORD(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}

// The local time of day in hours, minutes, seconds and hundredths, as DOS function 2Ch gives it.
extern "C" void zivo_get_time_of_day(ZIVO_TIME_OF_DAY* now) {
    if (!now) return;
    if (time_fixed.load()) {
        uint32_t t = fixed_time.load();
        *now = {BYTE(t >> 24), BYTE(t >> 16), BYTE(t >> 8), BYTE(t)};
        return;
    }
    struct timespec real;
    clock_gettime(CLOCK_REALTIME, &real);
    struct tm local;
    localtime_r(&real.tv_sec, &local);
    now->hour = BYTE(local.tm_hour);
    now->minute = BYTE(local.tm_min);
    now->second = BYTE(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second stays in range
    now->hundredths = BYTE(real.tv_nsec / 10000000);
}

extern "C" void zivo_set_test_time_of_day(const ZIVO_TIME_OF_DAY* fixed) {
    if (!fixed) {
        time_fixed.store(false);
        return;
    }
    fixed_time.store(pack(*fixed));
    time_fixed.store(true);
}

extern "C" void zivo_set_test_tick_count(DWORD ticks) {
    fixed_ticks.store(ticks);
    tick_fixed.store(true);
}

extern "C" void zivo_clear_test_clock(void) {
    tick_fixed.store(false);
    time_fixed.store(false);
}
