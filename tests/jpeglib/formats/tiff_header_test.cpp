// TIFF header reading in both byte orders: the tags that are read, the inline-capacity rule,
// resolutions, and directories that are cut short or lie.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format_fixtures.h"
#include "formats/identify.h"
#include "interface/initialisation.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "state/messages.h"

namespace {

// The expected texts come from the library's own messages, so a change of wording does not break
// these tests. A reported message is this text, then the path and a newline.
const std::string decode_failure = zj::text_of(zj::message::undecodable_header);
const std::string unsupported = zj::text_of(zj::message::unsupported_format);

// A 4 x 2 image; `change` adjusts the entries before the pixels (8 bytes of 0xAB) are placed.
struct tiff_case {
    // The tests set these fields with designated initialisers, which must follow the order of
    // declaration, so moving a field breaks the rows that name several.
    bool little_endian = true;
    uint16_t samples = 1;
    // In TIFF, 1 means that zero is black, 0 that zero is white, 2 is RGB and 3 a palette.
    uint16_t photometric = 1;
    uint16_t bits = 8;  // 0: no BitsPerSample entry
    uint16_t compression = 1;
    bool strip_offsets = true;
};

// The entries are added in ascending tag order, as TIFF requires, and tests reach them by
// position: BitsPerSample is entry 2 and StripOffsets entry 5. Leaving out BitsPerSample moves
// StripOffsets to 4.
tiff_builder make_tiff(const tiff_case& c) {
    tiff_builder t;
    t.little_endian = c.little_endian;
    t.add(256, tiff_short, 1, 4).add(257, tiff_short, 1, 2);
    if (c.bits) t.add(258, tiff_short, 1, c.bits);  // 0: no BitsPerSample entry
    t.add(259, tiff_short, 1, c.compression).add(262, tiff_short, 1, c.photometric);
    // The zero is a placeholder that `finish` recognises and replaces with the real pixel offset.
    if (c.strip_offsets) t.add(273, tiff_long, 1, 0);
    t.add(277, tiff_short, 1, c.samples);
    return t;
}

// Places the pixels and points the single StripOffsets entry at them.
bytes finish(tiff_builder t) {
    // The pixels go behind the directory and the blocks already in the tail, so entries and blocks
    // have to be added before this point; a later one would shift the pixels away from the offset.
    // The builder is a copy, and the caller's stays as it was.
    uint32_t pixels = uint32_t(t.directory_end() + t.tail.size());
    for (auto& e : t.entries) {
        // A test that has set its own offset or several strips keeps them, because only a single
        // offset of zero is filled in.
        if (e.tag == 273 && e.count == 1 && e.value == 0) e.value = pixels;
    }
    t.tail.insert(t.tail.end(), 8, 0xAB);
    return t.build();
}

// `first_byte` is -1 when the file was refused or no byte could be read, which no real byte can
// equal.
struct result {
    HFILE file;
    file_info info;
    std::string message;
    int first_byte;
};

class TiffHeader : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path;
    // Writes the data to a file and identifies it through a writable, terminated 80-byte name. The
    // return code is dropped: the tests judge by the handle and by the message, which is cleared
    // first so that it belongs to this call.
    result identify(const bytes& data, const char* name = "IMAGE.TIF") {
        path = dir.file(name);
        write_file(path, data);
        char buffer[80] = {};
        std::strncpy(buffer, path.c_str(), 79);
        zj::message_clear();
        result r{};
        zj::identify_file(buffer, &r.info, &r.file);
        r.message = zj::message_text();
        r.first_byte = -1;
        if (r.file != HFILE_ERROR) {
            uint8_t byte;
            // Reading without a seek shows where identification left the file. It must stand at
            // the first pixel, so an accepted image gives 0xAB.
            if (_lread(r.file, &byte, 1) == 1) r.first_byte = byte;
            _lclose(r.file);
        }
        return r;
    }
};

TEST_F(TiffHeader, PixelTypesInBothByteOrders) {
    struct row {
        const char* label;
        tiff_case c;
        uint16_t pixel_type, file_type, components;
    } rows[] = {
        {"grey", {}, MONO_8, FILE_TIFF_GREY, 1},
        {"white is zero", {.photometric = 0}, MONO_8_NEG, FILE_TIFF_GREY, 1},
        {"RGB", {.samples = 3, .photometric = 2}, RGB_888, FILE_TIFF_RGB, 3},
    };
    for (bool little : {true, false}) {
        // The row is copied because each pass sets its own byte order in it.
        for (row r : rows) {
            SCOPED_TRACE(std::string(r.label) + (little ? " II" : " MM"));
            r.c.little_endian = little;
            result got = identify(finish(make_tiff(r.c)));
            ASSERT_NE(got.file, HFILE_ERROR) << got.message;
            EXPECT_EQ(got.info.pixel_type, r.pixel_type);
            EXPECT_EQ(got.info.file_type, r.file_type);
            EXPECT_EQ(got.info.components, r.components);
            EXPECT_EQ(got.info.width, 4u);
            EXPECT_EQ(got.info.height, 2u);
            EXPECT_EQ(got.first_byte, 0xAB);
        }
    }
}

