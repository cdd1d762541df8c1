// The "File Info" panel of the Display and Expand dialogs: the eight value fields filled from the
// header query left in viewer.query_block, and the viewer's code-to-name tables.
#include "file_info_panel.h"

#include <cstdint>
#include <cstdio>

#include "platform/kernel.h"
#include "platform/user.h"
#include "resource_ids.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

// The value fields, in the order of the panel's labels.
constexpr int kIdFileSize = kIdInfoFirst;  // "File Size:"
constexpr int kIdFileType = 721;           // "Type:"
constexpr int kIdBytesPerPixel = 722;      // "Bytes/Pixel:"
constexpr int kIdColour = 723;             // "Color:"
constexpr int kIdWidth = 724;              // "Width:"
constexpr int kIdHeight = 725;             // "Height:"
constexpr int kIdQuant = 726;              // "Quant(Y,C):"
constexpr int kIdSampling = kIdInfoLast;   // "Sampling:"
static_assert(kIdSampling - kIdFileSize == 7, "eight value fields");

// The quantisation scale factors are shown as users know them: the stored value plus 8.
constexpr int kQualityShownOffset = 8;
// The low byte of pixel_format is the pixel format code; the high bits are flags.
constexpr unsigned kPixelFormatCodeMask = 0xFF;

constexpr char kUndefined[] = "undef";
constexpr char kNotApplicable[] = "N/A";

struct code_name {
    int code;
    const char* name;
};

constexpr code_name kFileTypeNames[] = {
    {FILE_TARGA_GREY, "TARGA GREY"}, {FILE_TARGA_RGB, "TARGA RGB"}, {FILE_TIFF_GREY, "TIFF GREY"},
    {FILE_TIFF_RGB, "TIFF RGB"},     {FILE_JPEG, "JPEG FILE"},      {FILE_BMP_8, "BMP_8"},
    {FILE_BMP_24, "BMP_24"},         {FILE_PHOTO_CD, "PHOTO_CD"},
};

constexpr code_name kPixelFormatNames[] = {
    {MONO_8, "MONO_8"},         {RGB_565, "RGB_565"},     {RGB_555, "RGB_555"},
    {MAPPED_8G, "MAPPED_8G"},   {MAPPED_8C, "MAPPED_8C"}, {RGB_888, "RGB_888"},
    {BGR_888, "BGR_888"},       {JPG_8, "JPG_8"},         {JPG_24, "JPG_24"},
    {MONO_8_NEG, "MONO_8_NEG"},
};

constexpr code_name kSamplingNames[] = {
    {SAMPLING_MR, "MR - 4:2:2"},
    {SAMPLING_HR, "HR - 4:4:4"},
    {SAMPLING_LR1, "LR1 - 4:1:1"},
    {SAMPLING_LR2, "LR2 - 4:1:1"},
};

template <size_t N>
const char* find_name(const code_name (&table)[N], int code) {
    for (const code_name& row : table) {
        if (row.code == code) return row.name;
    }
    return nullptr;
}

void set_number(HWND dialog, int id, long value) {
    char text[24];
    zivo_wsnprintf(text, sizeof text, "%ld", value);
    SetDlgItemText(dialog, id, text);
}

void set_all(HWND dialog, const char* text) {
    for (int id = kIdInfoFirst; id <= kIdInfoLast; ++id) SetDlgItemText(dialog, id, text);
}

// The length of the file the query read, or -1 when it cannot be opened now.
long file_length(const char* name) {
    if (!name) return -1;
    HFILE file = _lopen(name, OF_READ);
    if (file == HFILE_ERROR) return -1;
    LONG length = _llseek(file, 0, 2);
    _lclose(file);
    return length;
}

// A Photo CD reader reports file_type 900; its images come in several sizes and both colour and
// grey, so the panel names what is common to them.
void show_photo_cd(HWND dialog) {
    SetDlgItemText(dialog, kIdFileSize, kUndefined);
    SetDlgItemText(dialog, kIdFileType, "Photo CD");
    SetDlgItemText(dialog, kIdBytesPerPixel, kUndefined);
    SetDlgItemText(dialog, kIdColour, "RGB and Gray");
    SetDlgItemText(dialog, kIdWidth, "Multiple");
    SetDlgItemText(dialog, kIdHeight, "Multiple");
    SetDlgItemText(dialog, kIdQuant, kUndefined);
    SetDlgItemText(dialog, kIdSampling, kUndefined);
}

