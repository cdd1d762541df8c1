// File identification: the extension rules, the kind by extension and by content, and the BMP,
// OS/2, Targa and raw-description readers, each with the message and status it leaves.
#include "formats/identify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format_fixtures.h"
#include "formats/output_header_area.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace {

// Result of one identify call, as plain values that a test can compare row by row. The handle is
// already closed when the test sees it, so file serves only for comparison with HFILE_ERROR and
// must not be read from.
struct identified {
    HFILE file;
    file_info info;
    std::string message;
    int status;
    std::string name;  // the name buffer afterwards
    int first_byte;    // the byte at the handle's position, or -1
};

// Runs zj::identify_file on a writable copy of path, because a raw description replaces the name
// in the buffer with that of its data file. The buffer starts as zeros and at most 199 characters
// are copied, so the name stays terminated. If a handle comes back, one byte is read at its
// position and the handle is closed, which lets the tests loop over many files without piling up
// open ones.
identified identify(const std::string& path) {
    char name[200] = {};
    std::strncpy(name, path.c_str(), sizeof name - 1);
    // Without this, text left by an earlier row of the same test could be taken for the message of
    // this call.
    zj::message_clear();
    identified r{};
    // The fill makes untouched fields visible: a 16-bit field that the reader never sets reads as
    // 0xEEEE, not as a plausible 0. Tests that expect 0 in file_type or row_order therefore prove
    // that it was written.
    std::memset(&r.info, 0xEE, sizeof r.info);
    r.status = zj::identify_file(name, &r.info, &r.file);
    r.message = zj::message_text();
    r.name = name;
    // Outside the range of a byte, so a failed read or a refused file differs from a file whose
    // pixel data begins with 0.
    r.first_byte = -1;
    if (r.file != HFILE_ERROR) {
        uint8_t byte;
        if (_lread(r.file, &byte, 1) == 1) r.first_byte = byte;
        _lclose(r.file);
    }
    return r;
}

// Message starts, taken from the library's own table. The tests append the path and a newline and
// compare the whole text, so a message about the wrong file fails too.
const std::string decode_failure = zj::text_of(zj::message::undecodable_header);
const std::string unsupported = zj::text_of(zj::message::unsupported_format);
const std::string bad_name = zj::text_of(zj::message::invalid_name);

