// The expansion engine end to end through jpeg_dll_expand: the set-up checks with their
// statuses and messages, the three source kinds, strip counts, short input, mismatched
// requests, nesting and write functions that stop the expansion.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "expand_fixtures.h"
#include "interface/initialisation.h"
#include "state/library_state.h"
#include "state/static_input_buffer.h"
#include "zivojpeg.h"

namespace {

using namespace expand_test;

// Runs jpeg_dll_expand on control blocks that prepare has filled in and the tests have then
// altered, and checks statuses, messages, content codes, meter calls and pixels. Pixels are held
// against djpeg's or against another expansion of the same picture. The library's callbacks get no
// test object, so they work on file-level variables, which a test has to reset before it expands.
// A file destination is named before prepare; changes to the source, the format or the buffer
// sizes come after it, with a further allocate where a buffer must really change.
std::string jpeg_of(int width, int height, int channels, const std::string& options,
                    const std::string& name) {
    return make_jpeg(synthetic_picture(width, height, channels), options, name);
}

std::vector<std::string> events;
// Logs each call as text, so that a test can compare number, order and arguments of the calls in
// one step. The 0 returned lets the expansion go on.
int16_t record_meter(uint16_t done, uint16_t total, uint32_t) {
    events.push_back("meter " + std::to_string(done) + "/" + std::to_string(total));
    return 0;
}

class scan_loop : public ::testing::Test {
  protected:
    void SetUp() override { events.clear(); }
    // The registration belongs to the library and would outlive the test; an ASSERT that ends a
    // test early still passes through here.
    void TearDown() override { jdll_RegisterMeterProc(nullptr, 0); }
};

TEST_F(scan_loop, strips_of_height_1_and_17) {
    struct strip_case {
        const char* name;
        int height;
        const char* options;
        // The exact calls expected, in order.
        std::vector<std::string> meter;
    };
    const strip_case cases[] = {
        // One strip with seven rows missing: no meter call before its delivery.
        {"height_1_sampling_9", 1, "-sample 1x1", {"meter 100/100"}},
        // 16-row strips: two strips, the second delivering one row.
        {"height_17_sampling_19", 17, "-sample 2x2", {"meter 0/17", "meter 100/100"}},
    };
    for (const strip_case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the log once per test, not once per case of this loop.
        events.clear();
        // A width of 21 is 16 + 5, so the right edge falls inside an MCU at both samplings as
        // well.
        std::string jpeg = jpeg_of(21, c.height, 3, c.options, c.name);
        request r;
        prepare(r, jpeg, DestMemDib);
        ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 0), 1);
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
        EXPECT_EQ(r.ctl.content, CONTENT_IMAGE);
        EXPECT_EQ(events, c.meter);
        comparison d = compare(dib_pixels(r), oracle_expand(jpeg));
        EXPECT_GE(d.psnr, 40) << "largest difference " << d.largest;
    }
}

