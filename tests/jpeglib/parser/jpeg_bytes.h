// Small hand-built JPEG headers for the parser and query tests: marker segments put together
// byte by byte, so that a test shows exactly the segment it is about. Valid Huffman tables come
// from the library's colour header template (the Annex K tables).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "formats/header_templates.h"
#include "temp_dir.h"

namespace jb {

using bytes = std::vector<uint8_t>;

inline bytes cat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline bytes marker(uint8_t code) {
    return {0xFF, code};
}
inline bytes soi() {
    return marker(0xD8);
}
inline bytes eoi() {
    return marker(0xD9);
}

inline bytes segment(uint8_t code, const bytes& payload) {
    size_t length = payload.size() + 2;
    bytes out = {0xFF, code, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

struct jfif_params {
    uint8_t major = 1, minor = 1, units = 0;
    uint16_t x_density = 1, y_density = 1;
    uint8_t thumb_width = 0, thumb_height = 0;
};

inline bytes jfif(const jfif_params& p = {}) {
    bytes payload = {'J',
                     'F',
                     'I',
                     'F',
                     0,
                     p.major,
                     p.minor,
                     p.units,
                     uint8_t(p.x_density >> 8),
                     uint8_t(p.x_density),
                     uint8_t(p.y_density >> 8),
                     uint8_t(p.y_density),
                     p.thumb_width,
                     p.thumb_height};
    for (size_t i = 0; i < size_t(3) * p.thumb_width * p.thumb_height; ++i)
        payload.push_back(uint8_t(i * 7));
    return segment(0xE0, payload);
}

inline bytes app(int n, size_t size, uint8_t fill = 0x55) {
    return segment(uint8_t(0xE0 + n), bytes(size, fill));
}

inline bytes com(const std::string& text) {
    return segment(0xFE, bytes(text.begin(), text.end()));
}

// One 8-bit table: entry 0 is `first`, the others 1 + index.
inline bytes quant_values(uint8_t first) {
    bytes v(64);
    v[0] = first;
    for (int k = 1; k < 64; ++k) v[k] = uint8_t(1 + k);
    return v;
}

// DQT with one table per (identifier, first entry) pair, all 8-bit.
inline bytes dqt(std::initializer_list<std::pair<int, uint8_t>> tables) {
    bytes payload;
    for (auto [id, first] : tables) {
        payload.push_back(uint8_t(id));
        bytes v = quant_values(first);
        payload.insert(payload.end(), v.begin(), v.end());
    }
    return segment(0xDB, payload);
}

// A 16-bit precision table (precision nibble 1, 128 bytes of values).
inline bytes dqt16(int id) {
    bytes payload = {uint8_t(0x10 | id)};
    for (int k = 0; k < 64; ++k) payload.push_back(0), payload.push_back(uint8_t(2 + k));
    return segment(0xDB, payload);
}

struct component {
    uint8_t id, sampling, table;
};

inline bytes sof(uint8_t code, uint16_t width, uint16_t height, std::vector<component> comps,
                 uint8_t precision = 8) {
    bytes payload = {precision,           uint8_t(height >> 8), uint8_t(height),
                     uint8_t(width >> 8), uint8_t(width),       uint8_t(comps.size())};
    for (const component& c : comps) payload.insert(payload.end(), {c.id, c.sampling, c.table});
    return segment(code, payload);
}

inline bytes sof0_colour(uint16_t width, uint16_t height, uint8_t luma_sampling = 0x21) {
    return sof(0xC0, width, height, {{1, luma_sampling, 0}, {2, 0x11, 1}, {3, 0x11, 1}});
}

inline bytes sof0_grey(uint16_t width, uint16_t height, uint8_t sampling = 0x11) {
    return sof(0xC0, width, height, {{1, sampling, 0}});
}

// The Annex K tables as stored in the colour template's DHT: each table is its class/id byte,
// 16 counts and the values.
inline bytes template_dht_payload() {
    const zj::template_segment s = zj::colour_template_segments[zj::seg_dht];
    const uint8_t* p = zj::colour_header_template + s.offset + 4;
    return bytes(p, p + s.length - 4);
}

inline bytes dht_colour() {
    return segment(0xC4, template_dht_payload());
}

// Luminance DC and AC only (the first two tables of the template).
inline bytes dht_grey() {
    bytes all = template_dht_payload();
    return segment(0xC4, bytes(all.begin(), all.begin() + (1 + 16 + 12) + (1 + 16 + 162)));
}

inline bytes dri(uint16_t interval) {
    return segment(0xDD, {uint8_t(interval >> 8), uint8_t(interval)});
}

inline bytes sos(std::vector<uint8_t> ids) {
    bytes payload = {uint8_t(ids.size())};
    for (size_t i = 0; i < ids.size(); ++i)
        payload.insert(payload.end(), {ids[i], uint8_t(i ? 0x11 : 0x00)});
    payload.insert(payload.end(), {0x00, 0x3F, 0x00});
    return segment(0xDA, payload);
}

// Some entropy-coded bytes (with a stuffed 0xFF) and the EOI.
inline bytes scan_data_and_eoi() {
    return {0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9};
}

// A complete colour stream: SOI, [JFIF], DQT (tables 0 and 1), SOF0, DHT, SOS, data, EOI.
inline bytes colour_stream(bool with_jfif = true, uint16_t width = 64, uint16_t height = 48,
                           uint8_t luma_sampling = 0x21) {
    return cat({soi(), with_jfif ? jfif() : bytes{}, dqt({{0, 16}, {1, 17}}),
                sof0_colour(width, height, luma_sampling), dht_colour(), sos({1, 2, 3}),
                scan_data_and_eoi()});
}

inline bytes grey_stream(uint8_t sampling = 0x11) {
    return cat({soi(), jfif(), dqt({{0, 16}}), sof0_grey(32, 16, sampling), dht_grey(), sos({1}),
                scan_data_and_eoi()});
}

// A JPEG DIB file: BITMAPFILEHEADER, the 68-byte information header, the grey colour table for
// 8-bit, then the stream.
inline bytes jpeg_dib_file(const bytes& stream, int bit_count, int32_t x_ppm, int32_t y_ppm,
                           int32_t width = 64, int32_t height = 48) {
    auto le32 = [](bytes& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    };
    auto le16 = [](bytes& b, uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    uint32_t colours = bit_count == 8 ? 256 : 0;
    uint32_t off_bits = 14 + 68 + 4 * colours;
    bytes out;
    out.push_back('B'), out.push_back('M');
    le32(out, uint32_t(off_bits + stream.size()));
    le16(out, 0), le16(out, 0);
    le32(out, off_bits);
    le32(out, 68), le32(out, uint32_t(width)), le32(out, uint32_t(height));
    le16(out, 1), le16(out, uint16_t(bit_count));
    le32(out, 0x4745504A), le32(out, uint32_t(stream.size()));
    le32(out, uint32_t(x_ppm)), le32(out, uint32_t(y_ppm));
    le32(out, colours), le32(out, 0);
    for (uint32_t w : {44u, 24u, 0u, bit_count == 8 ? 1u : 2u, 8u, 1u, 1u}) le32(out, w);
    for (uint32_t i = 0; i < colours; ++i)
        out.insert(out.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

// A temporary directory removed with its contents at the end of the test, which writes streams.
class temp_dir : public zivo_test::TempDir {
  public:
    temp_dir() : TempDir("zivo-jpeg") {}
    // Writes `data` as the file `name` in the directory; returns the file's path.
    std::string write(const std::string& name, const bytes& data) const {
        std::string path = file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        return path;
    }
};

inline bytes read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs a shell command (cjpeg and friends as oracles); true when it exits with 0.
inline bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

}  // namespace jb