// "Type:" of a JPEG file: its compression ratio (uncompressed bytes per byte of the file), or
// "JPEG Tables" for a file of tables only. The product is formed in 64 bits: width and height
// may each be 65535, so three bytes per pixel overflow 32 bits.
void show_jpeg_type(HWND dialog, const jpeg_control& query, long length) {
    char text[32] = "";
    if (query.strip_buf_size != 0 && length > 0) {
        const int64_t image_bytes = int64_t(query.bytes_per_pixel) * query.width * query.height;
        std::snprintf(text, sizeof text, "JPEG'd  %lld:1",
                      static_cast<long long>(image_bytes / length));
    }
    if (query.image_kind == STREAM_TABLES_ONLY) lstrcpy(text, "JPEG Tables");
    SetDlgItemText(dialog, kIdFileType, text);
}

// The second filling: a file the query read and the viewer knows.
void show_known_file(HWND dialog, const jpeg_control& query) {
    const bool jpeg = query.file_type == FILE_JPEG;
    const long length = file_length(static_cast<const char*>(query.src));
    if (length >= 0) {
        set_number(dialog, kIdFileSize, length);
    } else {
        SetDlgItemText(dialog, kIdFileSize, kUndefined);
    }
    if (jpeg) {
        show_jpeg_type(dialog, query, length);
    } else {
        SetDlgItemText(dialog, kIdFileType, file_type_name(query.file_type));
    }
    set_number(dialog, kIdBytesPerPixel, query.bytes_per_pixel);
    const char* colour = pixel_format_name(query.pixel_format);
    SetDlgItemText(dialog, kIdColour, colour ? colour : kUndefined);
    set_number(dialog, kIdWidth, query.width);
    set_number(dialog, kIdHeight, query.height);
    if (jpeg) {
        char quant[32];
        zivo_wsnprintf(quant, sizeof quant, "%d, %d", query.y_quality + kQualityShownOffset,
                       query.c_quality + kQualityShownOffset);
        SetDlgItemText(dialog, kIdQuant, quant);
        // A grey image has no chroma to subsample, and a tables-only file no frame.
        const bool no_sampling =
            query.bytes_per_pixel == 1 || query.image_kind == STREAM_TABLES_ONLY;
        SetDlgItemText(dialog, kIdSampling,
                       no_sampling ? kNotApplicable : sampling_name(query.sampling));
    } else {
        SetDlgItemText(dialog, kIdQuant, kNotApplicable);
        SetDlgItemText(dialog, kIdSampling, kNotApplicable);
    }
}

}  // namespace

void clear_file_info(HWND dialog) {
    set_all(dialog, "");
}

void show_file_info(HWND dialog) {
    const jpeg_control& query = viewer.query_block;
    if (query.file_type == FILE_PHOTO_CD) {
        show_photo_cd(dialog);
    } else if (query.status == JPEG_OK && is_known_file_type(query.file_type) &&
               (is_known_pixel_format(query.pixel_format) || query.file_type == FILE_JPEG)) {
        show_known_file(dialog, query);
    } else {
        set_all(dialog, kUndefined);
    }
}

const char* file_type_name(int file_type) {
    return find_name(kFileTypeNames, file_type);
}

const char* pixel_format_name(int pixel_format) {
    return find_name(kPixelFormatNames, static_cast<int>(pixel_format & kPixelFormatCodeMask));
}

bool is_known_file_type(int file_type) {
    return file_type_name(file_type) != nullptr;
}

bool is_known_pixel_format(int pixel_format) {
    return pixel_format_name(pixel_format) != nullptr;
}

const char* sampling_name(int sampling) {
    const char* name = find_name(kSamplingNames, sampling);
    return name ? name : kNotApplicable;
}

}  // namespace qzk