// Start of a JFIF file that breaks off inside its first segment: the segment announces 16 bytes
// but only 7 are there. It is enough to be recognised as JPEG and too little to be decoded, so the
// tests expect decode_failure together with FILE_JPEG.
bytes jpeg_start() {
    return {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
}

// A little-endian 4 x 2 image with 8-bit grey samples in one strip: width, length, bits per
// sample, photometric interpretation and strip offset. The strip offset has to be added last,
// since the next step patches the last entry.
bytes little_tiff() {
    tiff_builder t;
    t.add(256, tiff_short, 1, 4).add(257, tiff_short, 1, 2).add(258, tiff_short, 1, 8);
    t.add(262, tiff_short, 1, 1).add(273, tiff_long, 1, 0);
    // The offset of the strip depends on the number of entries, so it is filled in once all five
    // exist: 8 + 2 + 12 * 5 + 4 = 74. Adding another entry after this would move the strip and
    // leave the stored offset pointing into the directory.
    t.entries.back().value = t.block(bytes(8, 0xAB));
    return t.build();
}

// Gives each test a directory of its own. Both forms of put return the full path, which the tests
// need because the messages end with it. Writing a name again replaces the earlier content, so the
// rows of a table can share one file name.
class Identify : public ::testing::Test {
  protected:
    TempDir dir;
    std::string put(const std::string& name, const bytes& data) {
        std::string path = dir.file(name);
        write_file(path, data);
        return path;
    }
    std::string put(const std::string& name, const std::string& text) {
        return put(name, bytes(text.begin(), text.end()));
    }
};

TEST_F(Identify, ExtensionRules) {
    struct row {
        const char* label;
        std::string name;
        bytes content;
        std::string message;  // expected message start
        int status;
        uint16_t file_type;
    };
    // The length limit applies to the whole path, so the names are padded to bring directory, name
    // and ".JPG" to exactly 80 and 79 characters. The subtraction is unsigned: the prefix may have
    // at most 75 characters, otherwise the padding length wraps round.
    std::string prefix = dir.path() + "/";
    std::string eighty = prefix + std::string(80 - prefix.size() - 4, 'N') + ".JPG";
    ASSERT_EQ(eighty.size(), 80u);
    std::string seventy_nine = prefix + std::string(79 - prefix.size() - 4, 'N') + ".JPG";
    // The names are relative to the directory, hence the prefix is cut off the two long ones
    // before put adds it again. The last row holds 20 zero bytes, so nothing but the extension can
    // make it a JPEG.
    const row rows[] = {
        {"two-character extension", "PHOTO.JP", jpeg_start(), bad_name, 1, 0},
        {"no extension", "PHOTO", jpeg_start(), bad_name, 1, 0},
        {"stop in first place", ".JPG", jpeg_start(), bad_name, 1, 0},
        {"80 characters", eighty.substr(prefix.size()), jpeg_start(), bad_name, 1, 0},
        {"79 characters", seventy_nine.substr(prefix.size()), jpeg_start(), decode_failure, 4,
         FILE_JPEG},
        {"JPEG by content", "PHOTO.JPEG", jpeg_start(), decode_failure, 4, FILE_JPEG},
        {"JPEG by extension", "photo.jpg", bytes(20, 0), decode_failure, 4, FILE_JPEG},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string path = put(r.name, r.content);
        identified got = identify(path);
        EXPECT_EQ(got.file, HFILE_ERROR);
        EXPECT_EQ(got.message, r.message + path + "\n");
        EXPECT_EQ(got.status, r.status);
        // A refused name is checked by message and status alone; the 0 in the file_type column of
        // those rows is not compared.
        if (r.status == 4) {
            EXPECT_EQ(got.info.file_type, r.file_type);
        }
    }
}

// The only stop below the temporary directory stands in "album.d". A search for the last stop that
// ignored the slash would take "d/PHOTO" for an extension of sufficient length and accept the
// name.
TEST_F(Identify, StopInADirectoryNameIsNoExtension) {
    std::filesystem::create_directory(dir.file("album.d"));
    std::string path = put("album.d/PHOTO", jpeg_start());
    EXPECT_EQ(identify(path).message, bad_name + path + "\n");
}

TEST_F(Identify, MissingFileCannotBeOpened) {
    std::string path = dir.file("NONE.BMP");
    identified got = identify(path);
    EXPECT_EQ(got.file, HFILE_ERROR);
    EXPECT_EQ(got.message, "  abort - unable to open file: " + path + "\n");
    // The error value alone would not show a handle that was opened and then forgotten.
    EXPECT_EQ(zivo_open_file_count(), 0u);
}

TEST_F(Identify, TiffByThreeCharactersOfTheExtension) {
    identified got = identify(put("SCAN.TIFF", little_tiff()));
    ASSERT_NE(got.file, HFILE_ERROR) << got.message;
    EXPECT_EQ(got.info.file_type, FILE_TIFF_GREY);
    EXPECT_EQ(got.info.pixel_type, MONO_8);
    // The pixel value, where a handle still at the start of the file would give 'I' from the
    // byte-order mark. The reader has thus moved to the strip offset.
    EXPECT_EQ(got.first_byte, 0xAB);
}

// The extension IMG names no kind, so the first bytes decide. The two failures differ:
// decode_failure stands for a kind that was recognised but could not be read, unsupported for
// content that matches no kind. A 'B' needs its 'M' to count as BMP.
TEST_F(Identify, KindByContentWhenTheExtensionIsUnknown) {
    struct row {
        const char* label;
        bytes content;
        std::string message;  // empty: identified
        uint16_t file_type;
    };
    bytes y_file = {'Y', 'U', 'V', 0, 0, 0};
    bytes s_file = {'S', 'I', 'M', 'P', 'L', 'E'};
    const row rows[] = {
        {"BMP", bmp_file(4, 2, 24, 0, 0), "", FILE_BMP_24},
        {"TIFF", little_tiff(), "", FILE_TIFF_GREY},
        {"Targa", targa_file(3, 8, 0, 4, 2), "", FILE_TARGA_GREY},
        {"Y kind", y_file, decode_failure, 0},
        {"S kind", s_file, decode_failure, 0},
        {"B without M", {'B', 'A', 2, 0, 0}, unsupported, 0},
        {"anything else", {0x10, 0x20, 0x30, 0x40}, unsupported, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string path = put("IMAGE.IMG", r.content);
        identified got = identify(path);
        if (r.message.empty()) {
            EXPECT_NE(got.file, HFILE_ERROR) << got.message;
            EXPECT_EQ(got.first_byte, 0xAB);
        } else {
            EXPECT_EQ(got.message, r.message + path + "\n");
        }
        // Checked for the failing rows as well. Their expected 0 must come from the reader, since
        // identify filled the record with 0xEE.
        EXPECT_EQ(got.info.file_type, r.file_type);
    }
    // The S kind by extension, whatever the content.
    std::string sv = put("FRAME.SVX", bmp_file(4, 2, 24, 0, 0));
    EXPECT_EQ(identify(sv).message, decode_failure + sv + "\n");
}

// A known extension settles which reader is used, and the content is not tried as another kind
// afterwards: a sound BMP named TIF and a sound TIFF named BMP are both refused. The other rows
// fail on one header value each.
TEST_F(Identify, ValidationFailureMakesTheFileUnsupported) {
    bytes bad_size = bmp_file(4, 2, 24, 0, 0);
    // Low byte of the information header's size field, which turns 40 into 41.
    bad_size[14] = 41;
    bytes bad_bits = bmp_file(4, 2, 16, 0, 0);
    bytes bad_depth = targa_file(2, 15, 0, 4, 2);
    bytes tiff_content_bmp_name = little_tiff();
    struct row {
        const char* name;
        bytes content;
    } rows[] = {{"A.BMP", bad_size},
                {"B.BMP", bad_bits},
                {"C.TGA", bad_depth},
                {"D.TIF", bmp_file(4, 2, 24, 0, 0)},
                {"E.BMP", tiff_content_bmp_name}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string path = put(r.name, r.content);
        identified got = identify(path);
        EXPECT_EQ(got.message, unsupported + path + "\n");
        EXPECT_EQ(got.status, JPEG_UNSUPPORTED);
        // The record is filled in even though the file is refused; left alone, this field would
        // read 0xEEEE.
        EXPECT_EQ(got.info.pixel_type, 8);
    }
}

// The expected offsets follow from 54 header bytes plus 4 per table entry: 54 + 4 * 256 = 1078, 54
// + 4 * 255 = 1074 and 54 + 4 * 16 = 118. Rows are filled up to a multiple of 4 bytes, so 6 bytes
// of 8-bit pixels need 2 more and 5 pixels of 3 bytes need 1 more. A colour count of 0 means the
// full 256 entries for 8 bits and no table for 24 bits.
TEST_F(Identify, BmpFiles) {
    bytes ramp = bmp_file(6, 3, 8, 256, 0);
    bytes changed = ramp;
    // Entries are stored as blue, green, red and a reserved byte, so + 1 is green. One differing
    // component out of the whole table is enough to turn MAPPED_8G into MAPPED_8C.
    changed[54 + 4 * 200 + 1] = 7;  // green of entry 200
    // The count in the header limits the table. A reader that compared 256 entries regardless
    // would run into the pixels and report a grey ramp. The altered pixels are also why this row
    // expects 0xFF as its first byte.
    bytes short_table = bmp_file(6, 3, 8, 255, 255);
    // The pixels behind the 255 entries look like the missing 256th entry of the ramp.
    short_table[54 + 1020] = short_table[54 + 1021] = short_table[54 + 1022] = 255;
    bytes colour24 = bmp_file(5, 3, 24, 0, 0);
    bytes with_table24 = bmp_file(5, 3, 24, 16, 16);
    struct row {
        const char* label;
        bytes content;
        uint16_t pixel_type, file_type, components, row_padding;
        uint32_t data_offset, palette_offset, palette_count;
        int first_byte;
    } rows[] = {
        {"grey ramp", ramp, MAPPED_8G, FILE_BMP_8, 1, 2, 1078, 54, 256, 0xAB},
        {"ramp with one entry changed", changed, MAPPED_8C, FILE_BMP_8, 1, 2, 1078, 54, 256, 0xAB},
        {"255 entries", short_table, MAPPED_8C, FILE_BMP_8, 1, 2, 1074, 54, 255, 0xFF},
        {"24-bit", colour24, BGR_888, FILE_BMP_24, 3, 1, 54, 0, 0, 0xAB},
        {"24-bit with a table", with_table24, BGR_888, FILE_BMP_24, 3, 1, 118, 54, 16, 0xAB},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        identified got = identify(put("PICTURE.BMP", r.content));
        ASSERT_NE(got.file, HFILE_ERROR) << got.message;
        EXPECT_EQ(got.info.pixel_type, r.pixel_type);
        EXPECT_EQ(got.info.file_type, r.file_type);
        EXPECT_EQ(got.info.components, r.components);
        EXPECT_EQ(got.info.row_padding, r.row_padding);
        EXPECT_EQ(got.info.data_offset, r.data_offset);
        EXPECT_EQ(got.info.palette_offset, r.palette_offset);
        EXPECT_EQ(got.info.palette_count, r.palette_count);
        EXPECT_EQ(got.info.palette_size, 4 * r.palette_count);
        EXPECT_EQ(got.info.palette_format, r.palette_count ? 34u : 0u);
        EXPECT_EQ(got.info.row_order, 0);
        EXPECT_EQ(got.info.density_units, 3);
        // The fixture stores different values for the two axes, so exchanging them would be
        // noticed.
        EXPECT_EQ(got.info.x_density, 2835u);
        EXPECT_EQ(got.info.y_density, 2836u);
        // The table has no width column: the 8-bit files are 6 pixels wide and the 24-bit files 5.
        EXPECT_EQ(got.info.width, r.file_type == FILE_BMP_8 ? 6u : 5u);
        EXPECT_EQ(got.info.height, 3u);
        EXPECT_EQ(got.first_byte, r.first_byte);
    }
}

TEST_F(Identify, UnsupportedBmpFiles) {
    bytes four_bit = bmp_file(8, 2, 4, 16, 16);
    // The file holds 256 entries; only the count field says 257, one more than 8-bit pixels can
    // address.
    bytes too_many_colours = bmp_file(8, 2, 8, 256, 257);
    bytes compressed = bmp_file(8, 2, 8, 256, 0);
    // Offset 30 is the compression field: 14 bytes of file header and 16 into the information
    // header.
    put32le(compressed, 30, 1);  // RLE8
    bytes two_planes = bmp_file(8, 2, 24, 0, 0);
    put16le(two_planes, 26, 2);
    bytes negative_width = bmp_file(-8, 2, 24, 0, 0);
    // The headers take 14 + 12 = 26 bytes and an OS/2 table of 256 three-byte entries takes 768.
    // The file is well formed and is refused because of its 8-bit depth.
    bytes os2_8bit = os2_bmp_file(8, 2, 8, 26 + 768);
    struct row {
        const char* label;
        bytes content;
    } rows[] = {
        {"4-bit", four_bit},        {"biClrUsed 257", too_many_colours}, {"compressed", compressed},
        {"two planes", two_planes}, {"negative width", negative_width},  {"OS/2 8-bit", os2_8bit}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string path = put("PICTURE.BMP", r.content);
        identified got = identify(path);
        EXPECT_EQ(got.file, HFILE_ERROR);
        EXPECT_EQ(got.message, unsupported + path + "\n");
        EXPECT_EQ(got.status, JPEG_UNSUPPORTED);
    }
}

TEST_F(Identify, Os2CoreHeader24Bit) {
    // The headers end at 26 but the pixels are placed at 40, with zeros between. Offset 40 and
    // first byte 0xAB thus show that bfOffBits is followed, not the end of the headers. A core
    // header has no resolution fields, hence the density of 1 without a unit.
    identified got = identify(put("OS2.BMP", os2_bmp_file(5, 3, 24, 40)));
    ASSERT_NE(got.file, HFILE_ERROR) << got.message;
    EXPECT_EQ(got.info.pixel_type, BGR_888);
    EXPECT_EQ(got.info.file_type, FILE_BMP_24);
    EXPECT_EQ(got.info.components, 3);
    EXPECT_EQ(got.info.width, 5u);
    EXPECT_EQ(got.info.height, 3u);
    EXPECT_EQ(got.info.data_offset, 40u);  // bfOffBits
    EXPECT_EQ(got.info.row_order, 0);
    EXPECT_EQ(got.info.density_units, 0);
    EXPECT_EQ(got.info.x_density, 1u);
    EXPECT_EQ(got.first_byte, 0xAB);
}

TEST_F(Identify, JpegDibFile) {
    bytes dib = bmp_file(16, 8, 24, 0, 0);
    // Turns the file into one with a 68-byte header: the size field changes, 28 zero bytes go in
    // behind the first 40 bytes of the header, and the pixel offset becomes 14 + 68 = 82. The
    // compression field at 30 lies before the insertion, so its offset does not move.
    dib[14] = 68;
    dib.insert(dib.begin() + 54, 28, 0);
    put32le(dib, 10, 82);
    std::memcpy(dib.data() + 30, "JPEG", 4);
    identified got = identify(put("JDIB.BMP", dib));
    ASSERT_NE(got.file, HFILE_ERROR) << got.message;
    EXPECT_EQ(got.info.file_type, FILE_JPEG);
    EXPECT_EQ(got.info.pixel_type, JPG_24);
    EXPECT_EQ(got.info.row_order, 2);
    EXPECT_EQ(got.info.data_offset, 82u);
    EXPECT_EQ(got.info.row_padding, 0);
}

TEST_F(Identify, TruncatedColourTableIsNotAGreyRamp) {
    bytes ramp = bmp_file(6, 3, 8, 256, 0, 0);
    // Only 200 of the 256 entries remain and all of them match the ramp. Running out of data must
    // therefore count as a mismatch, not as the end of a successful comparison.
    ramp.resize(54 + 4 * 200);  // the file ends inside its colour table
    identified got = identify(put("CUT.BMP", ramp));
    EXPECT_EQ(got.info.pixel_type, MAPPED_8C);
}

TEST(ReadDibHeader, MemoryHeaders) {
    file_info info;
    EXPECT_FALSE(zj::read_dib_header(nullptr, &info));
    bytes dib = bmp_file(4, 4, 8, 256, 0);
    // Removes the 14-byte file header, leaving a DIB as it lies in memory. With bfOffBits gone,
    // the data offset has to be computed from the header size and the table: 40 + 4 * 256.
    dib.erase(dib.begin(), dib.begin() + 14);
    ASSERT_TRUE(zj::read_dib_header(reinterpret_cast<BITMAPINFOHEADER*>(dib.data()), &info));
    EXPECT_EQ(info.pixel_type, MAPPED_8G);
    EXPECT_EQ(info.palette_offset, 40u);  // relative to the header
    EXPECT_EQ(info.data_offset, 40u + 1024u);
    // A 16-byte header has no compression or colour-count fields: they count as 0.
    bytes short_header = dib;
    // Only the size field changes; the other bytes stay where they were. The table now counts as
    // starting at 16, just where a 40-byte header keeps its compression field, and the next line
    // makes that place non-zero so that reading it as compression would be noticed.
    put32le(short_header, 0, 16);
    put32le(short_header, 16, 0x12345678);  // colour table bytes, not a compression code
    ASSERT_TRUE(
        zj::read_dib_header(reinterpret_cast<BITMAPINFOHEADER*>(short_header.data()), &info));
    EXPECT_EQ(info.palette_count, 256u);
    EXPECT_EQ(info.density_units, 3);
    // The fixture's 2835 is still present at offset 24 of these bytes, so 0 shows that the reader
    // stopped at the stated header size.
    EXPECT_EQ(info.x_density, 0u);
}

// Bit 0x20 of the descriptor decides the row order: 0x20 and 0x30 give 2, 0x00 and 0x10 give 0.
// The data offset is 18 plus the identification field plus the colour map, whose entries are
// rounded up to whole bytes. Four entries of 24 bits take 12 bytes, so 18 + 9 + 12 = 39; three of
// 15 bits take 2 bytes each, so 18 + 6 = 24.
TEST_F(Identify, TargaFiles) {
    struct row {
        const char* label;
        bytes content;
        uint16_t pixel_type, file_type, components, row_order;
        uint32_t data_offset;
    } rows[] = {
        {"8-bit grey", targa_file(3, 8, 0x00, 7, 5), MONO_8, FILE_TARGA_GREY, 1, 0, 18},
        {"16-bit", targa_file(2, 16, 0x20, 7, 5), RGB_555, FILE_TARGA_RGB, 2, 2, 18},
        {"24-bit origin 0x30", targa_file(2, 24, 0x30, 7, 5), BGR_888, FILE_TARGA_RGB, 3, 2, 18},
        {"24-bit origin 0x10", targa_file(2, 24, 0x10, 7, 5), BGR_888, FILE_TARGA_RGB, 3, 0, 18},
        {"id field and colour map", targa_file(2, 24, 0x20, 7, 5, 9, 4, 24), BGR_888,
         FILE_TARGA_RGB, 3, 2, 18 + 9 + 12},
        {"15-bit colour map", targa_file(2, 16, 0, 7, 5, 0, 3, 15), RGB_555, FILE_TARGA_RGB, 2, 0,
         18 + 6},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        identified got = identify(put("IMAGE.TGA", r.content));
        ASSERT_NE(got.file, HFILE_ERROR) << got.message;
        EXPECT_EQ(got.info.pixel_type, r.pixel_type);
        EXPECT_EQ(got.info.file_type, r.file_type);
        EXPECT_EQ(got.info.components, r.components);
        EXPECT_EQ(got.info.row_order, r.row_order);
        EXPECT_EQ(got.info.data_offset, r.data_offset);
        EXPECT_EQ(got.info.width, 7u);
        EXPECT_EQ(got.info.height, 5u);
        EXPECT_EQ(got.info.density_units, 0);
        EXPECT_EQ(got.info.x_density, 1u);
        // The fixture fills the identification field and the colour map with 0x11, so 0xAB means
        // that both were skipped.
        EXPECT_EQ(got.first_byte, 0xAB);
    }
}

// The first three rows have a depth or image type that is not read. The zero width comes in an
// otherwise accepted 24-bit file, hence the other message.
TEST_F(Identify, UnsupportedTargaFiles) {
    struct row {
        const char* label;
        bytes content;
        std::string message;
    } rows[] = {
        {"32-bit", targa_file(2, 32, 0x20, 7, 5), unsupported},
        {"run-length encoded", targa_file(10, 24, 0x20, 7, 5), unsupported},
        {"colour-mapped", targa_file(1, 8, 0x20, 7, 5, 0, 2, 24), unsupported},
        {"zero width", targa_file(2, 24, 0x20, 0, 5), decode_failure},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string path = put("IMAGE.TGA", r.content);
        EXPECT_EQ(identify(path).message, r.message + path + "\n");
    }
}

// Tests of text descriptions that name a separate data file. SetUp writes that file before each
// test: 40 zero bytes except for 0xAB at offset 10, so the first byte shows whether the offset
// given by O was used.
class RawDescription : public Identify {
  protected:
    std::string data_path;
    void SetUp() override {
        data_path = dir.file("image.raw");
        bytes data(40, 0);
        data[10] = 0xAB;
        write_file(data_path, data);
    }
};

TEST_F(RawDescription, DescribesTheDataFile) {
    // Mixes the accepted spellings: whole words or single letters as keys, either case, blanks
    // around the values, a remark behind a number, and commas, blanks or a semicolon between the
    // bytes of D. The list has ten values to match O=10.
    std::string text =
        "Width = 12\r\nheight=  7\r\nBytes=3\r\nCode=2053 (bottom-up RGB)\r\n"
        "O=10\r\nD= 1, 2,250 ;3 300 4 5 6 7 8\r\nFile = " +
        data_path + "\r\n";
    identified got = identify(put("IMAGE.HDR", text));
    ASSERT_NE(got.file, HFILE_ERROR) << got.message;
    // The caller's buffer now holds the data file's name instead of the description's.
    EXPECT_EQ(got.name, data_path);
    EXPECT_EQ(got.info.width, 12u);
    EXPECT_EQ(got.info.height, 7u);
    EXPECT_EQ(got.info.components, 3);
    EXPECT_EQ(got.info.pixel_type, 5);  // low byte of 0x805
    EXPECT_EQ(got.info.row_order, 0);   // bit 0x800: bottom-up
    EXPECT_EQ(got.info.data_offset, 10u);
    EXPECT_EQ(got.info.file_type, 0);
    EXPECT_EQ(got.info.x_density, 1u);
    EXPECT_EQ(got.first_byte, 0xAB);  // positioned at O in the data file
    const uint8_t expected[10] = {1, 2, 250, 3, 44, 4, 5, 6, 7, 8};  // 300 keeps its low byte
    EXPECT_EQ(zj::output_headers.described_count, 10u);
    EXPECT_EQ(0, std::memcmp(zj::output_headers.described, expected, 10));
}

TEST_F(RawDescription, KeysAnywhereAndTopDownRows) {
    // "Fichier" starts an F key, so the data file is named there; the line of C has no 0x800.
    std::string text = "Fichier: =" + data_path + "\nw=3 h=2 b=1 c=2\n";
    identified got = identify(put("GREY.HDR", text));
    // Only the W value is read on the second line: the rest of a line is skipped.
    EXPECT_EQ(got.message, decode_failure + dir.file("GREY.HDR") + "\n");
    // The same values on lines of their own are accepted. The last line has no newline, so a value
    // that ends with the text still counts, and without an O key the data starts at 0.
    std::string lines = "Fichier: =" + data_path + "\nw=3\nh=2\nb=1\nc=2";
    got = identify(put("GREY.HDR", lines));
    ASSERT_NE(got.file, HFILE_ERROR) << got.message;
    EXPECT_EQ(got.info.row_order, 2);
    EXPECT_EQ(got.info.pixel_type, MONO_8);
    EXPECT_EQ(got.info.data_offset, 0u);
}

// The message names the description, not the data file. In the first row O asks for 8 bytes while
// D supplies 3, which has a message of its own. The 80-character name is one longer than the
// longest path accepted in ExtensionRules.
TEST_F(RawDescription, Failures) {
    std::string name80(80, 'n');
    struct row {
        const char* label;
        std::string text;
        std::string message;  // message start; the description's name follows
        int status;
    } rows[] = {
        {"byte list runs past the text", "O=8\nD=1 2 3\n", "  abort - invalid file header: ", 4},
        {"no data file", "W=4\nH=4\nB=1\nC=2\n", decode_failure, 4},
        {"data file name too long", "W=4\nH=4\nB=1\nC=2\nF=" + name80 + "\n", decode_failure, 4},
        {"width missing", "H=4\nB=1\nC=2\nF=" + data_path + "\n", decode_failure, 4},
        {"negative height", "W=4\nH=-4\nB=1\nC=2\nF=" + data_path + "\n", decode_failure, 4},
        {"key without value at the end", "W=4\nH=4\nB=1\nC=2\nF", decode_failure, 4},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        std::string path = put("BAD.HDR", r.text);
        identified got = identify(path);
        EXPECT_EQ(got.file, HFILE_ERROR);
        EXPECT_EQ(got.message, r.message + path + "\n");
        EXPECT_EQ(got.status, r.status);
    }
}

// Here the description itself is sound, so the message, its wording and the status differ from
// those of Failures: the message names the data file, which has already replaced the description's
// name in the buffer.
TEST_F(RawDescription, MissingDataFileCannotBeOpened) {
    std::string missing = dir.file("missing.raw");
    identified got = identify(put("GONE.HDR", "W=4\nH=4\nB=1\nC=2\nF=" + missing + "\n"));
    EXPECT_EQ(got.file, HFILE_ERROR);
    EXPECT_EQ(got.message, "  abort - unable to open: " + missing + "\n");
    EXPECT_EQ(got.status, JPEG_FILE_ACCESS);
    EXPECT_EQ(got.name, missing);
}

}  // namespace