TEST_F(scan_loop, set_up_refusals) {
    std::string jpeg = jpeg_of(16, 16, 3, "", "refusals");
    struct refusal {
        const char* name;
        // Lambdas without captures convert to this plain function pointer; each one breaks a
        // single aspect of a request that is otherwise good.
        void (*change)(request&);
        int16_t status;
        const char* message;
    };
    const refusal cases[] = {
        {"no_input_buffer", [](request& r) { r.ctl.in_buf = nullptr; }, JPEG_SYSTEM_ERROR,
         "  Memory Allocation Error  - abort\n"},
        {"no_strip_size", [](request& r) { r.ctl.strip_buf_size = 0; }, JPEG_SYSTEM_ERROR,
         "  Memory Allocation Error  - abort\n"},
        {"static_buffer_of_the_wrong_size",
         [](request& r) {
             r.ctl.in_buf = zj::static_input_buffer;
             r.ctl.in_buf_size = 4096;
         },
         JPEG_SYSTEM_ERROR, "  Memory Allocation Error  - abort\n"},
        {"static_buffer_as_strip", [](request& r) { r.ctl.strip_buf = zj::static_input_buffer; },
         JPEG_SYSTEM_ERROR, "  Memory Allocation Error  - abort\n"},
        {"bad_source_kind", [](request& r) { r.ctl.src_type = 4; }, JPEG_UNSUPPORTED,
         "  jpeg_control.src_type is unsupported  - abort\n"},
        {"bad_destination_kind", [](request& r) { r.ctl.dst_type = 5; }, JPEG_UNSUPPORTED,
         "  jpeg_control.dst_type is invalid - abort\n"},
        {"raw_blocks_with_a_large_strip",
         [](request& r) {
             // Only the stated size grows while the buffer keeps its length, so the request has to
             // be refused before anything is written to the strip.
             r.ctl.pixel_format = RAW_BLOCKS;
             r.ctl.strip_buf_size = JPEG_LARGEST_SINGLE_STRIP + 1;
         },
         JPEG_UNSUPPORTED, "  Unsupported Conversion - abort\n"},
        {"strip_buffer_too_small", [](request& r) { r.ctl.strip_buf_size -= 1; },
         JPEG_BUFFER_OVERFLOW, "  Application Buffer(s) Inadequate  - abort\n"},
        {"memory_dib_header_unusable",
         [](request& r) { reinterpret_cast<BITMAPINFOHEADER*>(r.dib.data())->biSize = 68; },
         JPEG_SYSTEM_ERROR, "  Memory DIB Allocation Error  - abort\n"},
        {"memory_dib_too_small",
         [](request& r) { reinterpret_cast<BITMAPINFOHEADER*>(r.dib.data())->biSizeImage -= 1; },
         JPEG_SYSTEM_ERROR, "  Memory DIB Allocation Error  - abort\n"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh request for each case, because the change made to it spoils it for the next.
        request r;
        prepare(r, jpeg, DestMemDib);
        c.change(r);
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), c.status);
        // The status is both returned and left in the control block, and the two must agree.
        EXPECT_EQ(r.ctl.status, c.status);
        EXPECT_STREQ(jdll_GetLastMessage(), c.message);
        EXPECT_EQ(r.ctl.content, 0);
    }
    // A status already set is returned at once, the record otherwise untouched but content.
    request r;
    prepare(r, jpeg, DestMemDib);
    r.ctl.status = JPEG_EARLY_END;
    // An arbitrary non-zero value, which shows that content is cleared even when the call returns
    // at once.
    r.ctl.content = 5;
    jpeg_control before = r.ctl;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_EARLY_END);
    // The copy is turned into the expected result, one field differing, so that a bytewise
    // comparison catches a change anywhere else in the record.
    before.content = 0;
    EXPECT_EQ(std::memcmp(&before, &r.ctl, sizeof before), 0);
}

TEST_F(scan_loop, a_tables_only_stream_expands_to_nothing) {
    std::string jpeg = jpeg_of(16, 16, 3, "", "tables_source");
    std::vector<uint8_t> bytes = read_file(jpeg), tables = {0xFF, 0xD8};
    // Walks the segments from behind SOI. The condition keeps the marker and the length field,
    // four bytes in all, inside the stream.
    for (size_t i = 2; i + 4 <= bytes.size() && bytes[i] == 0xFF;) {
        // The length counts its own two bytes but not the marker, so a segment takes 2 + length
        // bytes: a DQT with one 8-bit table has length 67 and takes 69.
        size_t length = size_t(bytes[i + 2]) << 8 | bytes[i + 3];
        if (bytes[i + 1] == 0xDB || bytes[i + 1] == 0xC4)  // DQT and DHT segments only
            tables.insert(tables.end(), bytes.begin() + long(i),
                          bytes.begin() + long(i + 2 + length));
        // Entropy-coded data follows the scan header and has no length fields to step by, so the
        // walk must end here.
        if (bytes[i + 1] == 0xDA) break;
        i += 2 + length;
    }
    // An end-of-image marker closes the stream of tables.
    tables.push_back(0xFF);
    tables.push_back(0xD9);
    std::string name = temp_dir() + "/tables_only.jpg";
    write_file(name, tables);
    request r;
    prepare(r, jpeg, DestMemDib);  // buffers and a DIB of some image
    r.source = name;
    // ctl.src points into the string's own storage, which the assignment above may have replaced,
    // so the pointer is taken again.
    r.ctl.src = const_cast<char*>(r.source.c_str());
    std::vector<uint8_t> before = r.dib;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
    EXPECT_EQ(r.ctl.content, CONTENT_TABLES_ONLY);
    EXPECT_EQ(r.ctl.image_kind, STREAM_TABLES_ONLY);
    EXPECT_EQ(r.dib, before) << "nothing delivered";
    // A flag left set would make the next expansion look like a nested one, which returns 0
    // without doing anything.
    EXPECT_FALSE(zj::lib.busy);
}

TEST_F(scan_loop, a_request_refused_before_the_file_is_made_leaves_an_existing_file) {
    std::string jpeg = jpeg_of(16, 16, 3, "", "keep_existing");
    request r;
    r.destination = temp_dir() + "/keep_existing.bmp";
    const std::vector<uint8_t> precious = {'k', 'e', 'e', 'p'};
    // The file has to exist before the expansion, with contents that show whether it was truncated
    // or replaced.
    write_file(r.destination, precious);
    prepare(r, jpeg, DestFile);
    r.ctl.strip_buf_size = 100;  // too small: refused before the output file is created
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_BUFFER_OVERFLOW);
    EXPECT_EQ(read_file(r.destination), precious);
}

