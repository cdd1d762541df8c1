// The once-only initialisation when the table memory cannot be had at the first call: every
// guarded entry fails with status 9, and the next call retries, succeeds and clears the callbacks
// registered before it. Its own test program: the library initialises once per process.
#include <gtest/gtest.h>

#include "decode/quant_tables.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

int16_t meter(uint16_t, uint16_t, uint32_t) {
    return 0;
}
int16_t stop(uint32_t) {
    return 0;
}

TEST(Initialisation, FailureIsRetriedAndClearsCallbacks) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>("/nonexistent/x.jpg");
    zj::lib.meter = meter;
    zivo_fail_next_allocations(1);
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_SYSTEM_ERROR);
    EXPECT_EQ(ctl.status, JPEG_SYSTEM_ERROR);
    EXPECT_STREQ(jdll_GetLastMessage(), "  Memory Allocation Error  - abort\n");
    EXPECT_FALSE(zj::lib.init_complete);
    EXPECT_EQ(zj::lib.meter, nullptr);

    zivo_fail_next_allocations(1);
    EXPECT_EQ(jdll_CalcExpandBuffers(&ctl, 0), JPEG_SYSTEM_ERROR);

    // The expansion reports its own text, with the tab that sets it apart from the query's.
    zivo_fail_next_allocations(1);
    ctl.status = 0;
    EXPECT_EQ(jpeg_dll_expand(&ctl), JPEG_SYSTEM_ERROR);
    EXPECT_EQ(ctl.status, JPEG_SYSTEM_ERROR);
    EXPECT_STREQ(jdll_GetLastMessage(), "\t  Memory Allocation Error  - abort\n");

    // Registered while the library is still uninitialised: gone after the successful retry.
    zj::lib.meter = meter;
    zj::lib.meter_data = 5;
    zj::lib.abort_proc = stop;
    ctl.status = 0;
    ctl.width = 100;
    ctl.bytes_per_pixel = 1;
    ctl.pixel_format = JPG_8;
    EXPECT_EQ(jdll_CalcExpandBuffers(&ctl, 0), 0);
    EXPECT_TRUE(zj::lib.init_complete);
    EXPECT_EQ(zj::lib.meter, nullptr);
    EXPECT_EQ(zj::lib.meter_data, 0u);
    EXPECT_EQ(zj::lib.abort_proc, nullptr);
    // The working quantisation tables are the base tables, unscaled.
    EXPECT_EQ(zj::quant_tables[0][0], 16);
    EXPECT_EQ(zj::quant_tables[1][0], 17);

    // Once initialised, callbacks stay registered across entries.
    zj::lib.meter = meter;
    EXPECT_EQ(jdll_CalcExpandBuffers(&ctl, 0), 0);
    EXPECT_EQ(zj::lib.meter, meter);
}

}  // namespace
