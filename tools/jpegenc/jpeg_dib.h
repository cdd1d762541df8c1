// JPEG DIBs: a DIB whose pixel data is a JPEG stream, behind a 68-byte information header
// (BITMAPINFOHEADER with biSize 68 and biCompression "JPEG", then seven 32-bit words), in the
// memory form (header, colour table, stream) and the file form (a 14-byte BITMAPFILEHEADER first).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "encoder.h"

namespace fixtures {

constexpr uint32_t kJpegCompression = 0x4745504A;  // "JPEG" read as a little-endian word

struct DibOptions {
    int32_t width = 0;
    int32_t height = 0;
    bool grey = false;      // 8-bit with a 256-entry grey colour table; else 24-bit, no table
    uint32_t clr_used = 0;  // biClrUsed: 0 or 256 for grey (the table has 256 entries either way)
    int32_t x_pels_per_meter = 0;
    int32_t y_pels_per_meter = 0;
    uint32_t h_subsampling = 1;  // chroma subsampling recorded in the extension words
    uint32_t v_subsampling = 1;
    // Replaces the seven extension words (44, 24, 0, space, 8, h, v) when given.
    std::optional<std::array<uint32_t, 7>> extension;
    // Replaces biBitCount (8 grey, 24 colour) or biSizeImage (the stream's length) when given.
    std::optional<uint16_t> bit_count;
    std::optional<uint32_t> size_image;
};

// Width, height, grey/colour and subsampling (Hmax/Hchroma, Vmax/Vchroma) of an encoded picture.
DibOptions dib_options_for(const Encoded& encoded);

// The 68-byte information header alone.
Bytes jpeg_dib_info_header(const DibOptions& options, uint32_t stream_length);
// Memory form: information header, colour table (grey only: entry i is i, i, i, 0), stream.
Bytes jpeg_dib_memory(const Bytes& stream, const DibOptions& options);
// File form: "BM", bfSize = bfOffBits + biSizeImage, two zero words, bfOffBits (82 colour,
// 1106 grey), then the memory form.
Bytes jpeg_dib_file(const Bytes& stream, const DibOptions& options);

}  // namespace fixtures
