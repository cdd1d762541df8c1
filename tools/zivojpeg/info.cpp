// zivojpeg info: the file information panel for each file named, as the viewer's Display dialog
// fills it from a header query, plus the kind of JPEG stream; as text, or as one JSON object per
// file for scripts. Both forms print one list of named fields, so a field added to the list
// shows in both.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "command_options.h"
#include "commands.h"
#include "diagnosis.h"
#include "json_text.h"
#include "library_names.h"
#include "zivojpeg.h"

namespace {

struct code_name {
    int code;
    const char* name;
};

const code_name file_type_names[] = {{FILE_TARGA_GREY, "TARGA GREY"}, {FILE_TARGA_RGB, "TARGA RGB"},
                                     {FILE_TIFF_GREY, "TIFF GREY"},   {FILE_TIFF_RGB, "TIFF RGB"},
                                     {FILE_JPEG, "JPEG FILE"},        {FILE_BMP_8, "BMP_8"},
                                     {FILE_BMP_24, "BMP_24"},         {FILE_PHOTO_CD, "PHOTO_CD"}};

const code_name pixel_format_names[] = {{MONO_8, "MONO_8"},       {RGB_565, "RGB_565"},
                                        {RGB_555, "RGB_555"},     {MAPPED_8G, "MAPPED_8G"},
                                        {MAPPED_8C, "MAPPED_8C"}, {RGB_888, "RGB_888"},
                                        {BGR_888, "BGR_888"},     {JPG_8, "JPG_8"},
                                        {JPG_24, "JPG_24"},       {MONO_8_NEG, "MONO_8_NEG"}};

const code_name sampling_names[] = {{SAMPLING_MR, "MR - 4:2:2"},
                                    {SAMPLING_HR, "HR - 4:4:4"},
                                    {SAMPLING_LR1, "LR1 - 4:1:1"},
                                    {SAMPLING_LR2, "LR2 - 4:1:1"}};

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

// One field of a file's description: the text form shows "  Label:    value" ("undef" for an
// unknown value), the JSON form "key": value (null when unknown).
struct info_field {
    const char* label;
    const char* key;
    std::string value;
    bool number = false;  // a JSON number rather than a string
    bool known = true;
};

// What info says about one file: the fields when the query succeeded, else the status; the
// library's message (for a failure, or a file that holds only tables) in the user's names.
struct file_description {
    std::string name;
    int status = JPEG_OK;
    std::vector<info_field> fields;
    std::string message;
};

info_field number_field(const char* label, const char* key, long long value) {
    return {label, key, std::to_string(value), true};
}

// The eight panel fields of a query that succeeded (the viewer's second filling).
void add_panel(const jpeg_control& ctl, long long file_size, std::vector<info_field>& fields) {
    bool jpeg = ctl.file_type == FILE_JPEG;
    std::string type;
    if (jpeg) {
        if (ctl.strip_buf_size != 0 && file_size > 0)
            type = "JPEG'd  " +
                   // 64-bit: a 65535 x 65535 colour frame holds more bytes than 31 bits count.
                   std::to_string(uint64_t(uint16_t(ctl.bytes_per_pixel)) * ctl.width * ctl.height /
                                  uint64_t(file_size)) +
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
    fields.push_back(number_field("File Size", "file_size", file_size));
    fields.push_back({"Type", "type", type});
    fields.push_back(number_field("Bytes/Pixel", "bytes_per_pixel", ctl.bytes_per_pixel));
    fields.push_back({"Color", "color", colour ? colour : "undef"});
    fields.push_back(number_field("Width", "width", ctl.width));
    fields.push_back(number_field("Height", "height", ctl.height));
    fields.push_back({"Quant(Y,C)", "quant", quant});
    fields.push_back({"Sampling", "sampling", sampling});
}

// The panel of an image it cannot name: "undef" in every field.
void add_undefined_panel(std::vector<info_field>& fields) {
    const info_field unknown[] = {{"File Size", "file_size", "", true, false},
                                  {"Type", "type", "", false, false},
                                  {"Bytes/Pixel", "bytes_per_pixel", "", true, false},
                                  {"Color", "color", "", false, false},
                                  {"Width", "width", "", true, false},
                                  {"Height", "height", "", true, false},
                                  {"Quant(Y,C)", "quant", "", false, false},
                                  {"Sampling", "sampling", "", false, false}};
    fields.insert(fields.end(), std::begin(unknown), std::end(unknown));
}

// Queries one file and describes it.
file_description describe(const char* name) {
    file_description d;
    d.name = name;
    library_names names({name});
    jpeg_control ctl{};
    ctl.src_type = SourceFile;
    ctl.src = const_cast<char*>(names[0]);
    d.status = jpeg_dll_query(&ctl);
    if (d.status != JPEG_OK) {
        d.message =
            names.in_user_terms(jdll_GetLastMessage()) + unsupported_frame_note(names[0], true);
        return d;
    }
    bool known_type = name_of(file_type_names, ctl.file_type) != nullptr;
    bool known_format = name_of(pixel_format_names, ctl.pixel_format & 0xFF) != nullptr;
    if (!known_type || (!known_format && ctl.file_type != FILE_JPEG)) {
        add_undefined_panel(d.fields);
    } else {
        std::error_code error;
        auto size = std::filesystem::file_size(names[0], error);
        add_panel(ctl, error ? 0 : static_cast<long long>(size), d.fields);
    }
    const char* stream = name_of(stream_names, ctl.image_kind);
    d.fields.push_back(
        {"Stream", "stream",
         std::string(stream ? stream : "not JPEG") + " (" + std::to_string(ctl.image_kind) + ")"});
    if (ctl.file_type == FILE_JPEG)
        if (std::string frame = frame_description(names[0]); !frame.empty())
            d.fields.push_back({"Frame", "frame", frame});
    if (ctl.content == CONTENT_TABLES_ONLY) d.message = names.in_user_terms(jdll_GetLastMessage());
    return d;
}

void print_text(const file_description& d) {
    std::printf("%s:\n", d.name.c_str());
    if (d.status != JPEG_OK) std::printf("  %s\n", status_text(d.status));
    for (const info_field& f : d.fields)
        std::printf("  %-14s%s\n", (std::string(f.label) + ":").c_str(),
                    f.known ? f.value.c_str() : "undef");
    std::fputs(d.message.c_str(), stdout);
}

// The library's message for a script: its lines without their leading blanks, joined by line
// breaks.
std::string plain_message(const std::string& message) {
    std::string out;
    size_t at = 0;
    while (at < message.size()) {
        size_t end = message.find('\n', at);
        if (end == std::string::npos) end = message.size();
        size_t start = message.find_first_not_of(' ', at);
        if (start < end) out += (out.empty() ? "" : "\n") + message.substr(start, end - start);
        at = end + 1;
    }
    return out;
}

// One object on one line: {"file": ..., "status": ..., then the fields or the status text,
// and the message when there is one}.
void print_json(const file_description& d) {
    std::string line =
        "{\"file\": " + json_string(d.name) + ", \"status\": " + std::to_string(d.status);
    if (d.status != JPEG_OK) line += ", \"status_text\": " + json_string(status_text(d.status));
    for (const info_field& f : d.fields) {
        line += ", \"" + std::string(f.key) + "\": ";
        line += !f.known ? "null" : f.number ? f.value : json_string(f.value);
    }
    std::string message = plain_message(d.message);
    if (!message.empty()) line += ", \"message\": " + json_string(message);
    line += "}\n";
    std::fputs(line.c_str(), stdout);
}

int usage(FILE* out, int code) {
    std::fputs(
        "usage: zivojpeg info FILE...\n"
        "       zivojpeg info --json FILE...\n"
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
        "  --json    one JSON object per line for each file: \"file\", \"status\", the same\n"
        "            fields as the text (file_size, type, bytes_per_pixel, color, width,\n"
        "            height, quant, sampling, stream, frame; null for undef), and for a failure\n"
        "            \"status_text\" and \"message\". Bytes of a name that are not UTF-8 are\n"
        "            written as \\udcXX (Python: os.fsencode gives the name back).\n"
        "\n"
        "A query is no request to change files, with one exception the library makes: for a\n"
        "compact JPEG file it writes the tables-only file ZIVOJPEG.DAT beside it (as the\n"
        "viewer's query does), written whole and never through a symbolic link.\n",
        out);
    return code;
}

}  // namespace

int run_info(int argc, char** argv) {
    bool json = false;
    const command_option options[] = {{"--json", nullptr, &json}};
    std::vector<const char*> files;
    int code =
        exit_after_options(parse_options("zivojpeg info", argc, argv, options, files), usage);
    if (code >= 0) return code;
    if (files.empty()) {
        std::fputs("usage: zivojpeg info FILE... (try 'zivojpeg info --help')\n", stderr);
        return usage_error;
    }
    // The files are described as the library's extended decoding reads them (as the viewer
    // and `zivojpeg expand` do).
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    int first_failure = 0;
    for (const char* file : files) {
        file_description d = describe(file);
        if (json)
            print_json(d);
        else
            print_text(d);
        if (d.status != JPEG_OK && first_failure == 0) first_failure = d.status;
    }
    return first_failure;
}
