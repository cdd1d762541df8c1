// Finding the Exif orientation: the segments from SOI to the first SOS are walked (ISO/IEC
// 10918-1 B.1.1.4: each marker segment carries its own length); in an APP1 segment that starts
// with "Exif\0\0" the TIFF structure's first image file directory is searched for tag 0x0112.
// Every offset is checked against the bytes there are, so a damaged segment reads as "normal".
#include "exif_orientation.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qzk {
namespace {

constexpr uint8_t kMarkerPrefix = 0xFF;
constexpr uint8_t kSOI = 0xD8;
constexpr uint8_t kSOS = 0xDA;
constexpr uint8_t kEOI = 0xD9;
constexpr uint8_t kAPP1 = 0xE1;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;
constexpr char kExifName[] = "Exif\0";  // with the terminator: "Exif", 0, 0
constexpr size_t kExifNameSize = 6;
constexpr size_t kIfdEntrySize = 12;
// The segments before the first scan are read from a file up to this many bytes: APP segments
// hold at most 65533 bytes each, and a camera file has a handful of them.
constexpr size_t kFileReadLimit = 1 << 20;

// Reads 16 and 32-bit values in the TIFF structure's byte order.
struct tiff_reader {
    const uint8_t* data;
    size_t size;
    bool big_endian;

    bool u16(size_t at, uint16_t* out) const {
        if (at > size || size - at < 2) return false;
        *out = big_endian ? uint16_t(data[at] << 8 | data[at + 1])
                          : uint16_t(data[at + 1] << 8 | data[at]);
        return true;
    }
    bool u32(size_t at, uint32_t* out) const {
        uint16_t first = 0, second = 0;
        if (!u16(at, &first) || !u16(at + 2, &second)) return false;
        *out = big_endian ? (uint32_t(first) << 16 | second) : (uint32_t(second) << 16 | first);
        return true;
    }
};

// The orientation in a TIFF structure (the Exif payload after its name), or 0.
int orientation_in_tiff(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    tiff_reader tiff{data, size, false};
    if (data[0] == 'M' && data[1] == 'M') {
        tiff.big_endian = true;
    } else if (!(data[0] == 'I' && data[1] == 'I')) {
        return 0;
    }
    uint16_t magic = 0;
    uint32_t ifd = 0;
    uint16_t entries = 0;
    if (!tiff.u16(2, &magic) || magic != 42 || !tiff.u32(4, &ifd) || !tiff.u16(ifd, &entries)) {
        return 0;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = size_t(ifd) + 2 + size_t(i) * kIfdEntrySize;
        uint16_t tag = 0, type = 0, value = 0;
        uint32_t count = 0;
        if (!tiff.u16(entry, &tag) || !tiff.u16(entry + 2, &type) || !tiff.u32(entry + 4, &count) ||
            !tiff.u16(entry + 8, &value)) {
            return 0;
        }
        if (tag == kOrientationTag) return type == kTypeShort && count == 1 ? value : 0;
    }
    return 0;
}

}  // namespace

int exif_orientation(const uint8_t* stream, size_t size) {
    if (size < 4 || stream[0] != kMarkerPrefix || stream[1] != kSOI) return kOrientationNormal;
    size_t at = 2;
    while (at + 4 <= size) {
        if (stream[at] != kMarkerPrefix) return kOrientationNormal;
        const uint8_t marker = stream[at + 1];
        if (marker == kMarkerPrefix) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == kSOS || marker == kEOI) break;
        const size_t length = size_t(stream[at + 2]) << 8 | stream[at + 3];
        if (length < 2 || length > size - at - 2) break;
        const uint8_t* payload = stream + at + 4;
        const size_t payload_size = length - 2;
        if (marker == kAPP1 && payload_size > kExifNameSize &&
            std::memcmp(payload, kExifName, kExifNameSize) == 0) {
            const int value =
                orientation_in_tiff(payload + kExifNameSize, payload_size - kExifNameSize);
            return value >= kOrientationNormal && value <= kOrientationRotate270
                       ? value
                       : kOrientationNormal;
        }
        at += 2 + length;
    }
    return kOrientationNormal;
}

int exif_orientation_of_file(const char* path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
    if (!file) return kOrientationNormal;
    std::vector<uint8_t> bytes(kFileReadLimit);
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
    return exif_orientation(bytes.data(), got);
}

}  // namespace qzk
