// File-name records: splitting and completion with the defaults, the four checks and their
// messages, the type buttons' extensions and list pattern, and the conversions an expansion
// supports.
#include "file_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "type_codes.h"
#include "viewer_state.h"

namespace qzk {
namespace {

// Fills the three inputs that splitting and checking work from and leaves the other fields as the
// record's own initialisation makes them. lstrcpy takes no length, so a caller must pass text that
// fits its field together with the terminator.
file_name_record record_of(const std::string& typed, const std::string& default_ext = "",
                           const std::string& default_dir = "") {
    file_name_record record;
    lstrcpy(record.typed, typed.c_str());
    lstrcpy(record.default_ext, default_ext.c_str());
    lstrcpy(record.default_dir, default_dir.c_str());
    return record;
}

struct SplitCase {
    // Becomes the last part of the test's name. GoogleTest wants letters, digits or underscores
    // there and no two alike within one instantiation, so a new row needs a label of that form.
    const char* label;
    const char* typed;
    const char* default_ext;
    const char* default_dir;
    // Compared as a whole, so a surplus flag fails a case just as a missing one does. The flags
    // describe the completed name: a directory or extension supplied by the defaults counts as
    // present.
    int flags;
    const char* dir;
    const char* name;
    const char* ext;
    const char* full_path;
};

// GoogleTest finds this overload through the argument's namespace and prints the label in failure
// messages. Without it a failing case would be shown as the raw bytes of the struct, so it has to
// stay in the same namespace as SplitCase.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.label;
}

class SplitFileName : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitFileName, CompletesFromTheDefaults) {
    const SplitCase& c = GetParam();
    file_name_record record = record_of(c.typed, c.default_ext, c.default_dir);
    EXPECT_EQ(split_file_name(&record), c.flags);
    // The drive has no column in the table because each case expects it to stay empty.
    EXPECT_STREQ(record.drive, "");
    EXPECT_STREQ(record.dir, c.dir);
    EXPECT_STREQ(record.name, c.name);
    EXPECT_STREQ(record.ext, c.ext);
    EXPECT_STREQ(record.full_path, c.full_path);
    // Worked out from two other columns instead of having its own: "c.d" and ".JPG" must give
    // "c.d.JPG".
    EXPECT_EQ(std::string(record.name_ext), std::string(c.name) + c.ext);
    EXPECT_STREQ(record.typed, c.typed);  // only a successful check replaces it
}

constexpr int kDir = kNameHasDir;
constexpr int kName = kNameHasName;
constexpr int kExt = kNameHasExt;

// Each part is completed separately. "a.jpg" with the defaults ".bmp" and "/img" takes the
// directory, gains the missing slash and keeps its own extension, giving "/img/a.jpg". A typed
// directory, even a relative one such as "sub/", shuts out the default one. The extension starts
// at the last dot of the last element, so "/a.b/photo" has none, while ".tif" is an extension with
// an empty name. ".." is the exception and stays a name. A wildcard is flagged wherever it stands
// in the completed path, the default directory included.
INSTANTIATE_TEST_SUITE_P(
    Names, SplitFileName,
    testing::Values(SplitCase{"PlainName", "a.jpg", "", "", kName | kExt, "", "a", ".jpg", "a.jpg"},
                    SplitCase{"DefaultDirectoryCompletes", "a.jpg", ".bmp", "/img",
                              kDir | kName | kExt, "/img/", "a", ".jpg", "/img/a.jpg"},
                    SplitCase{"DefaultDirectoryWithItsSlash", "a.jpg", "", "/img/",
                              kDir | kName | kExt, "/img/", "a", ".jpg", "/img/a.jpg"},
                    SplitCase{"AbsoluteNameKeepsItsDirectory", "/x/a.jpg", "", "/img",
                              kDir | kName | kExt, "/x/", "a", ".jpg", "/x/a.jpg"},
                    SplitCase{"RelativeDirectoryKept", "sub/a.jpg", "", "/img", kDir | kName | kExt,
                              "sub/", "a", ".jpg", "sub/a.jpg"},
                    SplitCase{"NoExtensionTakesTheDefault", "/p/photo", ".tif", "",
                              kDir | kName | kExt, "/p/", "photo", ".tif", "/p/photo.tif"},
                    SplitCase{"EmptyFieldWithDefaults", "", ".tif", "/img", kDir | kExt, "/img/",
                              "", ".tif", "/img/.tif"},
                    SplitCase{"ExtensionAlone", ".tif", ".bmp", "/img", kDir | kExt, "/img/", "",
                              ".tif", "/img/.tif"},
                    SplitCase{"EmptyWithoutDefaults", "", "", "", 0, "", "", "", ""},
                    SplitCase{"LastDotOfTheLastElement", "/a.b/c.d.JPG", "", "",
                              kDir | kName | kExt, "/a.b/", "c.d", ".JPG", "/a.b/c.d.JPG"},
                    SplitCase{"DotInDirectoryOnly", "/a.b/photo", "", "", kDir | kName, "/a.b/",
                              "photo", "", "/a.b/photo"},
                    SplitCase{"DotDotIsAName", "..", "", "", kName, "", "..", "", ".."},
                    SplitCase{"LetterCaseKept", "/Pics/Tiger.TGA", "", "", kDir | kName | kExt,
                              "/Pics/", "Tiger", ".TGA", "/Pics/Tiger.TGA"},
                    SplitCase{"Wildcard", "*.jpg", "", "/img",
                              kDir | kExt | kNameHasWildcard | kName, "/img/", "*", ".jpg",
                              "/img/*.jpg"},
                    SplitCase{"WildcardInTheDefaultDirectory", "a.jpg", "", "/im?",
                              kDir | kName | kExt | kNameHasWildcard, "/im?/", "a", ".jpg",
                              "/im?/a.jpg"}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.label); });

