// The callbacks of an extended expansion: the meter sees two passes (the scans, then the
// rows) as one rising figure of 200, the abort procedure stops either pass (status 10, no file
// left), and the advisory procedure hears "Expanding" once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "extended_support.h"

namespace {

using extended_test::decoding_setting;
using extended_test::scratch;

// The callbacks are plain functions without a context object, so what they record has to live in
// globals shared with the tests.
std::vector<std::pair<uint16_t, uint16_t>> meter_calls;
int abort_after = -1;  // abort at this many meter calls (-1: never)
int advisories = 0;
std::string advisory_text;

int16_t meter(uint16_t done, uint16_t total, uint32_t) {
    meter_calls.emplace_back(done, total);
    return 0;
}
// Counts recorded meter calls instead of its own, so it can stop an expansion only while the meter
// is registered too.
int16_t abort_proc(uint32_t) {
    return abort_after >= 0 && int(meter_calls.size()) >= abort_after ? 1 : 0;
}
void advisory(const char* text) {
    ++advisories;
    advisory_text = text;
}

// Registers the callbacks for one scope and removes them on exit, even when an ASSERT returns
// early. The records are cleared on entry, not on exit, while abort_after is reset on exit, so a
// test sets it anew for each object.
struct registered {
    registered() {
        meter_calls.clear();
        advisories = 0;
        jdll_RegisterMeterProc(meter, 0);
        jdll_RegisterAbortProc(abort_proc, 0);
        jdll_RegisterMeterAdvisory(advisory);
    }
    ~registered() {
        jdll_RegisterMeterProc(nullptr, 0);
        jdll_RegisterAbortProc(nullptr, 0);
        jdll_RegisterMeterAdvisory(nullptr);
        abort_after = -1;
    }
};

std::string progressive(const scratch& dir) {
    return extended_test::encode_with(dir, fixtures::photo(160, 120, 3, 6),
                                      "cjpeg -progressive -outfile {out} {in}", "p.jpg");
}

TEST(ExtendedCallbacks, MeterSeesTwoPassesRisingToTheEnd) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    std::string jpeg = progressive(dir);
    registered callbacks;
    ASSERT_EQ(extended_test::expand_to_file(jpeg, dir.file("p.bmp")).status, 0);
    ASSERT_GE(meter_calls.size(), 4u);
    // The expansion's last call is the driver's (100, 100); every other is of 200.
    EXPECT_EQ(meter_calls.back(), (std::pair<uint16_t, uint16_t>(100, 100)));
    bool first_pass = false, second_pass = false;
    // The bound leaves out the last call, whose 100 of 100 would break both the total of 200 and
    // the rising order.
    for (size_t i = 0; i + 1 < meter_calls.size(); ++i) {
        EXPECT_EQ(meter_calls[i].second, 200);
        if (i > 0) {
            EXPECT_GE(meter_calls[i].first, meter_calls[i - 1].first);
        }
        // Below 100 is the first pass and above it the second; exactly 100 is the boundary and
        // proves neither.
        first_pass = first_pass || meter_calls[i].first < 100;
        second_pass = second_pass || meter_calls[i].first > 100;
    }
    EXPECT_TRUE(first_pass);
    EXPECT_TRUE(second_pass);
    EXPECT_EQ(advisories, 1);
    EXPECT_EQ(advisory_text, "Expanding");
}

TEST(ExtendedCallbacks, AbortStopsEitherPassAndLeavesNoFile) {
    decoding_setting setting(EXTENDED_DECODING_ON);
    scratch dir;
    std::string jpeg = progressive(dir);
    // An uninterrupted run measures how many meter calls there are and how many fall in the first
    // pass, so the abort points need no fixed numbers.
    size_t calls = 0, first_pass_calls = 0;
    {
        registered callbacks;
        ASSERT_EQ(extended_test::expand_to_file(jpeg, dir.file("all.bmp")).status, 0);
        calls = meter_calls.size();
        for (const auto& c : meter_calls) first_pass_calls += c.second == 200 && c.first < 100;
    }
    // The first point lies at the start of the scans, the second beyond them: with 5 calls below
    // 100 it is call 7.
    for (size_t at : {size_t(1), first_pass_calls + 2}) {
        SCOPED_TRACE(at);
        // An abort point at or past the full count could not show that the expansion stopped
        // early.
        ASSERT_LT(at, calls);
        registered callbacks;
        abort_after = int(at);
        std::string bmp = dir.file("stopped.bmp");
        EXPECT_EQ(extended_test::expand_to_file(jpeg, bmp).status, JPEG_ABORTED);
        EXPECT_FALSE(fixtures::read_file(bmp).has_value());
        EXPECT_LT(meter_calls.size(), calls);
    }
}

}  // namespace
