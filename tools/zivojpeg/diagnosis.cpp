#include "diagnosis.h"

#include <algorithm>
#include <cstdint>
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
        case 0xC1:
            return "an extended sequential JPEG (SOF1)";
        case 0xC2:
            return "a progressive JPEG (SOF2)";
        case 0xC3:
            return "a lossless JPEG (SOF3)";
        case 0xC5:
        case 0xC6:
        case 0xC7:
            return "a hierarchical JPEG";
        case 0xC9:
            return "an arithmetic-coded JPEG (SOF9)";
        case 0xCA:
            return "an arithmetic-coded progressive JPEG (SOF10)";
        case 0xCB:
            return "an arithmetic-coded lossless JPEG (SOF11)";
        case 0xCD:
        case 0xCE:
        case 0xCF:
            return "an arithmetic-coded hierarchical JPEG";
        default:
            return nullptr;
    }
}

}  // namespace

// The file's first `limit` bytes, when it is a regular file (a FIFO would block the read, a
// device would feed it without end).
std::vector<uint8_t> read_head(const char* path, size_t limit) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return {};
    uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return {};
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return {};
    std::vector<uint8_t> head(size < limit ? size_t(size) : limit);
    head.resize(std::fread(head.data(), 1, head.size(), f));
    std::fclose(f);
    return head;
}

std::string unsupported_frame_note(const char* path, bool extended) {
    // The segments before the first scan rarely pass 1 MB (EXIF thumbnails, ICC profiles).
    std::vector<uint8_t> head = read_head(path, 1 << 20);
    const char* tail = extended ? ": only Huffman-coded sequential and progressive JPEG images "
                                  "(SOF0, SOF1, SOF2) can be expanded\n"
                                : ": only baseline JPEG images (SOF0) can be expanded\n";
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
        bool decoded = marker == 0xC0 || (extended && (marker == 0xC1 || marker == 0xC2));
        if (const char* kind = frame_kind(marker); kind && !decoded)
            return std::string("  the image is ") + kind + tail;
        if (marker == 0xEE && length >= 14 && at + 16 <= head.size() &&
            std::equal(head.begin() + long(at + 4), head.begin() + long(at + 9), "Adobe"))
            adobe_transform = head[at + 15];
        if (decoded && at + 10 <= head.size()) {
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

namespace {

// The coding process a SOFn marker names (Table B.1) and its entropy coding.
struct process_name {
    uint8_t marker;
    const char* text;
};
const process_name processes[] = {
    {0xC0, "baseline (SOF0), Huffman"},
    {0xC1, "extended sequential (SOF1), Huffman"},
    {0xC2, "progressive (SOF2), Huffman"},
    {0xC3, "lossless (SOF3), Huffman"},
    {0xC5, "hierarchical sequential (SOF5), Huffman"},
    {0xC6, "hierarchical progressive (SOF6), Huffman"},
    {0xC7, "hierarchical lossless (SOF7), Huffman"},
    {0xC9, "extended sequential (SOF9), arithmetic"},
    {0xCA, "progressive (SOF10), arithmetic"},
    {0xCB, "lossless (SOF11), arithmetic"},
    {0xCD, "hierarchical sequential (SOF13), arithmetic"},
    {0xCE, "hierarchical progressive (SOF14), arithmetic"},
    {0xCF, "hierarchical lossless (SOF15), arithmetic"},
};

}  // namespace

std::string frame_description(const char* path) {
    std::vector<uint8_t> s = read_head(path, size_t(1) << 31);  // the whole file
    if (s.size() < 4 || s[0] != 0xFF || s[1] != 0xD8) return "";
    const char* kind = nullptr;
    int scans = 0;
    size_t at = 2;
    while (at + 4 <= s.size()) {
        if (s[at] != 0xFF) return "";  // the chain of segments is broken
        uint8_t marker = s[at + 1];
        if (marker == 0xFF) {  // a fill byte
            ++at;
            continue;
        }
        if (marker == 0xD9) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        size_t length = size_t(s[at + 2]) << 8 | s[at + 3];
        if (length < 2) break;
        if (!kind)
            for (const process_name& p : processes)
                if (p.marker == marker) kind = p.text;
        at += 2 + length;
        if (marker != 0xDA) continue;
        ++scans;
        // The entropy-coded data ends at the first marker that is no stuffed zero or restart.
        while (at + 1 < s.size() &&
               !(s[at] == 0xFF && s[at + 1] != 0x00 && (s[at + 1] < 0xD0 || s[at + 1] > 0xD7)))
            ++at;
    }
    if (!kind) return "";
    return std::string(kind) + ", " + std::to_string(scans) + (scans == 1 ? " scan" : " scans");
}
