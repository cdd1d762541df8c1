// The callback protocol: registration, the points where an expansion calls the advisory, abort
// and meter procedures, and the SHELL_METERPROC relay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expand_fixtures.h"
#include "interface/initialisation.h"
#include "state/library_state.h"
#include "zivojpeg.h"

namespace {

using expand_test::make_jpeg;
using expand_test::prepare;
using expand_test::request;
using expand_test::synthetic_picture;

// The recording procedures below append to this one list, so it shows the order of calls across
// all of them. The fixture clears it before each test.
std::vector<std::string> events;
int abort_at_call = 0;  // the abort procedure answers 1 on this call (0: never)
int abort_calls = 0;

// The result 7 shows whether a caller passes the procedure's answer on. An expansion carries on in
// spite of it.
int16_t record_meter(uint16_t done, uint16_t total, uint32_t data) {
    events.push_back("meter " + std::to_string(done) + "/" + std::to_string(total) + " " +
                     std::to_string(data));
    return 7;
}
// The call is counted before the comparison, so abort_at_call = 1 aborts at the very first call.
int16_t record_abort(uint32_t data) {
    events.push_back("abort " + std::to_string(data));
    return ++abort_calls == abort_at_call ? 1 : 0;
}
void record_advisory(const char* text) {
    events.push_back(std::string("advisory ") + text);
}
void record_rows(void*, jpeg_control*) {
    events.push_back("rows");
}

// Registrations and pass counters live in the library, not in the test, so TearDown clears them; a
// later test would otherwise record calls it did not ask for.
class callbacks : public ::testing::Test {
  protected:
    void SetUp() override {
        events.clear();
        abort_at_call = 0;
        abort_calls = 0;
        jdll_SetMeterPasses(0, 0);
    }
    void TearDown() override {
        jdll_RegisterMeterProc(nullptr, 0);
        jdll_RegisterAbortProc(nullptr, 0);
        jdll_RegisterMeterAdvisory(nullptr);
        jdll_SetMeterPasses(0, 0);
    }
    void register_all() {
        ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 11), 1);
        ASSERT_EQ(jdll_RegisterAbortProc(record_abort, 22), 1);
        ASSERT_EQ(jdll_RegisterMeterAdvisory(record_advisory), 1);
    }
    // A colour image of `height` rows (8-row strips) expanded to a write function.
    int16_t expand_to_function(int height) {
        std::string jpeg = make_jpeg(synthetic_picture(24, height, 3), "-sample 1x1",
                                     "callbacks_" + std::to_string(height));
        request r;
        prepare(r, jpeg, DestFunction, BGR_888);
        // For a write function prepare() leaves dst unset, so the function's address goes in here.
        r.ctl.dst = reinterpret_cast<void*>(&record_rows);
        return jpeg_dll_expand(&r.ctl);
    }
};

TEST_F(callbacks, three_strips_in_order) {
    register_all();
    EXPECT_EQ(expand_to_function(24), 0);
    // 24 rows make three strips, each preceded by an abort call. The meter runs before the first
    // two strips with the rows done so far, 0 and 8. The last strip has no such call, and the
    // final 100/100 comes after its rows.
    const std::vector<std::string> expected = {
        "advisory Expanding", "abort 22", "meter 0/24 11", "rows", "abort 22",
        "meter 8/24 11",      "rows",     "abort 22",      "rows", "meter 100/100 11"};
    EXPECT_EQ(events, expected);
}

// 10 rows need two strips, so the total reported is 16 rather than 10.
TEST_F(callbacks, a_write_function_counts_whole_8_row_groups) {
    ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 0), 1);
    EXPECT_EQ(expand_to_function(10), 0);
    const std::vector<std::string> expected = {"meter 0/16 0", "rows", "rows", "meter 100/100 0"};
    EXPECT_EQ(events, expected);
}