struct CheckCase {
    const char* label;
    const char* typed;
    name_mode mode;
    // Also decides the expected return value: an empty message means 1, any other text means 0.
    const char* message;  // empty when the name passes
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.label;
}

class ValidateFileName : public testing::TestWithParam<CheckCase> {};

TEST_P(ValidateFileName, AcceptsOrGivesItsReason) {
    const CheckCase& c = GetParam();
    // The same defaults serve each row, so a bare "photo" is checked as "/img/photo.jpg". That is
    // why it passes as a display source and is refused as an output image.
    file_name_record record = record_of(c.typed, ".jpg", "/img");
    // Stale text is planted first, so a check that passes without clearing the message fails the
    // comparison with the empty string below.
    lstrcpy(record.message, "left over");
    int ok = validate_file_name(&record, c.mode);
    EXPECT_STREQ(record.message, c.message);
    EXPECT_EQ(ok, *c.message ? 0 : 1);
    // A usable name comes back as its full path; a refused one stays as typed.
    EXPECT_STREQ(record.typed, ok ? record.full_path : c.typed);
}

// The wildcard rows carry the extension ".jpg", which their modes accept, so the refusal can come
// from the wildcard alone. An empty field passes for display because the defaults turn it into
// "/img/.jpg", and "/x/" likewise becomes "/x/.jpg": a directory and an extension are enough
// there, without a name. The extension ".gif" is tried in each of the four modes, since a type
// added to one mode's list must not slip into another's.
INSTANTIATE_TEST_SUITE_P(
    Modes, ValidateFileName,
    testing::Values(
        CheckCase{"WildcardStar", "*.jpg", name_mode::display_source, "Wildcard in File Name"},
        CheckCase{"WildcardQuestion", "a?.jpg", name_mode::jpeg_file, "Wildcard in File Name"},
        CheckCase{"JpegFile", "a.jpg", name_mode::jpeg_file, ""},
        CheckCase{"JpegFileUpperCase", "A.JPG", name_mode::jpeg_file, ""},
        CheckCase{"JpegFileRefusesBmp", "a.bmp", name_mode::jpeg_file, "Invalid File Extension"},
        CheckCase{"JpegDib", "a.bmp", name_mode::jpeg_dib, ""},
        CheckCase{"JpegDibRefusesJpg", "a.jpg", name_mode::jpeg_dib, "Invalid File Extension"},
        CheckCase{"OutputTga", "photo.TGA", name_mode::output_image, ""},
        CheckCase{"OutputTif", "photo.tif", name_mode::output_image, ""},
        CheckCase{"OutputRefusesJpg", "photo", name_mode::output_image,
                  "Invalid File Extension"},  // takes the default ".jpg"
        CheckCase{"DisplayPcd", "disc.PCD", name_mode::display_source, ""},
        CheckCase{"DisplayDefaultExtension", "photo", name_mode::display_source, ""},
        CheckCase{"DisplayEmptyField", "", name_mode::display_source, ""},
        CheckCase{"DisplayExtensionAlone", ".tif", name_mode::display_source, ""},
        CheckCase{"GifDisplay", "a.gif", name_mode::display_source, "Invalid File Extension"},
        CheckCase{"GifJpegFile", "a.gif", name_mode::jpeg_file, "Invalid File Extension"},
        CheckCase{"GifJpegDib", "a.gif", name_mode::jpeg_dib, "Invalid File Extension"},
        CheckCase{"GifOutput", "a.gif", name_mode::output_image, "Invalid File Extension"},
        CheckCase{"DirectoryOnly", "/x/", name_mode::display_source, ""}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.label); });