TEST_F(scan_loop, input_buffer_at_least_2048_bytes_or_the_whole_source) {
    // A file above 2,048 bytes needs 2,048; a smaller one only its own length.
    std::string large = jpeg_of(96, 64, 3, "-quality 95", "input_5000");
    std::string small = jpeg_of(16, 16, 3, "-quality 50", "input_900");
    size_t large_size = read_file(large).size(), small_size = read_file(small).size();
    // The sizes depend on cjpeg, so the test first makes sure that its pictures still fall on the
    // intended sides of the limit.
    ASSERT_GT(large_size, 2048u);
    ASSERT_LT(small_size, 1000u);
    request r;
    prepare(r, large, DestMemDib);
    // The strip size is passed on as prepare set it, so that the input buffer alone is at fault.
    r.allocate(1000, r.ctl.strip_buf_size);
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_BUFFER_OVERFLOW);
    EXPECT_STREQ(jdll_GetLastMessage(), "  Application Buffer(s) Inadequate  - abort\n");

    // The same request is used again after its failure. prepare has to leave the status at 0,
    // since an expansion started with a status set returns it at once.
    prepare(r, small, DestMemDib);
    r.allocate(1000, r.ctl.strip_buf_size);
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
    EXPECT_GE(compare(dib_pixels(r), oracle_expand(small)).psnr, 40);
}

// A source function delivering the caller's bytes; fewer than asked means the end. From
// call `stop_at_call` on it sets `source_status`.
std::vector<uint8_t> source_bytes;
// Offset in source_bytes of the next byte to deliver; it moves on with each read and is set back
// by use_source_function.
size_t source_at = 0;
int source_calls = 0;
// Number of the call that sets the status, counted from 1; 0 matches no call and turns this off.
int stop_at_call = 0;
int16_t source_status = 0;
uint32_t read_source(void* dest, uint32_t count, jpeg_control* ctl) {
    // The counter is raised before the comparison, so the first call is number 1. The bytes are
    // still delivered on the call that sets the status.
    if (++source_calls == stop_at_call) ctl->status = source_status;
    // Once the stream is used up this is 0, and the function goes on reporting the end however
    // often it is called.
    size_t n = std::min<size_t>(count, source_bytes.size() - source_at);
    std::memcpy(dest, source_bytes.data() + source_at, n);
    source_at += n;
    return uint32_t(n);
}

// Call this after prepare, which points the request at a file. It rewinds the stream and the call
// counter but leaves stop_at_call and source_status to the test.
void use_source_function(request& r, const std::string& jpeg) {
    source_bytes = read_file(jpeg);
    source_at = 0;
    source_calls = 0;
    r.ctl.src_type = SourceFunction;
    // ctl.src is one untyped pointer for all source kinds; src_type tells the library to take it
    // as a function.
    r.ctl.src = reinterpret_cast<void*>(&read_source);
}

TEST_F(scan_loop, every_source_kind_gives_the_same_pixels) {
    std::string jpeg = jpeg_of(200, 120, 3, "-sample 2x1 -quality 90", "sources");
    // More than 6,144 bytes take at least four fills of a 2,048-byte buffer, so the small size
    // below really exercises refilling.
    ASSERT_GT(read_file(jpeg).size(), 3 * 2048u);
    request file_request;
    prepare(file_request, jpeg, DestMemDib);
    ASSERT_EQ(jpeg_dll_expand(&file_request.ctl), 0);
    picture from_file = dib_pixels(file_request);
    // djpeg is consulted once, with a tolerance. The other sources must then give exactly these
    // pixels, since only the way the bytes arrive differs.
    EXPECT_GE(compare(from_file, oracle_expand(jpeg)).psnr, 40);

    for (uint32_t input : {12288u, 2048u}) {  // the whole stream at once, or many refills
        SCOPED_TRACE("source function, input buffer " + std::to_string(input));
        request r;
        prepare(r, jpeg, DestMemDib);
        r.allocate(input, r.ctl.strip_buf_size);
        use_source_function(r, jpeg);
        stop_at_call = 0;
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
        EXPECT_EQ(dib_pixels(r).pixels, from_file.pixels);
        EXPECT_EQ(r.ctl.src, reinterpret_cast<void*>(&read_source)) << "the source is restored";
    }

    // A JPEG DIB in memory: 68-byte header, no colour table, then the stream.
    std::vector<uint8_t> stream = read_file(jpeg);
    std::vector<uint8_t> jpeg_dib(68 + stream.size());
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(jpeg_dib.data());
    h->biSize = 68;
    h->biWidth = 200;
    h->biHeight = 120;
    h->biPlanes = 1;
    h->biBitCount = 24;
    // The letters J, P, E, G with the first one in the lowest byte.
    h->biCompression = 0x4745504A;
    // The length of the compressed stream, not of the picture's rows.
    h->biSizeImage = uint32_t(stream.size());
    std::memcpy(jpeg_dib.data() + 68, stream.data(), stream.size());
    for (uint32_t input : {12288u, 2048u}) {
        SCOPED_TRACE("memory DIB, input buffer " + std::to_string(input));
        request r;
        prepare(r, jpeg, DestMemDib);
        r.allocate(input, r.ctl.strip_buf_size);
        r.ctl.src_type = SourceMemDib;
        r.ctl.src = jpeg_dib.data();
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
        EXPECT_EQ(dib_pixels(r).pixels, from_file.pixels);
    }
}