// Sample depths other than 8 and a missing strip offset make the header undecodable, while sample
// counts, compressions and photometric values that are not handled are reported as an unsupported
// format. A file without BitsPerSample counts as 1-bit, the TIFF default.
TEST_F(TiffHeader, RefusedFiles) {
    struct row {
        const char* label;
        tiff_case c;
        std::string message;
    } rows[] = {
        {"1-bit", {.photometric = 0, .bits = 1}, decode_failure},
        {"no BitsPerSample: 1-bit", {.bits = 0}, decode_failure},
        {"16-bit grey", {.bits = 16}, decode_failure},
        {"16-bit RGB", {.samples = 3, .photometric = 2, .bits = 16}, decode_failure},
        {"RGB and alpha", {.samples = 4, .photometric = 2}, unsupported},
        {"grey and alpha", {.samples = 2}, unsupported},
        {"LZW", {.compression = 5}, unsupported},
        {"palette photometric", {.photometric = 3}, unsupported},
        {"no StripOffsets", {.strip_offsets = false}, decode_failure},
    };
    for (bool little : {true, false}) {
        for (row r : rows) {
            SCOPED_TRACE(std::string(r.label) + (little ? " II" : " MM"));
            r.c.little_endian = little;
            result got = identify(finish(make_tiff(r.c)));
            EXPECT_EQ(got.file, HFILE_ERROR);
            EXPECT_EQ(got.message, r.message + path + "\n");
        }
    }
}

TEST_F(TiffHeader, ResolutionsAreReadFromLittleEndianFilesOnly) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        tiff_builder t = make_tiff({.little_endian = little});
        // A rational is two 32-bit numbers, eight bytes, so it cannot stand in the value field.
        // The zeros are placeholders until the blocks below have offsets.
        t.add(282, tiff_rational, 1, 0).add(283, tiff_rational, 1, 0).add(296, tiff_short, 1, 2);
        bytes x(8), y(8);
        // The resolutions are 300/1 and 600/2. Both must come out as 300, which for y works only
        // if the denominator is used.
        put32le(x, 0, 300), put32le(x, 4, 1), put32le(y, 0, 600), put32le(y, 4, 2);
        if (!little) put32be(x, 0, 300), put32be(x, 4, 1), put32be(y, 0, 600), put32be(y, 4, 2);
        // Of the three entries just added, the third from the end is 282 and the second from the
        // end 283.
        t.entries[t.entries.size() - 3].value = t.block(x);
        t.entries[t.entries.size() - 2].value = t.block(y);
        result got = identify(finish(t));
        ASSERT_NE(got.file, HFILE_ERROR) << got.message;
        // Resolution unit 2, the inch, becomes density unit 1. A big-endian file keeps the values
        // for an unknown resolution: unit 0 and a ratio of 1 to 1.
        EXPECT_EQ(got.info.density_units, little ? 1 : 0);
        EXPECT_EQ(got.info.x_density, little ? 300u : 1u);
        EXPECT_EQ(got.info.y_density, little ? 300u : 1u);
    }
}

TEST_F(TiffHeader, PlanarConfigurationIsReadFromLittleEndianFilesOnly) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        tiff_builder t = make_tiff({.little_endian = little, .samples = 3, .photometric = 2});
        // Value 2 means separate colour planes. The little-endian file is refused for it, while
        // the big-endian one is accepted as ordinary RGB because the tag is not looked at.
        t.add(284, tiff_short, 1, 2);
        result got = identify(finish(t));
        if (little) {
            EXPECT_EQ(got.message, unsupported + path + "\n");
        } else {
            EXPECT_NE(got.file, HFILE_ERROR) << got.message;
            EXPECT_EQ(got.info.pixel_type, RGB_888);
        }
    }
}

TEST_F(TiffHeader, BitsPerSampleStoredElsewhere) {
    // Three SHORTs do not fit the value field: they are read at their offset, in both byte
    // orders. Three 8-bit samples make RGB; 16-bit ones, or three counts for a grey image, make
    // the file undecodable.
    struct row {
        const char* label;
        uint16_t samples;
        uint16_t bits;
        bool accepted;
    } rows[] = {{"RGB 8-bit", 3, 8, true}, {"RGB 16-bit", 3, 16, false}, {"grey", 1, 8, false}};
    for (bool little : {true, false}) {
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.label) + (little ? " II" : " MM"));
            tiff_builder t = make_tiff({.little_endian = little,
                                        .samples = r.samples,
                                        .photometric = uint16_t(r.samples == 3 ? 2 : 1)});
            // Entry 2 is BitsPerSample. With a count of 3 its value field holds an offset instead
            // of the depth.
            t.entries[2].count = 3;
            bytes values(6);
            // The values are written in the builder's own byte order, so this loop serves both
            // kinds of file.
            for (int i = 0; i < 3; ++i) t.put16(values, 2 * i, r.bits);
            t.entries[2].value = t.block(values);
            result got = identify(finish(t));
            if (r.accepted) {
                EXPECT_EQ(got.info.pixel_type, RGB_888) << got.message;
            } else {
                EXPECT_EQ(got.message, decode_failure + path + "\n");
            }
        }
    }
}

