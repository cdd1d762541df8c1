// Output files: the BMP, TIFF and Targa headers byte for byte, the failures by extension and
// component count, described raw destinations, the memory-DIB header and JDLL_WRITEDIBTOFILE.
#include "formats/output_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "format_fixtures.h"
#include "formats/identify.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"

namespace {

// Parsing stops at the first token that is not hexadecimal, and a value above FF would lose its
// high bits in the cast. Literals split over several source lines need the space at the end of
// each piece: without it, "00" and "18" would join into one number and a byte would go missing.
bytes hex(const std::string& text) {
    std::istringstream in(text);
    bytes out;
    unsigned v;
    while (in >> std::hex >> v) out.push_back(uint8_t(v));
    return out;
}

// The colour table of a grey image as a BMP stores it: 256 entries of four bytes, 1024 in all,
// with the fourth byte zero. Entry 5, for instance, is 05 05 05 00.
bytes grey_ramp() {
    bytes b;
    for (int i = 0; i < 256; ++i) b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    return b;
}

// A range that runs past the end gives an empty result, so a file that is too short fails the
// comparison instead of being read out of bounds.
bytes slice(const bytes& b, size_t from, size_t count) {
    if (from + count > b.size()) return {};
    return bytes(b.begin() + long(from), b.begin() + long(from + count));
}

struct created {
    bool made;  // the file was written and put in place
    int16_t status;
    file_info info;
    std::string message;
    std::string name;
};

// Runs one creation from start to end and gathers what the tests look at. `info` goes in with the
// caller's image and comes back with what the library filled in; `name` may come back changed,
// because a description file is replaced there by the data file it names.
created create(const std::string& path, uint32_t width, uint32_t height, uint16_t components,
               uint16_t pixel_format = 0) {
    created r{};
    r.info.width = width;
    r.info.height = height;
    r.info.components = components;
    // The name is passed in a writable buffer. Zero filling and copying at most 79 characters keep
    // it terminated, but a longer path would be cut without notice, so the temporary directory has
    // to have a short name.
    char name[80] = {};
    std::strncpy(name, path.c_str(), 79);
    zj::message_clear();
    {
        // A file that was begun is kept (put in place) here; a failure's file is abandoned by
        // its owner.
        zj::output_file out;
        // Only the bottom-up bit of `pixel_format` reaches the library. The pixel type a test
        // expects must therefore follow from the extension and the component count, not from the
        // value in the table row.
        r.status =
            zj::create_output_file(name, &r.info, pixel_format & PIXEL_BOTTOM_UP, nullptr, &out);
        // The file is finished only after a creation that succeeded. `out` goes out of scope at
        // the end of this block, before the caller reads the file or checks that none was left
        // behind.
        r.made = r.status == 0 && zj::finish_output(out, true);
    }
    r.message = zj::message_text();
    r.name = name;
    return r;
}

class OutputFile : public ::testing::Test {
  protected:
    TempDir dir;
    // Creates the file, closes it and returns its bytes.
    bytes written(created& r) {
        // These are EXPECT checks because a function that returns a value cannot use ASSERT. The
        // bytes are read from `r.name`, not from the path the test passed, so described
        // destinations are read from their data file.
        EXPECT_TRUE(r.made) << r.message;
        EXPECT_EQ(r.status, 0);
        return read_file(r.name);
    }
};

TEST_F(OutputFile, Bmp24Bit) {
    // A row of 100 pixels takes 300 bytes, already a multiple of four, so two rows make 600 (58
    // 02) and the file size field says 654 (8E 02). Only the 54 header bytes are on disk, since no
    // pixels are written here.
    created r = create(dir.file("OUT.BMP"), 100, 2, 3);
    bytes got = written(r);
    bytes expected =
        hex("42 4D 8E 02 00 00 00 00 00 00 36 00 00 00 28 00 00 00 64 00 00 00 02 00 00 00 01 00 "
            "18 00 00 00 00 00 58 02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.info.pixel_type, BGR_888);
    EXPECT_EQ(r.info.file_type, FILE_BMP_24);
    EXPECT_EQ(r.info.data_offset, 54u);
    EXPECT_EQ(r.info.row_order, 0);
}

TEST_F(OutputFile, Bmp8BitGreyWithColourTable) {
    // A row of 101 bytes is padded to 104, which gives 312 (38 01) for three rows. The pixels
    // start at 54 + 1024 = 1078 (36 04), and the stated file size is 1390 (6E 05). Both colour
    // counts are 256.
    created r = create(dir.file("out.bmp"), 101, 3, 1);
    r.info.row_order = 2;
    bytes got = written(r);
    ASSERT_EQ(got.size(), 1078u);
    bytes expected =
        hex("42 4D 6E 05 00 00 00 00 00 00 36 04 00 00 28 00 00 00 65 00 00 00 03 00 00 00 01 00 "
            "08 00 00 00 00 00 38 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 01 00 00");
    EXPECT_EQ(slice(got, 0, 54), expected);
    EXPECT_EQ(slice(got, 54, 1024), grey_ramp());
    EXPECT_EQ(r.info.pixel_type, MONO_8);
    EXPECT_EQ(r.info.file_type, FILE_BMP_8);
    EXPECT_EQ(r.info.data_offset, 1078u);
}

TEST_F(OutputFile, BmpImageSizeRoundsRowsToFourBytes) {
    // One width needs no padding and the other does: 300 bytes stay 300, while 303 become 304.
    // Seven rows then give 2100 and 2128 bytes of image.
    for (uint32_t width : {100u, 101u}) {
        created r = create(dir.file("W.BMP"), width, 7, 3);
        bytes got = written(r);
        // Offset 34 holds the image size and offset 2 the size of the whole file, which must be
        // larger by exactly the 54 header bytes.
        EXPECT_EQ(get32le(got, 34), 7 * (width == 100 ? 300u : 304u));
        EXPECT_EQ(get32le(got, 2), 54 + get32le(got, 34));
    }
}

// An 8-byte header, a count of 13, thirteen entries of 12 bytes and a zero link to a next
// directory make 8 + 2 + 156 + 4 = 170 bytes. That is the AA in the StripOffsets entry (11 01):
// the pixels follow directly.
const char* tiff_grey_5x3 =
    "49 49 2A 00 08 00 00 00 0D 00 "
    "FE 00 04 00 01 00 00 00 00 00 00 00  00 01 03 00 01 00 00 00 05 00 00 00 "
    "01 01 03 00 01 00 00 00 03 00 00 00  02 01 03 00 01 00 00 00 08 00 00 00 "
    "03 01 03 00 01 00 00 00 01 00 00 00  06 01 03 00 01 00 00 00 01 00 00 00 "
    "0A 01 03 00 01 00 00 00 01 00 00 00  11 01 04 00 01 00 00 00 AA 00 00 00 "
    "12 01 03 00 01 00 00 00 01 00 00 00  15 01 03 00 01 00 00 00 01 00 00 00 "
    "18 01 03 00 01 00 00 00 00 00 00 00  19 01 03 00 01 00 00 00 FF 00 00 00 "
    "1C 01 03 00 01 00 00 00 01 00 00 00  00 00 00 00";

// Three BitsPerSample values take six bytes and do not fit the four-byte value field. The entry
// (02 01) therefore points to AA, just behind the directory, where the three 8s stand, and the
// strip moves on to B0, which is 176.
const char* tiff_rgb_300x200 =
    "49 49 2A 00 08 00 00 00 0D 00 "
    "FE 00 04 00 01 00 00 00 00 00 00 00  00 01 03 00 01 00 00 00 2C 01 00 00 "
    "01 01 03 00 01 00 00 00 C8 00 00 00  02 01 03 00 03 00 00 00 AA 00 00 00 "
    "03 01 03 00 01 00 00 00 01 00 00 00  06 01 03 00 01 00 00 00 02 00 00 00 "
    "0A 01 03 00 01 00 00 00 01 00 00 00  11 01 04 00 01 00 00 00 B0 00 00 00 "
    "12 01 03 00 01 00 00 00 01 00 00 00  15 01 03 00 01 00 00 00 03 00 00 00 "
    "18 01 03 00 01 00 00 00 00 00 00 00  19 01 03 00 01 00 00 00 FF 00 00 00 "
    "1C 01 03 00 01 00 00 00 01 00 00 00  00 00 00 00  08 00 08 00 08 00";

TEST_F(OutputFile, TiffHeaders) {
    struct row {
        const char* label;
        const char* name;
        uint32_t width, height;
        uint16_t components;
        const char* expected;
        uint16_t pixel_type, file_type;
    } rows[] = {
        {"grey", "OUT.TIF", 5, 3, 1, tiff_grey_5x3, MONO_8, FILE_TIFF_GREY},
        {"RGB", "OUT.TIFF", 300, 200, 3, tiff_rgb_300x200, RGB_888, FILE_TIFF_RGB},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        created c = create(dir.file(r.name), r.width, r.height, r.components);
        bytes expected = hex(r.expected);
        EXPECT_EQ(written(c), expected);
        // The pixels must begin where the header ends, at 170 for grey and 176 for RGB, or the
        // rows written next would not lie where StripOffsets points.
        EXPECT_EQ(c.info.data_offset, expected.size());
        EXPECT_EQ(c.info.pixel_type, r.pixel_type);
        EXPECT_EQ(c.info.file_type, r.file_type);
    }
}

// The third byte is 03 for grey and 02 for colour, and byte 16 holds the depth: 08, 10 or 18 for
// one, two or three components. Bit 20 of the last byte marks rows stored from the top down, so it
// is clear in the bottom-up cases.
TEST_F(OutputFile, TargaHeaders) {
    struct row {
        const char* label;
        uint16_t components, pixel_format;
        const char* expected;
        uint16_t pixel_type, file_type;
    } rows[] = {
        {"grey top-down", 1, MONO_8, "00 00 03 00 00 00 00 00 00 00 00 00 07 00 05 00 08 20",
         MONO_8, FILE_TARGA_GREY},
        {"grey bottom-up", 1, MONO_8 | PIXEL_BOTTOM_UP,
         "00 00 03 00 00 00 00 00 00 00 00 00 07 00 05 00 08 00", MONO_8, FILE_TARGA_GREY},
        {"16-bit", 2, RGB_555, "00 00 02 00 00 00 00 00 00 00 00 00 07 00 05 00 10 20", RGB_555,
         FILE_TARGA_RGB},
        {"24-bit bottom-up", 3, BGR_888 | PIXEL_BOTTOM_UP,
         "00 00 02 00 00 00 00 00 00 00 00 00 07 00 05 00 18 00", BGR_888, FILE_TARGA_RGB},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        created c = create(dir.file("OUT.TGA"), 7, 5, r.components, r.pixel_format);
        EXPECT_EQ(written(c), hex(r.expected));
        EXPECT_EQ(c.info.data_offset, 18u);
        // The expected type carries no bottom-up flag even where the request did; the row order
        // shows only in the header's last byte.
        EXPECT_EQ(c.info.pixel_type, r.pixel_type);
        EXPECT_EQ(c.info.file_type, r.file_type);
    }
}

// The message tells the cases apart: an extension that is missing or too short is an invalid
// filename, GIF is known but cannot be written, and other extensions or unsuitable images fail at
// the header. The width of 70000 fails for TIFF because its header stores the width as a 16-bit
// SHORT, which ends at 65535.
TEST_F(OutputFile, RefusedDestinations) {
    const std::string encode = "  abort - unable to encode file header: ";
    struct row {
        const char* name;
        uint32_t width;
        uint16_t components;
        std::string message;
        int status;
    } rows[] = {
        {"OUT.TXT", 8, 3, encode, 8},
        {"OUT.HXX", 8, 3, encode, 8},
        {"OUT.BMX", 8, 3, encode, 8},
        {"OUT.GIF", 8, 3, "  abort - conversion unsupported to file: ", 8},
        {"OUT.TIF", 8, 2, encode, 8},
        {"OUT.TGA", 8, 4, encode, 8},
        {"OUT.TIF", 70000, 1, encode, 8},
        {"OUT.BMP", 0, 3, encode, 8},
        {"OUT", 8, 3, "  abort - invalid filename: ", 2},
        {"OUT.TG", 8, 3, "  abort - invalid filename: ", 2},
        {"missing/OUT.BMP", 8, 3, "  abort - unable to open file: ", 7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.components));
        std::string path = dir.file(r.name);
        created c = create(path, r.width, 4, r.components);
        EXPECT_FALSE(c.made);
        EXPECT_EQ(c.message, r.message + path + "\n");
        EXPECT_EQ(c.status, r.status);
        // A refusal must leave nothing at the destination, not even an empty file.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

// A destination that leads to a device is no file to replace: refused before anything is
// written, and the link stays.
TEST_F(OutputFile, DeviceDestinationIsRefusedAndKept) {
    std::string path = dir.file("FULL.BMP");
    // The device /dev/full can be opened but fails every write with "no space", so an "unable to
    // open" message shows that the refusal came before any write.
    std::filesystem::create_symlink("/dev/full", path);
    created c = create(path, 8, 4, 3);
    EXPECT_FALSE(c.made);
    EXPECT_EQ(c.status, JPEG_FILE_ACCESS);
    EXPECT_EQ(c.message, "  abort - unable to open file: " + path + "\n");
    // The check looks at the link itself, since a test that follows links could not tell whether
    // it had been replaced by a file.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

// Here the path given to the library is a small text file that names the real data file and
// describes its image. Failures are reported under the description's name, while success hands
// back the data file's name.
class DescribedDestination : public OutputFile {
  protected:
    std::string describe(const std::string& text) {
        std::string path = dir.file("DEST.HDR");
        write_file(path, text);
        return path;
    }
};

TEST_F(DescribedDestination, WritesTheListedHeaderBytes) {
    std::string data = dir.file("dest.raw");
    // O gives the header length and D its bytes in decimal, so O=6 goes with six numbers and
    // becomes the data offset. The caller's 640 x 480 image with three components differs on
    // purpose, to show which side wins.
    std::string hdr = describe("F=" + data + "\nW=4\nH=3\nB=1\nC=2\nO=6\nD=1,2,3,250,0,9\n");
    created c = create(hdr, 640, 480, 3);
    EXPECT_EQ(c.name, data);
    EXPECT_EQ(written(c), bytes({1, 2, 3, 250, 0, 9}));
    EXPECT_EQ(c.info.data_offset, 6u);
    EXPECT_EQ(c.info.width, 4u);  // the description's image, not the caller's
    EXPECT_EQ(c.info.components, 1);
    EXPECT_EQ(c.info.pixel_type, MONO_8);
    EXPECT_EQ(c.info.file_type, 0);
    EXPECT_EQ(c.message, "");
}

TEST_F(DescribedDestination, OffsetWithoutByteListWritesZeros) {
    std::string data = dir.file("dest.raw");
    created c = create(describe("F=" + data + "\nW=4\nH=3\nB=3\nC=5\nO=700\n"), 4, 3, 3);
    // The parentheses matter: they build 700 zero bytes, while braces would make a list of the two
    // values 700 and 0.
    EXPECT_EQ(written(c), bytes(700, 0));
}

// Each case fails at a different step: finding the data file's name, reading the byte list (O asks
// for three numbers, D gives two), reading the image's shape, and opening the description itself.
TEST_F(DescribedDestination, Refused) {
    std::string data = dir.file("dest.raw");
    struct row {
        const char* label;
        std::string text;  // empty: no description file
        std::string message;
        int status;
    } rows[] = {
        {"no data file named", "W=4\nH=3\nB=1\nC=2\n",
         "  abort - unable to encode file header: ", 2},
        {"byte list past the text", "F=" + data + "\nW=4\nH=3\nB=1\nC=2\nO=3\nD=1 2",
         "  abort - invalid file header: ", 4},
        {"lacks the width", "F=" + data + "\nH=3\nB=1\nC=2\n",
         "  abort - unable to decode file header: ", 4},
        {"no description", "", "  abort - unable to open file: ", 7},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string hdr = dir.file("DEST.HDR");
        // The cases share one description path, so the previous text has to go first; otherwise
        // the last case, which needs the file to be absent, would find an old one.
        std::filesystem::remove(hdr);
        if (!r.text.empty()) describe(r.text);
        created c = create(hdr, 4, 3, 1);
        EXPECT_FALSE(c.made);
        // The message names the description, even where the trouble lies in what it says about the
        // data file.
        EXPECT_EQ(c.message, r.message + hdr + "\n");
        EXPECT_EQ(c.status, r.status);
        EXPECT_FALSE(std::filesystem::exists(data));
    }
}

// A caller's DIB: information header, room for `room` colour entries (filled with 0xEE), then
// pixel room.
struct dib_buffer {
    bytes memory;
    BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(memory.data()); }
    // `pixel_room` is only declared in biSizeImage; the buffer has 64 bytes behind the table
    // whatever it says. That is enough because preparing a header must not touch the pixels, and
    // the 0xEE filling shows whether it did.
    dib_buffer(uint32_t room, uint32_t pixel_room, uint32_t size = 40)
        : memory(40 + 4 * room + 64, 0xEE) {
        BITMAPINFOHEADER h = {};
        h.biSize = size;
        h.biClrUsed = room;
        // An unlikely value that acts as a marker: it shows whether the library rewrote the field
        // (256 with a full grey table) or left it alone (still 7 with 16 entries).
        h.biClrImportant = 7;
        h.biSizeImage = pixel_room;
        std::memcpy(memory.data(), &h, sizeof h);
    }
};

TEST(PrepareDibHeader, FillsTheCallersHeader) {
    jpeg_control ctl = {};
    ctl.width = 10;
    ctl.height = 3;
    ctl.bytes_per_pixel = 1;
    // Rows of 10 bytes are padded to 12, so three rows need exactly 36: the smallest room that is
    // accepted.
    dib_buffer grey(256, 36);
    // The return value is the distance from the header to the pixels, header plus colour table,
    // and 0 means refusal.
    ASSERT_EQ(zj::prepare_dib_header(&ctl, grey.header()), 40u + 1024u);
    EXPECT_EQ(grey.header()->biWidth, 10);
    EXPECT_EQ(grey.header()->biHeight, 3);
    EXPECT_EQ(grey.header()->biPlanes, 1);
    EXPECT_EQ(grey.header()->biBitCount, 8);
    EXPECT_EQ(grey.header()->biClrImportant, 256u);
    EXPECT_EQ(slice(grey.memory, 40, 1024), grey_ramp());
    EXPECT_EQ(grey.memory[40 + 1024], 0xEE);  // pixels untouched

    dib_buffer sixteen(16, 36);
    ASSERT_EQ(zj::prepare_dib_header(&ctl, sixteen.header()), 40u + 64u);
    EXPECT_EQ(slice(sixteen.memory, 40, 64), bytes(64, 0));  // cleared, not a ramp
    EXPECT_EQ(sixteen.header()->biClrImportant, 7u);

    ctl.bytes_per_pixel = 3;
    // Rows of 30 bytes become 32, so three rows need 96. A 24-bit image has no colour table here,
    // and its pixels start right behind the 40-byte header.
    dib_buffer colour(0, 96);
    ASSERT_EQ(zj::prepare_dib_header(&ctl, colour.header()), 40u);
    EXPECT_EQ(colour.header()->biBitCount, 24);
    EXPECT_EQ(colour.header()->biCompression, 0u);
}

TEST(PrepareDibHeader, HeadersThatCannotTakeTheImage) {
    jpeg_control ctl = {};
    ctl.width = 10;
    ctl.height = 3;
    ctl.bytes_per_pixel = 1;
    EXPECT_EQ(zj::prepare_dib_header(&ctl, nullptr), 0u);
    // Each header breaks one rule: a size of 68 instead of 40, a single colour entry, 257 entries
    // where 8 bits can address 256, and 35 bytes of room where 36 are needed.
    dib_buffer jpeg_dib(256, 36, 68), one_colour(1, 36), too_many(257, 36), small(256, 35);
    EXPECT_EQ(zj::prepare_dib_header(&ctl, jpeg_dib.header()), 0u);
    EXPECT_EQ(zj::prepare_dib_header(&ctl, one_colour.header()), 0u);
    EXPECT_EQ(zj::prepare_dib_header(&ctl, too_many.header()), 0u);
    EXPECT_EQ(zj::prepare_dib_header(&ctl, small.header()), 0u);
    ctl.bytes_per_pixel = 3;
    dib_buffer colour(0, 95);  // a row of 30 bytes takes 32
    EXPECT_EQ(zj::prepare_dib_header(&ctl, colour.header()), 0u);
}

// A packed DIB: header, `table` colour entries, pixels 0, 1, 2, ...
bytes packed_dib(int32_t width, int32_t height, uint16_t bits, uint32_t clr_used, uint32_t table,
                 uint32_t size_image, size_t pixel_bytes) {
    // Fields not set here stay zero, among them the compression at offset 16, which marks
    // uncompressed pixels.
    bytes b(40, 0);
    put32le(b, 0, 40);
    put32le(b, 4, uint32_t(width));
    put32le(b, 8, uint32_t(height));
    put16le(b, 12, 1);
    put16le(b, 14, bits);
    put32le(b, 20, size_image);
    put32le(b, 32, clr_used);
    bytes ramp = grey_ramp();
    // `table` is what is really stored and `clr_used` what the header claims, so a test can make
    // them differ. The ramp has 256 entries, so `table` must not exceed that.
    b.insert(b.end(), ramp.begin(), ramp.begin() + 4 * table);
    for (size_t i = 0; i < pixel_bytes; ++i) b.push_back(uint8_t(i));
    return b;
}

// Three 8-bit pixels fill a 4-byte row and three 24-bit pixels a 12-byte one, giving 8 and 24
// bytes for two rows. A biClrUsed of 0 in an 8-bit DIB stands for the full 256 entries, and a
// biSizeImage of 0 means the size has to be worked out from the dimensions.
TEST_F(OutputFile, WriteDibToFile) {
    struct row {
        const char* label;
        bytes dib;
        uint32_t off_bits, pixel_bytes;
    } rows[] = {
        {"8-bit, biClrUsed 0", packed_dib(3, 2, 8, 0, 256, 8, 8), 14 + 40 + 1024, 8},
        {"8-bit, 16 colours", packed_dib(3, 2, 8, 16, 16, 8, 8), 14 + 40 + 64, 8},
        {"24-bit", packed_dib(3, 2, 24, 0, 0, 24, 24), 54, 24},
        {"24-bit, biSizeImage 0", packed_dib(3, 2, 24, 0, 0, 0, 24), 54, 24},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // The cases write to the same path, so later ones replace an existing file. The second
        // file has 126 bytes after a first of 1086, and the size check would catch a leftover
        // tail.
        std::string path = dir.file("SAVED.BMP");
        ASSERT_EQ(JDLL_WRITEDIBTOFILE(reinterpret_cast<const BITMAPINFOHEADER*>(r.dib.data()),
                                      path.c_str()),
                  0);
        bytes got = read_file(path);
        ASSERT_EQ(got.size(), r.off_bits + r.pixel_bytes);
        EXPECT_EQ(got[0], 'B');
        EXPECT_EQ(got[1], 'M');
        EXPECT_EQ(get32le(got, 2), r.off_bits + r.pixel_bytes);
        EXPECT_EQ(get32le(got, 6), 0u);
        EXPECT_EQ(get32le(got, 10), r.off_bits);
        EXPECT_EQ(slice(got, 14, got.size() - 14), r.dib);  // header, table and pixels as given
    }
    // The saved 8-bit file is a grey BMP to identification.
    std::string path = dir.file("GREY.BMP");
    // The table is the grey ramp, which is why identification reports MAPPED_8G.
    bytes dib = packed_dib(3, 2, 8, 0, 256, 8, 8);
    ASSERT_EQ(
        JDLL_WRITEDIBTOFILE(reinterpret_cast<const BITMAPINFOHEADER*>(dib.data()), path.c_str()),
        0);
    char name[80] = {};
    std::strncpy(name, path.c_str(), 79);
    file_info info;
    HFILE file;
    ASSERT_EQ(zj::identify_file(name, &info, &file), 0) << zj::message_text();
    // A successful identification hands over an open file, and the caller has to close it.
    _lclose(file);
    EXPECT_EQ(info.pixel_type, MAPPED_8G);
    EXPECT_EQ(info.data_offset, 1078u);
}

TEST_F(OutputFile, WriteDibToFileFailures) {
    // The DIB itself is valid, so the failures with `header` below come from the destination
    // alone.
    bytes dib = packed_dib(3, 2, 24, 0, 0, 24, 24);
    auto header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    EXPECT_EQ(JDLL_WRITEDIBTOFILE(header, dir.file("none/X.BMP").c_str()), -1);
    EXPECT_EQ(JDLL_WRITEDIBTOFILE(nullptr, dir.file("X.BMP").c_str()), -1);
    std::string full = dir.file("FULL.BMP");
    std::filesystem::create_symlink("/dev/full", full);
    EXPECT_EQ(JDLL_WRITEDIBTOFILE(header, full.c_str()), -1);
    EXPECT_TRUE(std::filesystem::is_symlink(full));  // a device behind a link is not replaced
    // The header claims 300 colours but the buffer holds none, so the refusal has to come from the
    // count before 1200 bytes of table are read from a 48-byte buffer.
    bytes too_many = packed_dib(3, 2, 8, 300, 0, 8, 8);
    EXPECT_EQ(JDLL_WRITEDIBTOFILE(reinterpret_cast<const BITMAPINFOHEADER*>(too_many.data()),
                                  dir.file("X.BMP").c_str()),
              -1);
    // Failures must also close whatever they opened.
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

}  // namespace