TEST_F(scan_loop, windows_3_0_copies_rows_into_the_dib_with_the_library_copy) {
    // Rows of 9,000 bytes into a DIB of 180,000: many rows cross 64 KB boundaries.
    std::string jpeg = jpeg_of(3000, 20, 3, "-sample 2x1", "windows_3_0");
    std::vector<uint8_t> pixels[2];
    // The version is library-wide state, so the old value is kept and put back after both runs.
    DWORD saved = zj::lib.version;
    // The major number is in the low byte and the minor in the high byte: 0x0A03 is 3 and 10.
    const DWORD versions[2] = {0x0A03, 0x0003};  // 3.10, then 3.0
    for (int v = 0; v < 2; ++v) {
        request r;
        prepare(r, jpeg, DestMemDib);
        zj::lib.version = versions[v];
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
        pixels[v] = r.dib;
    }
    zj::lib.version = saved;
    // Compares the whole DIBs, header, colour table and row padding included, not just the visible
    // pixels.
    EXPECT_EQ(pixels[0], pixels[1]);
}

TEST_F(scan_loop, a_source_function_whose_header_outgrows_the_input_buffer) {
    // A 3,000-byte comment after SOI: the parser refills the 2,048-byte buffer before it finds
    // the scan, and the scan loop must still find the data where the parser left it.
    std::string plain = jpeg_of(40, 24, 3, "-sample 2x2", "long_header_plain");
    std::vector<uint8_t> bytes = read_file(plain);
    // The length field counts itself: 3,000 + 2 = 3,002, stored as 0x0B 0xBA, high byte first.
    std::vector<uint8_t> comment = {0xFF, 0xFE, 3002 >> 8, 3002 & 0xFF};
    comment.resize(4 + 3000, 'c');
    // Offset 2 is right behind SOI, so the tables and the frame header all come after the comment.
    bytes.insert(bytes.begin() + 2, comment.begin(), comment.end());
    std::string jpeg = temp_dir() + "/long_header.jpg";
    write_file(jpeg, bytes);
    request reference;
    prepare(reference, plain, DestMemDib);
    ASSERT_EQ(jpeg_dll_expand(&reference.ctl), 0);

    request r;
    // A comment changes neither the picture's size nor its sampling, so the plain file serves to
    // prepare the destination. Only the source function delivers the longer stream.
    prepare(r, plain, DestMemDib);
    r.allocate(2048, r.ctl.strip_buf_size);
    use_source_function(r, jpeg);
    stop_at_call = 0;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
    EXPECT_EQ(dib_pixels(r).pixels, dib_pixels(reference).pixels);
}

TEST_F(scan_loop, a_bad_jpeg_dib_in_memory_is_named_in_the_message) {
    // All bytes after the header stay 0, so the stream does not even begin with SOI.
    std::vector<uint8_t> jpeg_dib(68 + 64, 0);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(jpeg_dib.data());
    h->biSize = 68;
    h->biBitCount = 24;
    h->biCompression = 0x4745504A;
    h->biSizeImage = 64;  // no JPEG stream in it
    // An intact file supplies the query and the buffer sizes, leaving the source DIB as the one
    // thing wrong.
    std::string jpeg = jpeg_of(16, 16, 3, "", "bad_dib_buffers");
    request r;
    prepare(r, jpeg, DestMemDib);
    r.ctl.src_type = SourceMemDib;
    r.ctl.src = jpeg_dib.data();
    EXPECT_NE(jpeg_dll_expand(&r.ctl), 0);
    std::string message = jdll_GetLastMessage();
    // There is no file name to report for this source, so the message has to name the source kind.
    // The exact status is left open above.
    EXPECT_NE(message.find("SourceMemDib"), std::string::npos) << message;
}

