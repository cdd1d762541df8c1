// Calls from several threads: 8 threads expand 8 different images at once, into files, into
// memory DIBs of their own and through the convenience entry with the library's working buffers,
// query them and make a failing request, over several rounds. Every output must equal byte for
// byte what the same call gives alone, and every failure must carry its own thread's message.
// The suite also runs this program built with ThreadSanitizer (scripts/test.sh).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel.h"
#include "safety_support.h"
#include "zivojpeg.h"

namespace {

using safety::Bytes;
using safety::read_bytes;
using safety::scratch_dir;

constexpr int kThreads = 8;
constexpr int kRounds = 4;

// The bytes of a DIB the convenience entry made, which it frees.
Bytes take_dib(HGLOBAL dib) {
    if (!dib) return {};
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib));
    Bytes copy(bytes, bytes + GlobalSize(dib));
    GlobalUnlock(dib);
    GlobalFree(dib);
    return copy;
}

struct query_result {
    int16_t status = -1;
    uint16_t width = 0, height = 0;
    int16_t sampling = 0, bytes_per_pixel = 0, y_quality = 0, c_quality = 0;
    uint32_t strip_buf_size = 0, in_buf_size = 0;
    bool operator==(const query_result&) const = default;
};

query_result query(const std::string& path) {
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(path.c_str());
    query_result r;
    r.status = jpeg_dll_query(&ctl);
    r.width = ctl.width;
    r.height = ctl.height;
    r.sampling = ctl.sampling;
    r.bytes_per_pixel = ctl.bytes_per_pixel;
    r.y_quality = ctl.y_quality;
    r.c_quality = ctl.c_quality;
    r.strip_buf_size = ctl.strip_buf_size;
    r.in_buf_size = ctl.in_buf_size;
    return r;
}

// One thread's image and what each call gives for it alone.
struct work {
    std::string source, broken, destination;
    Bytes file, dib, convenience_dib;
    query_result described;
    int16_t broken_status = 0;
    std::string broken_message;
};

// Grey for every fourth image; colour sampled 1x1, 2x1 or 2x2 otherwise; restarts in every
// second.
fixtures::EncoderSettings settings_for(int i) {
    if (i % 4 == 3) return fixtures::baseline_settings(1);
    static const int horizontal[] = {1, 2, 2}, vertical[] = {1, 1, 2};
    fixtures::EncoderSettings s =
        fixtures::baseline_settings(3, {horizontal[i % 3], vertical[i % 3]});
    if (i % 2) s.restart_interval = 2;
    return s;
}

TEST(Threads, EightThreadsGetWhatEachCallGivesAlone) {
    scratch_dir dir;
    std::vector<work> jobs(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        work& w = jobs[i];
        int components = i % 4 == 3 ? 1 : 3;
        Bytes jpeg = fixtures::make_jpeg(
            fixtures::photo(40 + 23 * i, 24 + 17 * i, components, uint32_t(i + 1)),
            settings_for(i));
        w.source = dir.write("photo" + std::to_string(i) + ".jpg", jpeg);
        jpeg.resize(jpeg.size() * 2 / 3);
        w.broken = dir.write("broken" + std::to_string(i) + ".jpg", jpeg);
        w.destination = dir.file("out" + std::to_string(i) + ".bmp");
        // What each call gives alone.
        w.file = safety::expansion_of(w.source, "out.bmp");
        w.dib = safety::expand_to_dib(w.source);
        w.convenience_dib = take_dib(JDLL_EXPNFILETODIB(w.source.c_str(), 0));
        w.described = query(w.source);
        w.broken_status = safety::expand_file(w.broken, w.destination + ".tif");
        w.broken_message = jdll_GetLastMessage();
        ASSERT_FALSE(w.file.empty());
        ASSERT_FALSE(w.dib.empty());
        ASSERT_FALSE(w.convenience_dib.empty());
        ASSERT_EQ(w.described.status, 0);
        ASSERT_NE(w.broken_status, 0);
        ASSERT_NE(w.broken_message.find(w.broken), std::string::npos) << w.broken_message;
    }

    std::atomic<int> mismatches{0};
    std::mutex first_lock;
    std::string first;
    auto mismatch = [&](int thread, const char* what) {
        if (mismatches++ == 0) {
            std::lock_guard hold(first_lock);
            first = "thread " + std::to_string(thread) + ": " + what;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const work& w = jobs[t];
            for (int round = 0; round < kRounds; ++round) {
                if (safety::expand_file(w.source, w.destination) != 0 ||
                    read_bytes(w.destination) != w.file)
                    mismatch(t, "file expansion");
                if (safety::expand_to_dib(w.source) != w.dib) mismatch(t, "memory DIB");
                if (take_dib(JDLL_EXPNFILETODIB(w.source.c_str(), 0)) != w.convenience_dib)
                    mismatch(t, "JDLL_EXPNFILETODIB");
                if (!(query(w.source) == w.described)) mismatch(t, "query");
                if (safety::expand_file(w.broken, w.destination + ".tif") != w.broken_status ||
                    jdll_GetLastMessage() != w.broken_message)
                    mismatch(t, "failing expansion and its message");
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0) << "first: " << first;
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

}  // namespace
