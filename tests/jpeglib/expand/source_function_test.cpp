// A read function that sets the record's status stops the expansion with that status, whether it
// does so while the header is read or while the scan is decoded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures.h"
#include "zivojpeg.h"

namespace {

fixtures::Bytes stream;
size_t position = 0;
int reads = 0, stop_at = 0, writes = 0, advisories = 0;
int16_t stop_status = 0;

uint32_t read_stream(void* dest, uint32_t count, jpeg_control* ctl) {
    ++reads;
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(count, stream.size() - position));
    std::memcpy(dest, stream.data() + position, n);
    position += n;
    if (reads == stop_at) ctl->status = stop_status;
    return n;
}

void count_rows(void*, jpeg_control*) {
    ++writes;
}

void count_advisory(const char*) {
    ++advisories;
}

TEST(ReadFunctionSource, ReadFunctionStatusStopsTheExpansion) {
    // Wide enough that the compressed data needs several reads of the 2,048-byte buffer.
    fixtures::EncoderSettings settings = fixtures::baseline_settings(3, {2, 1});
    fixtures::set_quality(settings, 98);
    stream = fixtures::make_jpeg(fixtures::photo(256, 64, 3, 3), settings);
    ASSERT_GT(stream.size(), 3u * 2048);
    ASSERT_EQ(jdll_RegisterMeterAdvisory(count_advisory), 1);

    struct case_ {
        int stop_at;  // the read that sets the status; 0: none
        int16_t status;
        bool decoded;  // the advisory was called: the header was read in full
    };
    for (case_ c : {case_{0, 0, true}, case_{1, 7, false}, case_{1, 3, false}, case_{3, 7, true}}) {
        SCOPED_TRACE(c.stop_at * 100 + c.status);
        jpeg_control ctl;
        std::memset(&ctl, 0, sizeof ctl);
        // A function source cannot be queried: the caller describes the image itself.
        ctl.src_type = SourceFunction;
        ctl.dst_type = DestFunction;
        ctl.width = 256;
        ctl.height = 64;
        ctl.bytes_per_pixel = 3;
        ctl.sampling = SAMPLING_MR;
        ctl.pixel_format = RGB_888;
        std::vector<uint8_t> in(2048), strip(256 * 3 * 8);
        ctl.in_buf = in.data();
        ctl.in_buf_size = uint32_t(in.size());
        ctl.strip_buf = strip.data();
        ctl.strip_buf_size = uint32_t(strip.size());
        ctl.src = reinterpret_cast<void*>(&read_stream);
        ctl.dst = reinterpret_cast<void*>(&count_rows);
        position = 0, reads = 0, writes = 0, advisories = 0;
        stop_at = c.stop_at, stop_status = c.status;

        EXPECT_EQ(jpeg_dll_expand(&ctl), c.status);
        EXPECT_EQ(ctl.status, c.status);
        EXPECT_EQ(advisories, c.decoded ? 1 : 0);
        if (c.stop_at == 0) {
            EXPECT_EQ(writes, 8);
        } else {
            EXPECT_EQ(reads, c.stop_at);  // nothing more is read after the stop
            if (c.stop_at == 1) {
                EXPECT_EQ(writes, 0);
            } else {
                EXPECT_LT(writes, 8);
            }
        }
    }
    jdll_RegisterMeterAdvisory(nullptr);
}

}  // namespace