TEST_F(scan_loop, a_source_function_that_sets_status_ends_the_expansion) {
    std::string jpeg = jpeg_of(200, 120, 3, "-quality 90", "source_status");
    request r;
    prepare(r, jpeg, DestMemDib);
    // The small buffer makes the library read in several steps, so that there is a third call to
    // stop at.
    r.allocate(2048, r.ctl.strip_buf_size);
    use_source_function(r, jpeg);
    stop_at_call = 3;  // a refill of the scan loop
    source_status = JPEG_FILE_ACCESS;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_FILE_ACCESS);
    EXPECT_EQ(source_calls, 3) << "no read after the status was set";
    // The variable outlives the test, and a later user of the source function would be stopped at
    // its third call.
    stop_at_call = 0;
}

TEST_F(scan_loop, input_ending_early_stops_with_status_3) {
    std::string jpeg = jpeg_of(64, 48, 3, "-quality 90", "short_input");
    std::vector<uint8_t> whole = read_file(jpeg);
    // The frame header claims 30000 x 30000 pixels: the expansion must still end at once.
    std::vector<uint8_t> huge = whole;
    // Looks for the baseline frame header. After the marker come two length bytes and the
    // precision, so the height is at offsets 5 and 6 and the width at 7 and 8. The bound keeps
    // offset 8 inside the stream.
    for (size_t i = 0; i + 9 < huge.size(); ++i)
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            // 30,000 is 0x7530, stored high byte first as 0x75 0x30.
            huge[i + 5] = 30000 >> 8, huge[i + 6] = 30000 & 0xFF;
            huge[i + 7] = 30000 >> 8, huge[i + 8] = 30000 & 0xFF;
            break;
        }
    struct short_case {
        const char* name;
        const std::vector<uint8_t>* bytes;
        // The amount removed, not kept: 2 takes away just the end-of-image marker.
        size_t keep_from_end;  // bytes cut off the end
    };
    const short_case cases[] = {
        {"cut_in_the_middle", &whole, whole.size() / 3},
        {"end_of_image_marker_missing", &whole, 2},
        {"huge_claimed_size", &huge, huge.size() / 2},
    };
    for (const short_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> cut(c.bytes->begin(), c.bytes->end() - long(c.keep_from_end));
        std::string name = temp_dir() + "/" + c.name + ".jpg";
        write_file(name, cut);
        request r;
        r.destination = temp_dir() + "/" + c.name + ".bmp";
        // The query reads the shortened file itself, so the buffers fit the size its header
        // claims, 30,000 pixels wide in the last case.
        prepare(r, name, DestFile);
        auto start = std::chrono::steady_clock::now();
        int16_t status = jpeg_dll_expand(&r.ctl);
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (std::string(c.name) == "end_of_image_marker_missing") {
            // All the entropy-coded data is there: only the marker after it is missing.
            EXPECT_EQ(status, 0);
            continue;
        }
        EXPECT_EQ(status, JPEG_EARLY_END);
        // The claimed picture would be 2.7 billion bytes of 24-bit rows; decoding or padding them
        // all after the data has run out would show up here.
        EXPECT_LT(seconds, 2.0);
        EXPECT_TRUE(read_file(r.destination).empty()) << "the partial file is removed";
    }
}

TEST_F(scan_loop, corrupt_entropy_data_ends_with_a_status_never_a_fault) {
    // Bytes of the scan overwritten at random, and the data cut at random places: every
    // expansion ends, with a status, inside the buffers it was given.
    std::string jpeg = jpeg_of(48, 40, 3, "-sample 2x2 -restart 2", "corrupt_source");
    std::vector<uint8_t> whole = read_file(jpeg);
    size_t scan = 0;
    for (size_t i = 0; i + 1 < whole.size(); ++i)
        if (whole[i] == 0xFF && whole[i + 1] == 0xDA)
            scan = i + 2 + (whole[i + 2] << 8 | whole[i + 3]);
    ASSERT_GT(scan, 0u);
    // A fixed seed damages the same bytes in each run, so a failing round can be repeated from its
    // number.
    uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    std::string name = temp_dir() + "/corrupt.jpg";
    for (int round = 0; round < 150; ++round) {
        std::vector<uint8_t> bytes = whole;
        // One to eight bytes: round 0 overwrites one, round 7 eight, round 8 one again. The new
        // value is the generator's top byte, because the low bits of a generator modulo 2^32
        // repeat after short periods.
        for (int n = 0; n < 1 + round % 8; ++n)
            bytes[scan + next() % (bytes.size() - scan)] = uint8_t(next() >> 24);
        // Every third round also cuts the file, at the earliest right at the first entropy-coded
        // byte, which leaves headers without data.
        if (round % 3 == 0) bytes.resize(scan + next() % (bytes.size() - scan));
        write_file(name, bytes);
        request r;
        prepare(r, jpeg, DestMemDib);  // the intact file's sizes, the damaged file's data
        r.source = name;
        r.ctl.src = const_cast<char*>(r.source.c_str());
        int16_t status = jpeg_dll_expand(&r.ctl);
        // Damage may still decode as valid codes, so 0 is allowed as well; pixels are not
        // compared.
        EXPECT_TRUE(status == 0 || status == JPEG_EARLY_END || status == JPEG_BAD_DATA)
            << "round " << round << " status " << status;
        EXPECT_FALSE(zj::lib.busy);
    }
}