TEST(ValidateFileName, NothingAtAllIsNoFilename) {
    // Built without record_of, and so relies on a new record starting with empty strings. With
    // neither typed text nor defaults the split finds no part at all, which is the case that earns
    // this message; the empty field in the table above has defaults and passes.
    file_name_record record;
    EXPECT_EQ(validate_file_name(&record, name_mode::display_source), 0);
    EXPECT_STREQ(record.message, "No filename specified");
}

// A path as long as the record holds is taken whole; one that does not fit, typed or once
// completed with the default directory, is refused with its message and nothing is cut.
TEST(ValidateFileName, LongNamesHeldWholeOrRefused) {
    // 152 characters: 150 letters and the two slashes.
    const std::string dir = "/" + std::string(150, 'd') + "/";
    // The count of letters is what remains after the directory, the four characters of ".jpg" and
    // one byte for the terminator, so the whole path comes to kPathSize - 1 and fills the field
    // exactly.
    const std::string longest = dir + std::string(kPathSize - 1 - dir.size() - 4, 'n') + ".jpg";
    ASSERT_EQ(longest.size(), size_t(kPathSize - 1));
    file_name_record record = record_of(longest);
    ASSERT_EQ(validate_file_name(&record, name_mode::jpeg_file), 1);
    EXPECT_EQ(std::string(record.typed), longest);
    EXPECT_EQ(std::string(record.dir), dir);

    // These 124 characters fit by themselves, and so do the 152 of the directory. Joined they make
    // 276, which the test counts on being more than a path may hold.
    const std::string name = std::string(120, 'n') + ".jpg";
    record = record_of(name, "", dir);
    EXPECT_EQ(validate_file_name(&record, name_mode::jpeg_file), 0);
    EXPECT_STREQ(record.message, "File name too long");
    // After a refusal the user's text must still be there to correct, while the derived fields are
    // left empty so that no shortened path can be mistaken for a usable one.
    EXPECT_EQ(std::string(record.typed), name);
    EXPECT_STREQ(record.full_path, "");
    EXPECT_STREQ(record.name_ext, "");

    // Without its extension the name fits, but the default extension takes it past the end.
    record = record_of(longest.substr(0, longest.size() - 4) + "x", ".jpeg");
    // The typed part has kPathSize - 4 characters: the longest path less ".jpg", plus the "x". The
    // five of ".jpeg" bring it to kPathSize + 1, two more than fit. The result is kNameTooLong by
    // itself, with none of the flags for the parts found.
    EXPECT_EQ(split_file_name(&record), kNameTooLong);
    EXPECT_STREQ(record.dir, "");

    // A typed field with no terminator is refused, not read past its end.
    record = record_of("");
    // sizeof gives the size of the whole array, so the last byte is overwritten as well and no
    // terminator remains inside the field.
    std::memset(record.typed, 'a', sizeof record.typed);
    EXPECT_EQ(validate_file_name(&record, name_mode::display_source), 0);
    EXPECT_STREQ(record.message, "File name too long");
}

struct TypeCase {
    const char* label;
    dialog_kind kind;
    int source_code;
    // The display rows pass 0, because that dialog has no destination type; the destination still
    // receives ".bmp".
    int destination_code;
    const char* pattern;
    const char* source_ext;
    const char* dest_ext;
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.label;
}

class SetTypeExtensions : public testing::TestWithParam<TypeCase> {};

TEST_P(SetTypeExtensions, SetsPatternAndBothRecords) {
    const TypeCase& c = GetParam();
    // viewer is a global shared by the tests in this program. Starting from a fresh one keeps an
    // extension set by an earlier case from satisfying this one.
    viewer = viewer_state{};
    // A marker for the typed text: choosing a type sets extensions and must leave the user's entry
    // alone, as the last check confirms.
    lstrcpy(viewer.source_name.typed, "kept.jpg");
    set_type_extensions(c.kind, c.source_code, c.destination_code);
    EXPECT_STREQ(viewer.list_pattern, c.pattern);
    EXPECT_STREQ(viewer.source_name.ext, c.source_ext);
    // The default extension has to follow the button as well as ext does, because split_file_name
    // completes a name typed without an extension from default_ext.
    EXPECT_STREQ(viewer.source_name.default_ext, c.source_ext);
    EXPECT_STREQ(viewer.dest_name.ext, c.dest_ext);
    EXPECT_STREQ(viewer.dest_name.default_ext, c.dest_ext);
    EXPECT_STREQ(viewer.source_name.typed, "kept.jpg");
}

