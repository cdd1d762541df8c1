// JPEG DIB writer for fixtures.
#include "jpeg_dib.h"

#include <algorithm>

namespace fixtures {

namespace {

// Wraps a JPEG stream in DIB headers, working from the inside out: jpeg_dib_file puts a file
// header before the result of jpeg_dib_memory, which itself begins with jpeg_dib_info_header. The
// DibOptions can be filled from an encoded picture by dib_options_for and then adjusted. Header
// fields are appended in order through the little-endian writers, so the bytes do not depend on
// the host.
void put16le(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void put32le(Bytes& out, uint32_t v) {
    put16le(out, v & 0xFFFF);
    put16le(out, v >> 16);
}

}  // namespace

DibOptions dib_options_for(const Encoded& encoded) {
    DibOptions o;
    o.width = encoded.width;
    o.height = encoded.height;
    const auto& comps = encoded.settings.components;
    o.grey = comps.size() == 1;
    if (comps.size() >= 2) {
        int hmax = 1, vmax = 1;
        for (const auto& c : comps) {
            hmax = std::max(hmax, c.h);
            vmax = std::max(vmax, c.v);
        }
        // Component 1 stands for both chroma components. Luma 2x1 with chroma 1x1 gives 2 and 1.
        o.h_subsampling = static_cast<uint32_t>(hmax / comps[1].h);
        o.v_subsampling = static_cast<uint32_t>(vmax / comps[1].v);
    }
    return o;
}

Bytes jpeg_dib_info_header(const DibOptions& o, uint32_t stream_length) {
    Bytes h;
    // 40 bytes of standard fields plus seven 4-byte words make 68.
    put32le(h, 68);                                     // biSize
    put32le(h, static_cast<uint32_t>(o.width));         // biWidth
    put32le(h, static_cast<uint32_t>(o.height));        // biHeight
    put16le(h, 1);                                      // biPlanes
    put16le(h, o.bit_count.value_or(o.grey ? 8 : 24));  // biBitCount
    put32le(h, kJpegCompression);                       // biCompression
    put32le(h, o.size_image.value_or(stream_length));   // biSizeImage
    put32le(h, static_cast<uint32_t>(o.x_pels_per_meter));
    put32le(h, static_cast<uint32_t>(o.y_pels_per_meter));
    put32le(h, o.clr_used);  // biClrUsed
    put32le(h, 0);           // biClrImportant
    const std::array<uint32_t, 7> words = o.extension.value_or(
        std::array<uint32_t, 7>{44, 24, 0, o.grey ? 1u : 2u, 8, o.h_subsampling, o.v_subsampling});
    for (uint32_t w : words) put32le(h, w);
    return h;
}

Bytes jpeg_dib_memory(const Bytes& stream, const DibOptions& o) {
    Bytes out = jpeg_dib_info_header(o, static_cast<uint32_t>(stream.size()));
    // The table adds 256 * 4 = 1024 bytes and depends on grey alone, whatever clr_used or
    // bit_count say.
    if (o.grey) {
        for (int i = 0; i < 256; ++i) {
            const auto v = static_cast<uint8_t>(i);
            out.insert(out.end(), {v, v, v, 0});
        }
    }
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

Bytes jpeg_dib_file(const Bytes& stream, const DibOptions& o) {
    const Bytes memory = jpeg_dib_memory(stream, o);
    // 14 + 68 = 82, plus 1024 for the grey table = 1106. This must keep to the layout
    // jpeg_dib_memory writes.
    const uint32_t off_bits = o.grey ? 1106 : 82;
    Bytes out{'B', 'M'};
    // A size_image override changes this total too, so it may differ from the real length.
    put32le(out, off_bits + o.size_image.value_or(static_cast<uint32_t>(stream.size())));
    put16le(out, 0);
    put16le(out, 0);
    put32le(out, off_bits);
    out.insert(out.end(), memory.begin(), memory.end());
    return out;
}

}  // namespace fixtures