// One request and its expected outcome. The channel count picks both the picture and cjpeg's
// options, and a status of 0 means that the pixels are checked too.
struct mismatch_case {
    const char* name;
    int channels;
    int16_t dst_type;
    uint16_t pixel_format;
    int16_t status;
};

// A real function to point at, so that a refusal comes from the format and not from a missing
// destination.
void ignore_rows(void*, jpeg_control*) {}

TEST_F(scan_loop, outputs_that_do_not_match_the_image_are_refused) {
    const mismatch_case cases[] = {
        {"grey_output_of_colour", 3, DestFunction, MONO_8, JPEG_UNSUPPORTED},
        {"colour_output_of_grey", 1, DestFunction, BGR_888, JPEG_UNSUPPORTED},
        {"sixteen_bit_output_of_grey", 1, DestFunction, RGB_565, JPEG_UNSUPPORTED},
        {"raw_output_of_grey", 1, DestFunction, RAW_BLOCKS, JPEG_UNSUPPORTED},
        // A 16-bit Targa file of a grey image: the file writer is told 2 bytes per pixel.
        {"sixteen_bit_targa_of_grey", 1, DestFile, RGB_565, JPEG_UNSUPPORTED},
        {"undecodable_format", 3, DestFunction, MAPPED_8C, JPEG_BAD_DATA},
        // A memory DIB follows the image whatever format was asked for.
        {"memory_dib_of_grey_asked_for_colour", 1, DestMemDib, BGR_888, 0},
        {"memory_dib_of_colour_asked_for_grey", 3, DestMemDib, MONO_8, 0},
    };
    for (const mismatch_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string jpeg = jpeg_of(16, 8, c.channels, c.channels == 1 ? "-grayscale" : "",
                                   std::string("mismatch_") + c.name);
        request r;
        if (c.dst_type == DestFile) r.destination = temp_dir() + "/mismatch_" + c.name + ".tga";
        prepare(r, jpeg, c.dst_type);
        // Set after prepare, which was called without a format, so the request contradicts the
        // image queried.
        r.ctl.pixel_format = c.pixel_format;
        // A caller asking for 16-bit pixels says 2 bytes per pixel, as the strip sizes require.
        if (c.pixel_format == RGB_565 || c.pixel_format == RGB_555) r.ctl.bytes_per_pixel = 2;
        // 768 bytes hold 16 rows of 16 three-byte pixels, a full strip at cjpeg's default 2x2
        // sampling, so the strip's size is no ground for refusal in the colour cases.
        r.allocate(4096, 16 * 8 * 3 * 2);
        if (c.dst_type == DestFunction) r.ctl.dst = reinterpret_cast<void*>(&ignore_rows);
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), c.status);
        if (c.dst_type == DestFile) {
            // Tests for the file's existence, so that an empty file left behind fails as well.
            EXPECT_FALSE(std::ifstream(r.destination).good());
        }
        if (c.status == JPEG_UNSUPPORTED) {
            EXPECT_STREQ(jdll_GetLastMessage(), "  Unsupported Conversion - abort\n");
        } else if (c.status == JPEG_BAD_DATA) {
            EXPECT_EQ(std::string(jdll_GetLastMessage()),
                      "  abort - unexpected contents in file: " + jpeg + "\n");
        } else {
            EXPECT_GE(compare(dib_pixels(r), oracle_expand(jpeg)).psnr, 40);
        }
    }
}

// A write function that stops the expansion, or that starts another one.
int write_calls = 0;
int16_t status_to_set = 0;
// The request to expand from inside the write function, or null for none.
request* nested = nullptr;
// Starts at a value the test does not accept, so that a 0 proves that the inner call was made and
// returned.
int16_t nested_result = -1;
void stopping_rows(void*, jpeg_control* ctl) {
    ++write_calls;
    if (status_to_set) ctl->status = status_to_set;
    if (nested) {
        nested_result = jpeg_dll_expand(&nested->ctl);
        // Cleared after one use, so that only the first delivery starts an inner expansion.
        nested = nullptr;
    }
}

