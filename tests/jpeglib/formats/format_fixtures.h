// Fixtures of the file-format tests: a temporary directory and small builders of BMP, Targa and
// TIFF files, so that each test shows the bytes it is about.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_dir.h"

using bytes = std::vector<uint8_t>;

using zivo_test::TempDir;

inline void write_file(const std::string& path, const bytes& data) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void put16le(bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32le(bytes& b, size_t at, uint32_t v) {
    put16le(b, at, v & 0xFFFF);
    put16le(b, at + 2, v >> 16);
}
inline void put16be(bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void put32be(bytes& b, size_t at, uint32_t v) {
    put16be(b, at, v >> 16);
    put16be(b, at + 2, v & 0xFFFF);
}
inline uint32_t get32le(const bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
inline uint16_t get16le(const bytes& b, size_t at) {
    return uint16_t(b[at] | (b[at + 1] << 8));
}

// A BMP file with a 40-byte information header: `colours` table entries (the grey ramp unless
// changed afterwards), then `pixel_bytes` bytes of value 0xAB.
inline bytes bmp_file(int32_t width, int32_t height, uint16_t bits, uint32_t colours,
                      uint32_t clr_used, size_t pixel_bytes = 16) {
    bytes b(14 + 40);
    b[0] = 'B';
    b[1] = 'M';
    uint32_t off_bits = 14 + 40 + 4 * colours;
    put32le(b, 2, uint32_t(off_bits + pixel_bytes));
    put32le(b, 10, off_bits);
    put32le(b, 14, 40);
    put32le(b, 18, uint32_t(width));
    put32le(b, 22, uint32_t(height));
    put16le(b, 26, 1);
    put16le(b, 28, bits);
    put32le(b, 38, 2835);
    put32le(b, 42, 2836);
    put32le(b, 46, clr_used);
    for (uint32_t i = 0; i < colours; ++i) {
        uint8_t g = uint8_t(i);
        b.insert(b.end(), {g, g, g, 0});
    }
    b.insert(b.end(), pixel_bytes, 0xAB);
    return b;
}

// An OS/2 BMP file: 12-byte core header, bfOffBits as given, pixels at bfOffBits.
inline bytes os2_bmp_file(int16_t width, int16_t height, uint16_t bits, uint32_t off_bits) {
    bytes b(off_bits, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32le(b, 10, off_bits);
    put32le(b, 14, 12);
    put16le(b, 18, uint16_t(width));
    put16le(b, 20, uint16_t(height));
    put16le(b, 22, 1);
    put16le(b, 24, bits);
    b.insert(b.end(), 16, 0xAB);
    return b;
}

// A Targa file: header, identification field, colour map, then pixels of value 0xAB.
inline bytes targa_file(uint8_t image_type, uint8_t depth, uint8_t descriptor, uint16_t width,
                        uint16_t height, uint8_t id_length = 0, uint16_t map_length = 0,
                        uint8_t map_bits = 0) {
    bytes b(18, 0);
    b[0] = id_length;
    b[1] = map_length ? 1 : 0;
    b[2] = image_type;
    put16le(b, 5, map_length);
    b[7] = map_bits;
    put16le(b, 12, width);
    put16le(b, 14, height);
    b[16] = depth;
    b[17] = descriptor;
    b.insert(b.end(), id_length + ((map_bits + 1) / 8) * map_length, 0x11);
    b.insert(b.end(), 16, 0xAB);
    return b;
}

// A TIFF file built entry by entry in either byte order. Data blocks (values stored outside the
// directory) are appended after the directory; `at` says where a block will land.
struct tiff_builder {
    bool little_endian = true;
    struct entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    std::vector<entry> entries;
    bytes tail;  // data after the directory

    tiff_builder& add(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        entries.push_back({tag, type, count, value});
        return *this;
    }
    size_t directory_end() const { return 8 + 2 + 12 * entries.size() + 4; }
    // Appends data to the tail; returns its file offset (entries must all be added first).
    uint32_t block(const bytes& data) {
        uint32_t at = uint32_t(directory_end() + tail.size());
        tail.insert(tail.end(), data.begin(), data.end());
        return at;
    }
    void put16(bytes& b, size_t at, uint32_t v) const {
        little_endian ? put16le(b, at, v) : put16be(b, at, v);
    }
    void put32(bytes& b, size_t at, uint32_t v) const {
        little_endian ? put32le(b, at, v) : put32be(b, at, v);
    }
    bytes build() const {
        bytes b(8, 0);
        b[0] = b[1] = little_endian ? 'I' : 'M';
        put16(b, 2, 42);
        put32(b, 4, 8);
        put16(b, 8, uint32_t(entries.size()));
        size_t at = 10;
        for (const entry& e : entries) {
            put16(b, at, e.tag);
            put16(b, at + 2, e.type);
            put32(b, at + 4, e.count);
            if (e.type == 3 && e.count == 1) {
                put16(b, at + 8, e.value);  // a SHORT in the first two bytes
                put16(b, at + 10, 0);
            } else {
                put32(b, at + 8, e.value);
            }
            at += 12;
        }
        put32(b, at, 0);
        b.insert(b.end(), tail.begin(), tail.end());
        return b;
    }
};

constexpr uint16_t tiff_short = 3;
constexpr uint16_t tiff_long = 4;
constexpr uint16_t tiff_rational = 5;