using dk = dialog_kind;
// In each row the pattern is "*" followed by the source extension. Display accepts five file types
// and treats a JPEG DIB or an unknown code as ".bmp". Expansion is narrower: a source that is not
// a JPEG DIB becomes ".jpg", even when the code says TGA, and a destination other than TIF or TGA
// becomes ".bmp".
INSTANTIATE_TEST_SUITE_P(
    Dialogs, SetTypeExtensions,
    testing::Values(
        TypeCase{"DisplayBmp", dk::display, kTypeBmp, 0, "*.bmp", ".bmp", ".bmp"},
        TypeCase{"DisplayTif", dk::display, kTypeTif, 0, "*.tif", ".tif", ".bmp"},
        TypeCase{"DisplayTga", dk::display, kTypeTga, 0, "*.tga", ".tga", ".bmp"},
        TypeCase{"DisplayPcd", dk::display, kTypePcd, 0, "*.pcd", ".pcd", ".bmp"},
        TypeCase{"DisplayJpg", dk::display, kTypeJpg, 0, "*.jpg", ".jpg", ".bmp"},
        TypeCase{"DisplayJpegDib", dk::display, kTypeJpegDib, 0, "*.bmp", ".bmp", ".bmp"},
        TypeCase{"DisplayUnknownCode", dk::display, 999, 0, "*.bmp", ".bmp", ".bmp"},
        TypeCase{"ExpandJpgToTga", dk::expand, kTypeJpg, kTypeTga, "*.jpg", ".jpg", ".tga"},
        TypeCase{"ExpandJpegDibToTif", dk::expand, kTypeJpegDib, kTypeTif, "*.bmp", ".bmp", ".tif"},
        TypeCase{"ExpandOtherSourceIsJpg", dk::expand, kTypeTga, kTypeBmp, "*.jpg", ".jpg", ".bmp"},
        TypeCase{"ExpandJpgOutputIsBmp", dk::expand, kTypeJpg, kTypeJpg, "*.jpg", ".jpg", ".bmp"},
        TypeCase{"ExpandJpegDibOutputIsBmp", dk::expand, kTypeJpg, kTypeJpegDib, "*.jpg", ".jpg",
                 ".bmp"},
        TypeCase{"ExpandPcdOutputIsBmp", dk::expand, kTypeJpg, kTypePcd, "*.jpg", ".jpg", ".bmp"}),
    [](const testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.label); });

struct ConversionCase {
    const char* label;
    uint16_t pixel_format;
    const char* ext;
    bool supported;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.label;
}

class ConversionSupported : public testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionSupported, ByPixelFormatAndWholeExtension) {
    const ConversionCase& c = GetParam();
    // Zeroed first, so the answer can depend on nothing but the two fields set next and the
    // destination's extension.
    jpeg_control query{};
    query.file_type = FILE_JPEG;
    query.pixel_format = c.pixel_format;
    file_name_record dest;
    // Written straight into the field instead of through split_file_name, which would never yield
    // ".tga.tif" as an extension: it cuts at the last dot and would leave ".tif".
    lstrcpy(dest.ext, c.ext);
    EXPECT_EQ(conversion_supported(query, dest), c.supported);
}

// The rows ".t", "." and ".tga.tif" would pass if the extension were merely searched for inside a
// joined list of extensions, so they hold the check to a whole match. PIXEL_BOTTOM_UP is a flag
// added to the format and must be masked out before formats are compared.
INSTANTIATE_TEST_SUITE_P(Formats, ConversionSupported,
                         testing::Values(ConversionCase{"GreyToTga", JPG_8, ".tga", true},
                                         ConversionCase{"GreyToUpperCaseTga", JPG_8, ".TGA", true},
                                         ConversionCase{"ColourToTif", JPG_24, ".tif", true},
                                         ConversionCase{"ColourToBmp", JPG_24, ".Bmp", true},
                                         ConversionCase{"BottomUpBitIgnored",
                                                        JPG_24 | PIXEL_BOTTOM_UP, ".bmp", true},
                                         ConversionCase{"RgbToTga", RGB_888, ".TGA", true},
                                         ConversionCase{"ColourToJpg", JPG_24, ".jpg", false},
                                         ConversionCase{"PartOfAnExtension", JPG_24, ".t", false},
                                         ConversionCase{"DotAlone", JPG_8, ".", false},
                                         ConversionCase{"TwoExtensions", JPG_8, ".tga.tif", false},
                                         ConversionCase{"FormatEight", 8, ".bmp", false},
                                         ConversionCase{"MappedColour", MAPPED_8C, ".bmp", false}),
                         [](const testing::TestParamInfo<ConversionCase>& info) {
                             return std::string(info.param.label);
                         });

// The comparison covers the full length, so ".jpeg" is not taken for ".jpg". A null first argument
// is allowed and counts as no match.
TEST(ExtensionIs, IgnoresLetterCaseOnly) {
    EXPECT_TRUE(extension_is(".JpG", ".jpg"));
    EXPECT_FALSE(extension_is(".jpeg", ".jpg"));
    EXPECT_FALSE(extension_is("", ".jpg"));
    EXPECT_FALSE(extension_is(nullptr, ".jpg"));
}

}  // namespace
}  // namespace qzk