TEST_F(scan_loop, a_write_function_that_sets_status_7_ends_the_expansion) {
    std::string jpeg = jpeg_of(16, 40, 3, "", "function_status");
    request r;
    prepare(r, jpeg, DestFunction, BGR_888);
    r.ctl.dst = reinterpret_cast<void*>(&stopping_rows);
    write_calls = 0;
    status_to_set = JPEG_FILE_ACCESS;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), JPEG_FILE_ACCESS);
    // The nested test below counts five deliveries for 40 rows at 2x2; here the status set in the
    // first must prevent the rest.
    EXPECT_EQ(write_calls, 1);
    // Put back for the next test, whose write function is the same and must run to the end.
    status_to_set = 0;
}

TEST_F(scan_loop, a_nested_expansion_does_nothing_and_leaves_the_running_one_intact) {
    std::string jpeg = jpeg_of(40, 40, 3, "-sample 2x2", "nested_outer");
    request outer, inner;
    prepare(outer, jpeg, DestFunction, BGR_888);
    outer.ctl.dst = reinterpret_cast<void*>(&stopping_rows);
    prepare(inner, jpeg, DestMemDib);
    ASSERT_EQ(jdll_RegisterMeterProc(record_meter, 0), 1);
    write_calls = 0;
    nested = &inner;
    nested_result = -1;
    EXPECT_EQ(jpeg_dll_expand(&outer.ctl), 0);
    // The inner call reports success although it did nothing; the checks on its DIB below show
    // that.
    EXPECT_EQ(nested_result, 0);
    EXPECT_EQ(inner.ctl.status, 0);
    EXPECT_EQ(write_calls, 5);  // 16-row strips: two 8-row groups, two, and the last one
    // The nested call neither ended the meter nor wrote anything.
    EXPECT_EQ(events, (std::vector<std::string>{"meter 0/40", "meter 16/40", "meter 100/100"}));
    // Skips the 40-byte header and the colour table of 256 four-byte entries; the rows behind them
    // must still be zero.
    EXPECT_TRUE(std::all_of(inner.dib.begin() + 40 + 1024, inner.dib.end(),
                            [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(zj::lib.busy);
    // Both library-wide flags must be down once the outer expansion is over, or later calls would
    // start in the wrong state.
    EXPECT_FALSE(zj::lib.keep_locked);
}

// RAW_BLOCKS: one call per MCU row with the row's decoded blocks.
std::vector<std::vector<int16_t>> raw_rows;
// The write function is not told how much it gets, so the test sets the bytes of one MCU row here
// before it expands.
size_t raw_row_bytes = 0;
void record_blocks(void* rows, jpeg_control*) {
    auto* b = static_cast<int16_t*>(rows);
    // The samples are copied because the strip holds one MCU row only and is used again for the
    // next; halving turns bytes into 16-bit samples.
    raw_rows.emplace_back(b, b + raw_row_bytes / 2);
}

TEST_F(scan_loop, raw_blocks_go_to_a_write_function_one_mcu_row_per_call) {
    // 24 x 20 at 2x2: two MCUs of six blocks per row, two MCU rows.
    std::string jpeg = jpeg_of(24, 20, 3, "-sample 2x2", "raw_blocks");
    request r;
    prepare(r, jpeg, DestFunction, RAW_BLOCKS);
    // An MCU takes six blocks of 64 two-byte samples, 768 bytes, and a width of 24 needs two MCUs
    // of 16 pixels.
    EXPECT_EQ(r.ctl.strip_buf_size, 2u * 768);
    r.ctl.dst = reinterpret_cast<void*>(&record_blocks);
    raw_rows.clear();
    raw_row_bytes = r.ctl.strip_buf_size;
    EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
    ASSERT_EQ(raw_rows.size(), 2u);
    // Each MCU is Y0 Y1 Y2 Y3 Cb Cr of 64 samples; the Y blocks hold the luminance of their
    // 8 x 8 pixels less 128, which the oracle's pixels give within rounding.
    picture oracle = oracle_expand(jpeg);
    for (int row = 0; row < 2; ++row)
        for (int mcu = 0; mcu < 2; ++mcu)
            for (int b = 0; b < 4; ++b) {
                // Six blocks are counted per MCU although only the four Y blocks are visited: Y2
                // of MCU 1 is block 8 and starts at sample 512.
                const int16_t* block = raw_rows[row].data() + (mcu * 6 + b) * 64;
                double total = 0;
                int counted = 0;
                for (int i = 0; i < 64; ++i) {
                    // Y0 to Y3 lie left to right, then top to bottom: Y3 of MCU 1 in row 0 starts
                    // at x = 16 + 8 = 24 and y = 8.
                    int x = mcu * 16 + (b % 2) * 8 + i % 8, y = row * 16 + (b / 2) * 8 + i / 8;
                    // Samples outside the picture are padding that the oracle has no pixels for.
                    if (x >= oracle.width || y >= oracle.height) continue;
                    double luma = 0.299 * oracle.at(x, y, 0) + 0.587 * oracle.at(x, y, 1) +
                                  0.114 * oracle.at(x, y, 2) - 128;
                    total += std::abs(luma - block[i]);
                    ++counted;
                }
                // With a width of 24, Y1 and Y3 of MCU 1 start at x = 24 and have no pixel inside;
                // dividing by their count would be a division by zero.
                if (counted == 0) continue;  // a block beyond the image edge
                // A mean is tested, not the largest difference, because the oracle's RGB values
                // have been rounded and clamped on their way from luminance.
                EXPECT_LT(total / counted, 2.0) << "MCU row " << row << " MCU " << mcu << " Y" << b;
            }

    // To a file the blocks have nowhere to go: status 8 and no file left.
    request f;
    f.destination = temp_dir() + "/raw_blocks.bmp";
    prepare(f, jpeg, DestFile, RAW_BLOCKS);
    EXPECT_EQ(jpeg_dll_expand(&f.ctl), JPEG_UNSUPPORTED);
    EXPECT_TRUE(read_file(f.destination).empty());
}

TEST_F(scan_loop, sixteen_bit_output_packs_the_24_bit_pixels) {
    std::string jpeg = jpeg_of(33, 17, 3, "-sample 1x1", "sixteen_bit");
    request colour;
    prepare(colour, jpeg, DestMemDib);
    ASSERT_EQ(jpeg_dll_expand(&colour.ctl), 0);
    // The 24-bit expansion of the same file is the reference, so the packing can be checked
    // exactly, without djpeg's tolerance.
    picture rgb = dib_pixels(colour);
    for (uint16_t format : {uint16_t(RGB_565), uint16_t(RGB_555)}) {
        SCOPED_TRACE(format);
        request r;
        prepare(r, jpeg, DestFunction, format);
        // Static, so that the lambda below can use them without a capture; with one it would not
        // convert to a plain function pointer.
        static std::vector<uint16_t> rows;
        static size_t row_length;
        // Statics keep their contents from one format to the next, so the rows of the first must
        // be dropped.
        rows.clear();
        // 66 bytes is no multiple of four: rows handed to a write function are read without the
        // padding that a DIB row would have.
        row_length = 33 * 2;
        r.ctl.dst = reinterpret_cast<void*>(+[](void* p, jpeg_control*) {
            auto* b = static_cast<uint8_t*>(p);
            // At 1x1 sampling each call is read as a group of eight rows, also when fewer of them
            // belong to the picture.
            for (int i = 0; i < 8; ++i) {
                const uint8_t* row = b + i * row_length;
                for (size_t x = 0; x < 33; ++x)
                    rows.push_back(uint16_t(row[2 * x] | row[2 * x + 1] << 8));
            }
        });
        EXPECT_EQ(jpeg_dll_expand(&r.ctl), 0);
        EXPECT_EQ(r.ctl.bytes_per_pixel, 2);
        // 17 rows arrive as three groups of eight, 24 rows in all. The last seven lie below the
        // picture, and the loop after this leaves them out.
        ASSERT_EQ(rows.size(), size_t(24) * 33);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 33; ++x) {
                unsigned R = rgb.at(x, y, 0), G = rgb.at(x, y, 1), B = rgb.at(x, y, 2);
                // Low bits are cut off, not rounded. For R 200, G 100, B 50 the 565 value is
                // 0xC800 + 0x320 + 6 = 0xCB26, and the 555 value 0x6400 + 0x180 + 6 = 0x6586.
                unsigned expect =
                    format == RGB_565
                        ? ((R & 0xF8) << 8) | ((G << 3) & 0x7E0) | ((B >> 3) & 0x1F)
                        : (((R >> 1) & 0x7C) << 8) | ((G << 2) & 0x3E0) | ((B >> 3) & 0x1F);
                // ASSERT ends the test at the first wrong pixel, where EXPECT could report
                // hundreds.
                ASSERT_EQ(rows[size_t(y) * 33 + x], expect) << x << "," << y;
            }
    }
}

}  // namespace
