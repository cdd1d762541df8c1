// zivojpeg info: the file information panel for each file named, as the viewer's Display dialog
// fills it from a header query, plus the kind of JPEG stream.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands.h"
#include "diagnosis.h"
#include "library_names.h"
#include "zivojpeg.h"

namespace {

struct code_name {
    int code;
    const char* name;
};

const code_name file_type_names[] = {{3, "TARGA GREY"}, {2, "TARGA RGB"},  {71, "TIFF GREY"},
                                     {82, "TIFF RGB"},  {74, "JPEG FILE"}, {8, "BMP_8"},
                                     {24, "BMP_24"},    {900, "PHOTO_CD"}};

const code_name pixel_format_names[] = {
    {2, "MONO_8"},  {3, "RGB_565"},  {4, "RGB_555"}, {23, "MAPPED_8G"}, {19, "MAPPED_8C"},
    {5, "RGB_888"}, {18, "BGR_888"}, {11, "JPG_8"},  {12, "JPG_24"},    {16, "MONO_8_NEG"}};

const code_name sampling_names[] = {
    {8, "MR - 4:2:2"}, {9, "HR - 4:4:4"}, {13, "LR1 - 4:1:1"}, {19, "LR2 - 4:1:1"}};

const code_name stream_names[] = {{STREAM_JPEG, "JPEG stream without JFIF marker"},
                                  {STREAM_COMPACT, "compact JPEG file"},
                                  {STREAM_JFIF, "JFIF stream"},
                                  {STREAM_TABLES_ONLY, "tables only"},
                                  {STREAM_NO_TABLES, "image without its own tables"},
                                  {STREAM_JPEG_DIB, "JPEG DIB"}};

template <size_t N>
const char* name_of(const code_name (&table)[N], int code) {
    for (const code_name& row : table)
        if (row.code == code) return row.name;
    return nullptr;
}

// The eight panel fields of a query that succeeded (the viewer's second filling).
void print_panel(const jpeg_control& ctl, long long file_size) {
    bool jpeg = ctl.file_type == FILE_JPEG;
    std::string type;
    if (jpeg) {
        if (ctl.strip_buf_size != 0 && file_size > 0)
            type = "JPEG'd  " +
                   // 64-bit: a 65535 x 65535 colour frame holds more bytes than 31 bits count.
                   std::to_string(uint64_t(uint16_t(ctl.bytes_per_pixel)) * ctl.width *
                                  ctl.height / uint64_t(file_size)) +
                   ":1";
        if (ctl.image_kind == STREAM_TABLES_ONLY) type = "JPEG Tables";
    } else {
        type = name_of(file_type_names, ctl.file_type);
    }
    const char* colour = name_of(pixel_format_names, ctl.pixel_format & 0xFF);
    std::string quant = "N/A", sampling = "N/A";
    if (jpeg) {
        quant = std::to_string(ctl.y_quality + 8) + ", " + std::to_string(ctl.c_quality + 8);
        const char* name = name_of(sampling_names, ctl.sampling);
        if (name && ctl.bytes_per_pixel != 1 && ctl.image_kind != STREAM_TABLES_ONLY)
            sampling = name;
    }
    std::printf("  File Size:    %lld\n", file_size);
    std::printf("  Type:         %s\n", type.c_str());
    std::printf("  Bytes/Pixel:  %d\n", ctl.bytes_per_pixel);
    std::printf("  Color:        %s\n", colour ? colour : "undef");
    std::printf("  Width:        %u\n", unsigned(ctl.width));
    std::printf("  Height:       %u\n", unsigned(ctl.height));
    std::printf("  Quant(Y,C):   %s\n", quant.c_str());
    std::printf("  Sampling:     %s\n", sampling.c_str());
}

// Queries one file and prints its panel; returns the status (0 when the panel was shown).
int describe(const char* name) {
    library_names names({name});
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(names[0]);
    int status = jpeg_dll_query(&ctl);
    std::printf("%s:\n", name);
    if (status != 0) {
        std::printf("  %s\n", status_text(status));
        std::fputs(names.in_user_terms(jdll_GetLastMessage()).c_str(), stdout);
        std::fputs(unsupported_frame_note(names[0], true).c_str(), stdout);
        std::fputs(frame_description(names[0]).c_str(), stdout);
        return status;
    }
    bool known_type = name_of(file_type_names, ctl.file_type) != nullptr;
    bool known_format = name_of(pixel_format_names, ctl.pixel_format & 0xFF) != nullptr;
    if (!known_type || (!known_format && ctl.file_type != FILE_JPEG)) {
        // The panel shows "undef" in every field for an image it cannot name.
        for (const char* label : {"File Size:", "Type:", "Bytes/Pixel:", "Color:", "Width:",
                                  "Height:", "Quant(Y,C):", "Sampling:"})
            std::printf("  %-13s undef\n", label);
    } else {
        std::error_code error;
        auto size = std::filesystem::file_size(names[0], error);
        print_panel(ctl, error ? 0 : (long long)size);
    }
    const char* stream = name_of(stream_names, ctl.image_kind);
    std::printf("  Stream:       %s (%d)\n", stream ? stream : "not JPEG", ctl.image_kind);
    if (ctl.file_type == FILE_JPEG) std::fputs(frame_description(names[0]).c_str(), stdout);
    if (ctl.content == CONTENT_TABLES_ONLY)
        std::fputs(names.in_user_terms(jdll_GetLastMessage()).c_str(), stdout);
    return 0;
}

}  // namespace

int run_info(int argc, char** argv) {
    if (argc > 1 && !std::strcmp(argv[1], "--help")) {
        std::puts(
            "usage: zivojpeg info FILE...\n"
            "\n"
            "Queries each file with the library and prints what the viewer's file information\n"
            "panel shows for it (File Size, Type, Bytes/Pixel, Color, Width, Height, Quant(Y,C),\n"
            "Sampling), then the kind of JPEG stream and of its frame (coding process, entropy\n"
            "coding, number of scans). Files are read with the library's extended decoding, as\n"
            "`zivojpeg expand` reads them. Type shows the JPEG compression ratio for\n"
            "a JPEG file; Quant(Y,C) shows the two quantisation factors as the viewer does (the\n"
            "library's factor plus 8).\n"
            "\n"
            "When a file cannot be queried, its status text and the library's message are\n"
            "printed instead. The exit code is 0 when every file was described, else the status\n"
            "code (1 to 10) of the first file that failed, or 74 when the standard output could\n"
            "not be written.\n"
            "\n"
            "A query is no request to change files, with one exception the library makes: for a\n"
            "compact JPEG file it writes the tables-only file ZIVOJPEG.DAT beside it (as the\n"
            "viewer's query does), written whole and never through a symbolic link.");
        return 0;
    }
    if (argc < 2) {
        std::fputs("usage: zivojpeg info FILE... (try 'zivojpeg info --help')\n", stderr);
        return usage_error;
    }
    // The files are described as the library's extended decoding reads them (as the viewer
    // and `zivojpeg expand` do).
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    int first_failure = 0;
    for (int i = 1; i < argc; ++i) {
        int status = describe(argv[i]);
        if (status != 0 && first_failure == 0) first_failure = status;
    }
    return first_failure;
}
