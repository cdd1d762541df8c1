// The restart check on the byte patterns around RST markers, and the restart count.
#include "decode/restart_check.h"

#include <gtest/gtest.h>

#include <vector>

#include "decode/bit_reader.h"

namespace {

using namespace zj;

// Bit index 7 is a byte's first bit and 0 its last. In the second case the reader stands at bit 3
// of 0xAB, so four bits, 1011, are left over; they need not be all ones for 0xFF 0xD0 to be found
// behind them. The result is 0 + 1 = 1 and the reader ends at offset 3, just past the marker.
TEST(RestartCheck, Cases) {
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t offset;  // reader position before the check
        int bit_index;
        int result;           // 0, or marker number + 1
        size_t offset_after;  // where the reader stands afterwards
    } cases[] = {
        {"marker at the pointer", {0xFF, 0xD3, 0x55}, 0, 7, 4, 2},
        {"padding bits of the current byte, then the marker", {0xAB, 0xFF, 0xD0, 0x55}, 0, 3, 1, 3},
        {"padding byte 0xFF 0x00 before the marker", {0xFF, 0x00, 0xFF, 0xD1, 0x55}, 0, 5, 2, 4},
        {"all-ones padding byte read from its first bit",
         {0xFF, 0x00, 0xFF, 0xD6, 0x55},
         0,
         7,
         7,
         4},
        {"fill bytes before the marker", {0xAB, 0xFF, 0xFF, 0xFF, 0xD7, 0x55}, 0, 2, 8, 5},
        {"marker after a stuffed 0xFF that ended at the byte boundary",
         {0x12, 0xFF, 0x00, 0xFF, 0xD2, 0x55},
         3,
         7,
         3,
         5},
        {"ordinary stuffed data", {0xFF, 0x00, 0x12}, 0, 4, 0, 0},
        {"stuffed data twice", {0xFF, 0x00, 0xFF, 0x00, 0x12}, 0, 4, 0, 0},
        {"no marker", {0xAB, 0xCD, 0xEF}, 0, 3, 0, 0},
        {"0xFF 0x00 after the current byte is data", {0xAB, 0xFF, 0x00, 0x12}, 0, 3, 0, 0},
        {"end of image: the data before it stays data", {0xAB, 0xFF, 0xD9}, 0, 3, 0, 0},
        {"end of image after a whole data byte", {0xAB, 0xFF, 0xD9}, 0, 7, 0, 0},
        {"end of the buffer", {0xAB}, 0, 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bit_reader r;
        reader_start(r, c.bytes.data(), c.bytes.size(), c.offset, c.bit_index);
        // All three start non-zero and differ, so both a reset and an untouched array can be told
        // from the starting state.
        int16_t predictors[3] = {5, -6, 7};
        EXPECT_EQ(restart_check(r, predictors), c.result);
        bit_position p = reader_position(r);
        // With a marker found, decoding resumes on the first bit of the byte after it. The OR of
        // the predictors is 0 only if each of them is 0.
        if (c.result) {
            EXPECT_EQ(p.offset, c.offset_after);
            EXPECT_EQ(p.bit_index, 7);
            EXPECT_EQ(predictors[0] | predictors[1] | predictors[2], 0);
        } else {
            // Without a marker the check must leave no trace, because the bits it looked at are
            // still data for the next MCU.
            EXPECT_EQ(p.offset, c.offset);
            EXPECT_EQ(p.bit_index, c.bit_index);
            EXPECT_EQ(predictors[0], 5);
            EXPECT_EQ(predictors[1], -6);
            EXPECT_EQ(predictors[2], 7);
        }
    }
}

// The count runs 1..interval and starts again; without an interval the check runs before every
// MCU.
TEST(RestartCheck, RestartCount) {
    struct {
        uint16_t interval;
        std::vector<int> due;  // for the first MCUs of a scan
    } cases[] = {
        {0, {1, 1, 1, 1}},
        {1, {1, 1, 1, 1}},
        {3, {1, 0, 0, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        // The count starts at 0 and is carried from one MCU to the next by reference. With an
        // interval of 3 the check is due before MCUs 0, 3 and 6, so the first MCU of the scan is
        // included.
        uint16_t count = 0;
        for (size_t i = 0; i < c.due.size(); ++i)
            EXPECT_EQ(advance_restart_count(count, c.interval), c.due[i] == 1)
                << "interval " << c.interval << " MCU " << i;
    }
}

}  // namespace
