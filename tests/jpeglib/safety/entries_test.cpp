// The guard of the entries: a null control block is refused by every entry that takes one, an
// exception thrown by a caller's callback (or the lack of memory) ends the call with its failure
// status and never leaves through the C interface, and the library is whole for the next call.
// Also the size a JFIF thumbnail buffer needs, named in the header.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "safety_support.h"
#include "zivojpeg.h"

namespace {

using safety::Bytes;
using safety::read_bytes;
using safety::scratch_dir;

TEST(Entries, ANullControlBlockIsRefused) {
    struct row {
        const char* entry;
        int16_t (*call)();
    } rows[] = {
        {"jpeg_dll_query", [] { return jpeg_dll_query(nullptr); }},
        {"JPEG_DLL_QUERYJFIF", [] { return JPEG_DLL_QUERYJFIF(nullptr); }},
        {"jpeg_dll_expand", [] { return jpeg_dll_expand(nullptr); }},
        {"jdll_CalcExpandBuffers", [] { return jdll_CalcExpandBuffers(nullptr, 0); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.entry);
        EXPECT_EQ(r.call(), JPEG_SYSTEM_ERROR);
        EXPECT_STREQ(jdll_GetLastMessage(), "  jpeg_control is missing - abort\n");
    }
}

struct thrown_by_callback : std::runtime_error {
    thrown_by_callback() : std::runtime_error("a callback of the caller failed") {}
};

uint32_t throwing_read(void*, uint32_t, jpeg_control*) {
    throw std::bad_alloc();
}

void throwing_write(void*, jpeg_control*) {
    throw thrown_by_callback();
}

int16_t throwing_meter(uint16_t done, uint16_t, uint32_t) {
    if (done > 0) throw thrown_by_callback();
    return 0;
}

int16_t throwing_abort(uint32_t) {
    throw thrown_by_callback();
}

// Exceptions from each kind of callback, in the entries that call them: each call ends with its
// failure and the message, an existing destination is as it was and nothing is left behind; the
// next expansion runs as usual (it is no nested one, and finds the tables in order).
TEST(Entries, AnExceptionFromACallbackEndsTheCallWithItsFailure) {
    scratch_dir dir;
    std::string source = dir.write("photo.jpg", safety::photo_jpeg(64, 48));
    const Bytes old = {'o', 'l', 'd'};
    std::string destination = dir.write("photo.bmp", old);
    const std::string unexpected = "  Unexpected Exception - abort\n";
    const std::string no_memory = "  Memory Allocation Error  - abort\n";
    jdll_RegisterMeterProc(throwing_meter, 0);  // also makes the library's table memory
    unsigned blocks_before = zivo_global_block_count();

    EXPECT_EQ(safety::expand_file(source, destination), JPEG_SYSTEM_ERROR);
    EXPECT_EQ(jdll_GetLastMessage(), unexpected);
    EXPECT_EQ(read_bytes(destination), old);
    EXPECT_EQ(JDLL_EXPNFILETODIB(source.c_str(), 0), 0);
    jdll_RegisterMeterProc(nullptr, 0);

    jdll_RegisterAbortProc(throwing_abort, 0);
    EXPECT_EQ(JDLL_EXPNFILETOFILE(source.c_str(), destination.c_str()), 0u);
    EXPECT_EQ(jdll_GetLastMessage(), unexpected);
    EXPECT_EQ(read_bytes(destination), old);
    jdll_RegisterAbortProc(nullptr, 0);

    std::vector<uint8_t> input(JPEG_STATIC_BUFFER_SIZE), strip(JPEG_LARGEST_SINGLE_STRIP);
    jpeg_control ctl{};
    ctl.src_type = SourceFunction;
    ctl.src = reinterpret_cast<void*>(&throwing_read);
    ctl.dst_type = DestMemDib;
    EXPECT_EQ(jpeg_dll_query(&ctl), JPEG_UNSUPPORTED);  // a query reads no function
    ctl.dst_type = DestFunction;
    ctl.dst = reinterpret_cast<void*>(&throwing_write);
    ctl.in_buf = input.data();
    ctl.in_buf_size = uint32_t(input.size());
    ctl.strip_buf = strip.data();
    ctl.strip_buf_size = uint32_t(strip.size());
    ctl.status = 0;
    EXPECT_EQ(jpeg_dll_expand(&ctl), JPEG_SYSTEM_ERROR);
    EXPECT_EQ(ctl.status, JPEG_SYSTEM_ERROR);
    EXPECT_EQ(jdll_GetLastMessage(), no_memory);

    ctl = jpeg_control{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(source.c_str());
    ctl.dst_type = DestFunction;
    ctl.pixel_format = BGR_888;
    ASSERT_EQ(jpeg_dll_query(&ctl), 0);
    ctl.dst = reinterpret_cast<void*>(&throwing_write);
    ctl.in_buf = input.data();
    ctl.in_buf_size = uint32_t(input.size());
    ctl.strip_buf = strip.data();
    ctl.strip_buf_size = uint32_t(strip.size());
    ctl.pixel_format = BGR_888;
    ctl.status = 0;
    EXPECT_EQ(jpeg_dll_expand(&ctl), JPEG_SYSTEM_ERROR);
    EXPECT_EQ(jdll_GetLastMessage(), unexpected);

    EXPECT_EQ(dir.names(), (std::vector<std::string>{"photo.bmp", "photo.jpg"}));
    EXPECT_EQ(zivo_open_file_count(), 0u);
    EXPECT_EQ(zivo_global_block_count(), blocks_before);
    ASSERT_EQ(safety::expand_file(source, destination), 0) << jdll_GetLastMessage();
    EXPECT_EQ(read_bytes(destination), safety::expansion_of(source, "photo.bmp"));
}

// A JFIF stream with a thumbnail of `width` x `height` pixels.
Bytes with_thumbnail(int width, int height) {
    fixtures::EncoderSettings settings = fixtures::baseline_settings(3);
    fixtures::Encoded encoded = fixtures::encode(fixtures::photo(16, 16, 3, 2), settings);
    fixtures::StreamOptions options;
    options.jfif.thumb_width = uint8_t(width);
    options.jfif.thumb_height = uint8_t(height);
    for (int i = 0; i < 3 * width * height; ++i) options.jfif.thumbnail.push_back(uint8_t(i * 7));
    return fixtures::assemble(encoded, fixtures::default_layout(encoded), options);
}

// The query copies a thumbnail of up to 10,000 pixels into a buffer of
// JPEG_THUMBNAIL_BUFFER_SIZE bytes, and a larger one not at all, so a buffer of that size is
// never overrun, whatever the file.
TEST(Entries, TheThumbnailBufferSizeIsNamedAndHeldTo) {
    ASSERT_EQ(JPEG_THUMBNAIL_BUFFER_SIZE, 3 * 10000);
    struct row {
        const char* name;
        int width, height;
        bool copied;
    } rows[] = {{"the largest copied", 100, 100, true},
                {"one row more", 100, 101, false},
                {"as large as a segment holds", 140, 140, false},
                {"a small one", 8, 8, true}};
    scratch_dir dir;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        Bytes stream = with_thumbnail(r.width, r.height);
        std::string path = dir.write("thumb.jpg", stream);
        constexpr size_t guard = 64;
        std::vector<uint8_t> thumbnail(JPEG_THUMBNAIL_BUFFER_SIZE + guard, 0xEE);
        std::vector<char> comment(JPEG_COMMENT_BUFFER_SIZE);
        std::vector<uint8_t> input(JPEG_STATIC_BUFFER_SIZE);
        jfif_info jfif{};
        jfif.thumbnail = thumbnail.data();
        jfif.comment = comment.data();
        jpeg_control ctl{};
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(path.c_str());
        ctl.in_buf = input.data();
        ctl.in_buf_size = uint32_t(input.size());
        ctl.info = &jfif;
        ASSERT_EQ(JPEG_DLL_QUERYJFIF(&ctl), 0) << jdll_GetLastMessage();
        EXPECT_EQ(jfif.thumb_width, r.width);
        EXPECT_EQ(jfif.thumb_height, r.height);
        size_t bytes = size_t(3) * r.width * r.height;
        if (r.copied) {
            for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(thumbnail[i], uint8_t(i * 7)) << i;
        } else {
            EXPECT_TRUE(std::all_of(thumbnail.begin(), thumbnail.end(),
                                    [](uint8_t b) { return b == 0xEE; }));
        }
        EXPECT_TRUE(std::all_of(thumbnail.end() - guard, thumbnail.end(),
                                [](uint8_t b) { return b == 0xEE; }));
    }
}

}  // namespace