TEST_F(TiffHeader, FirstStripOfSeveral) {
    // LONG offsets stored elsewhere, the first beyond 32768; SHORT offsets in the value field;
    // SHORT offsets stored elsewhere, in both byte orders.
    struct row {
        const char* label;
        bool little;
        uint16_t type;
        uint32_t count;
    } rows[] = {
        {"II LONG x2", true, tiff_long, 2},           {"II SHORT x2 inline", true, tiff_short, 2},
        {"II SHORT x3", true, tiff_short, 3},         {"MM LONG x2", false, tiff_long, 2},
        {"MM SHORT x2 inline", false, tiff_short, 2}, {"MM SHORT x3", false, tiff_short, 3}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        tiff_builder t = make_tiff({.little_endian = r.little});
        // The reference stays valid because no entry is added after this; adding one could move
        // the vector's storage.
        auto& strips = t.entries[5];
        ASSERT_EQ(strips.tag, 273);
        strips.type = r.type;
        strips.count = r.count;
        bool is_short = r.type == tiff_short;
        // A reader that took 40000 as a signed 16-bit number would get -25536, and one that cut
        // 0x12345 to 16 bits would get 0x2345.
        uint32_t first = is_short ? 40000 : 0x12345;  // above 32767 either way
        bytes list;
        for (uint32_t i = 0; i < r.count; ++i) {
            size_t at = list.size();
            if (is_short) {
                r.little ? put16le(list, at, first + 4 * i) : put16be(list, at, first + 4 * i);
            } else {
                r.little ? put32le(list, at, first + 4 * i) : put32be(list, at, first + 4 * i);
            }
        }
        if (list.size() <= 4) {
            // Offsets that fit stand in the value field, which the builder writes in file order.
            list.resize(4);
            // The value is chosen so that the file ends up with the bytes of `list`. The shorts
            // 40000 and 40004 are 9C40 and 9C44: little-endian bytes 40 9C 44 9C give 0x9C449C40,
            // and big-endian bytes 9C 40 9C 44 give 0x9C409C44.
            strips.value = r.little
                               ? get32le(list, 0)
                               : uint32_t(list[0]) << 24 | list[1] << 16 | list[2] << 8 | list[3];
        } else {
            strips.value = t.block(list);
        }
        // This calls `build` directly instead of `finish`, because the strip offsets are already
        // set and the pixels belong at `first`, not right behind the directory.
        bytes file = t.build();
        // The gap up to the first strip is filled with zeros, so a read from a wrong place inside
        // it gives 0 and not 0xAB.
        file.resize(first, 0);
        file.insert(file.end(), 8, 0xAB);
        result got = identify(file);
        ASSERT_NE(got.file, HFILE_ERROR) << got.message;
        EXPECT_EQ(got.info.data_offset, first);
        EXPECT_EQ(got.first_byte, 0xAB);
    }
}

TEST_F(TiffHeader, DirectoriesThatDoNotFit) {
    // An entry count beyond the 85 entries of the 1024 bytes read, and one beyond the bytes
    // that are there, are undecodable rather than read from stale buffer bytes.
    bytes many = finish(make_tiff({}));
    // The directory starts at offset 8 with its entry count. A count of 85 takes 2 + 85 * 12 =
    // 1022 bytes and fits the 1024 read; 86 takes 1034 and does not.
    put16le(many, 8, 86);
    // The file is made long enough to hold all 86 entries, so it is refused for the count and not
    // for being cut short.
    many.resize(8 + 2 + 86 * 12 + 4, 0);
    bytes cut = finish(make_tiff({}));
    // Twenty entries would take 240 bytes, but only seven entries, the link and eight pixels
    // follow the count.
    put16le(cut, 8, 20);
    bytes far_directory = finish(make_tiff({}));
    // Offset 4 of the header holds the position of the first directory, which now lies far past
    // the end.
    put32le(far_directory, 4, 1000000);
    struct row {
        const char* label;
        bytes content;
    } rows[] = {{"86 entries", many},
                {"count beyond the file", cut},
                {"directory beyond the file", far_directory}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        result got = identify(r.content);
        EXPECT_EQ(got.message, decode_failure + path + "\n");
    }
}

TEST_F(TiffHeader, UnopenableFileIsUndecodable) {
    file_info info = {};
    // The first bytes come from the caller's buffer: a valid little-endian header with its
    // directory at offset 8. The path is needed only for the directory, so a missing file is
    // noticed there.
    uint8_t buffer[2048] = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // A true result means failure.
    EXPECT_TRUE(zj::read_tiff_header(dir.file("gone.tif").c_str(), &info, buffer));
    // `info` started out as zeros, so the 7 was set by the failed call.
    EXPECT_EQ(info.pixel_type, 7);
    // Not a TIFF header: nothing is read.
    buffer[0] = 'X';
    EXPECT_TRUE(zj::read_tiff_header(dir.file("gone.tif").c_str(), &info, buffer));
    EXPECT_EQ(info.pixel_type, 7);
}

}  // namespace