TEST_F(callbacks, abort_at_once_delivers_nothing) {
    register_all();
    abort_at_call = 1;
    EXPECT_EQ(expand_to_function(24), JPEG_ABORTED);
    // The meter still gets its closing 100/100 although no rows were delivered, so a progress
    // display can be taken down.
    const std::vector<std::string> expected = {"advisory Expanding", "abort 22",
                                               "meter 100/100 11"};
    EXPECT_EQ(events, expected);
    // After an abort the relay reports every pass as complete.
    jdll_SetMeterPasses(1, 3);
    events.clear();
    EXPECT_EQ(SHELL_METERPROC(10, 100, 5), 7);
    EXPECT_EQ(events, std::vector<std::string>{"meter 300/300 5"});
    // A new meter procedure starts unfinished.
    ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 11), 1);
    // Registering again clears the aborted state but keeps the passes set above: pass 1 of 3 at 10
    // of 100 gives 10 of 300.
    events.clear();
    SHELL_METERPROC(10, 100, 5);
    EXPECT_EQ(events, std::vector<std::string>{"meter 10/300 5"});
}

TEST_F(callbacks, abort_at_the_second_strip_removes_the_file) {
    std::string jpeg = make_jpeg(synthetic_picture(24, 24, 3), "", "abort_second");
    request r;
    // Set before prepare(), which stores a pointer to this string's characters in the control
    // block.
    r.destination = expand_test::temp_dir() + "/abort_second.bmp";
    prepare(r, jpeg, DestFile);
    ASSERT_EQ(jdll_RegisterAbortProc(record_abort, 0), 1);
    abort_at_call = 2;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_ABORTED);
    EXPECT_EQ(r.ctl.status, JPEG_ABORTED);
    EXPECT_EQ(abort_calls, 2);
    EXPECT_TRUE(expand_test::read_file(r.destination).empty()) << "the partial file is removed";
    // read_file also returns nothing for an existing empty file, so opening it is what proves that
    // it is gone.
    FILE* f = std::fopen(r.destination.c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f) std::fclose(f);
}

// The data words 11 and 22 passed along with a null procedure must not be kept either; the stored
// words end up as 0.
TEST_F(callbacks, a_null_procedure_is_cleared) {
    register_all();
    EXPECT_EQ(jdll_RegisterMeterProc(nullptr, 11), 0);
    EXPECT_EQ(jdll_RegisterAbortProc(nullptr, 22), 0);
    EXPECT_EQ(jdll_RegisterMeterAdvisory(nullptr), 0);
    EXPECT_EQ(expand_to_function(24), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"rows", "rows", "rows"}));
    EXPECT_EQ(zj::lib.meter_data, 0u);
    EXPECT_EQ(zj::lib.abort_data, 0u);
    EXPECT_EQ(SHELL_METERPROC(1, 2, 3), 0) << "the relay forwards to nobody";
}

// Each pass is worth 100 units, so the relay forwards (pass_number - 1) * 100 plus this pass's
// percentage, out of pass_count * 100.
struct relay_case {
    const char* name;
    uint16_t pass_number, pass_count;
    uint16_t done, total;
    const char* forwarded;
};

// Pass 2 of 3 at 50 of 100 gives 100 + 50 = 150 of 300. The percentage stops at 100, so 500 of 100
// in the first of two passes gives 100 of 200. A total of 0 must not be divided by and counts as
// 100 percent.
const relay_case relay_cases[] = {
    {"initial_counters_forward_0_of_0", 0, 0, 50, 100, "meter 0/0 9"},
    {"initial_counters_whatever_the_figures", 0, 0, 65535, 1, "meter 0/0 9"},
    {"second_of_three_passes_half_done", 2, 3, 50, 100, "meter 150/300 9"},
    {"first_pass_just_started", 1, 2, 0, 100, "meter 0/200 9"},
    {"done_beyond_total_is_capped", 1, 2, 500, 100, "meter 100/200 9"},
    {"last_pass_complete_is_full_scale", 2, 2, 100, 100, "meter 200/200 9"},
    {"total_0_counts_the_pass_complete", 1, 2, 0, 0, "meter 100/200 9"},
};

class shell_meter : public callbacks, public ::testing::WithParamInterface<relay_case> {};

TEST_P(shell_meter, scales_per_pass_figures) {
    const relay_case& c = GetParam();
    // The registered data word 1234 must not show up: the relay forwards the 9 that its own caller
    // gives.
    ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 1234), 1);
    jdll_SetMeterPasses(c.pass_number, c.pass_count);
    EXPECT_EQ(SHELL_METERPROC(c.done, c.total, 9), 7) << "the meter procedure's result";
    EXPECT_EQ(events, std::vector<std::string>{c.forwarded});
}

// The case names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(cases, shell_meter, ::testing::ValuesIn(relay_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
