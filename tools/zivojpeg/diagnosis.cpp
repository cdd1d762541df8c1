#include "diagnosis.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zivojpeg.h"

const char* status_text(int status) {
    const char* text = jpeg_status_text(status);
    return text ? text : "Unknown status";
}

namespace {

// The kind of frame a SOFn marker (ISO/IEC 10918-1 Table B.1) starts, for every n but 0.
const char* frame_kind(uint8_t marker) {
    switch (marker) {
        case 0xC1: return "an extended sequential JPEG (SOF1)";
        case 0xC2: return "a progressive JPEG (SOF2)";
        case 0xC3: return "a lossless JPEG (SOF3)";
        case 0xC5: case 0xC6: case 0xC7: return "a hierarchical JPEG";
        case 0xC9: return "an arithmetic-coded JPEG (SOF9)";
        case 0xCA: return "an arithmetic-coded progressive JPEG (SOF10)";
        case 0xCB: return "an arithmetic-coded lossless JPEG (SOF11)";
        case 0xCD: case 0xCE: case 0xCF: return "an arithmetic-coded hierarchical JPEG";
        default: return nullptr;
    }
}

}  // namespace

std::string unsupported_frame_note(const char* path) {
    // Only a file on disk: a FIFO would block the read, a device would feed it without end.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "";
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return "";
    // The segments before the first scan rarely pass 1 MB (EXIF thumbnails, ICC profiles).
    std::vector<uint8_t> head(1 << 20);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    const char* tail = ": only baseline JPEG images (SOF0) can be expanded\n";
    if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) return "";
    int adobe_transform = -1;  // the Adobe APP14 segment's colour transform, -1 without one
    bool jfif = head.size() >= 11 && head[2] == 0xFF && head[3] == 0xE0 &&
                std::equal(head.begin() + 6, head.begin() + 11, "JFIF");
    size_t at = 2;
    while (at + 4 <= head.size()) {
        if (head[at] != 0xFF) return "";  // the chain of segments is broken
        uint8_t marker = head[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return "";  // the first scan, or the end
        size_t length = size_t(head[at + 2]) << 8 | head[at + 3];
        if (length < 2) return "";
        if (const char* kind = frame_kind(marker)) return std::string("  the image is ") + kind + tail;
        if (marker == 0xEE && length >= 14 && at + 16 <= head.size() &&
            std::equal(head.begin() + long(at + 4), head.begin() + long(at + 9), "Adobe"))
            adobe_transform = head[at + 15];
        if (marker == 0xC0 && at + 10 <= head.size()) {
            int precision = head[at + 4], components = head[at + 9];
            if (precision != 8)
                return "  the image has " + std::to_string(precision) +
                       "-bit samples: only 8-bit samples can be expanded\n";
            if (components != 1 && components != 3)
                return "  the image has " + std::to_string(components) +
                       (components == 4 ? " components (CMYK or YCCK)" : " components") +
                       ": only grey (1) and colour (3 component) images can be expanded\n";
            // Colour stored as RGB: an Adobe segment that says so, or without one the
            // component identifiers R, G, B; a JFIF stream is YCbCr whatever it says.
            bool rgb = !jfif && adobe_transform == 0;
            if (!jfif && adobe_transform < 0 && at + 19 <= head.size())
                rgb = head[at + 10] == 'R' && head[at + 13] == 'G' && head[at + 16] == 'B';
            if (components == 3 && rgb)
                return "  the image is stored as RGB: only YCbCr colour images can be expanded\n";
            return "";
        }
        at += 2 + length;
    }
    return "";
}
