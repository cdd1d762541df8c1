/*
 * Builds the inputs of the expansion tests and reads back their results. A synthetic picture is
 * encoded by the cjpeg tool into a temporary directory, and prepare() turns that file into a ready
 * request with its buffers. After the expansion, read_bmp or dib_pixels brings the output into the
 * same form as the djpeg tool's decoding: rows from the top, RGB or one channel. compare() then
 * measures how far two such pictures differ. A tool that fails throws, while an unreadable BMP
 * gives an empty picture.
 */
#include "expand_fixtures.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace expand_test {

std::string temp_dir() {
    // The initialiser runs once, so every caller in the process gets the same directory. mkdtemp
    // overwrites the X's in place and therefore needs a writable, zero-terminated copy. An empty
    // TMPDIR counts as unset.
    static std::string dir = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zivo_expand_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed");
        return std::string(buffer.data());
    }();
    return dir;
}

picture synthetic_picture(int width, int height, int channels) {
    picture p{width, height, channels, {}};
    p.pixels.resize(size_t(width) * height * channels);
    // The fixed seed makes each picture the same on every run, so results can be compared between
    // runs.
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The product wraps modulo 2^32 by design. The noise is taken from the upper half
                // because the low bits of such a generator repeat after short periods.
                noise = noise * 1103515245u + 12345u;
                // A wave of 90, blocks of 13 by 11 pixels at plus or minus 25 and noise from -4 to
                // 4 around 128 keep v between 9 and 247. Each channel has its own wave frequency,
                // so the chroma varies too.
                double v = 128 + 90 * std::sin(x * (0.05 + 0.03 * c) + y * 0.07) +
                           (((x / 13 + y / 11) & 1) ? 25 : -25) + int((noise >> 16) % 9) - 4;
                p.pixels[(size_t(y) * width + x) * channels + c] = uint8_t(v < 0     ? 0
                                                                           : v > 255 ? 255
                                                                                     : v);
            }
    return p;
}

// A missing file gives an empty vector rather than an error; callers must test for that.
std::vector<uint8_t> read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The name must be unique among the tests that need their files at the same time, since a second
// call with it overwrites both. The options go to the shell unquoted, so one string can carry
// several.
std::string make_jpeg(const picture& p, const std::string& options, const std::string& name) {
    std::string source = temp_dir() + "/" + name + (p.channels == 3 ? ".ppm" : ".pgm");
    std::string header = std::string(p.channels == 3 ? "P6" : "P5") + "\n" +
                         std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), p.pixels.begin(), p.pixels.end());
    write_file(source, bytes);
    std::string jpeg = temp_dir() + "/" + name + ".jpg";
    std::string command = "cjpeg " + options + " -outfile '" + jpeg + "' '" + source + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("cjpeg failed: " + command);
    return jpeg;
}

namespace {
// Parses a binary PNM file (P5 or P6, maxval 255).
picture parse_pnm(const std::vector<uint8_t>& d) {
    picture p;
    size_t i = 0;
    auto token = [&] {
        // A comment runs to the end of its line and may stand between any two header fields.
        while (i < d.size() && (isspace(d[i]) || d[i] == '#')) {
            if (d[i] == '#')
                while (i < d.size() && d[i] != '\n') ++i;
            else
                ++i;
        }
        std::string t;
        while (i < d.size() && !isspace(d[i])) t += char(d[i++]);
        return t;
    };
    std::string magic = token();
    p.channels = magic == "P6" ? 3 : 1;
    p.width = std::stoi(token());
    p.height = std::stoi(token());
    token();
    // Just one whitespace byte separates the maxval from the pixels. Skipping more would eat
    // pixels whose values happen to be whitespace characters.
    ++i;
    p.pixels.assign(d.begin() + long(i), d.end());
    return p;
}
}  // namespace

picture oracle_expand(const std::string& jpeg) {
    std::string out = jpeg + ".oracle.pnm";
    // The -nosmooth option makes djpeg replicate chroma samples instead of interpolating them.
    std::string command = "djpeg -nosmooth -pnm -outfile '" + out + "' '" + jpeg + "'";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("djpeg failed");
    return parse_pnm(read_file(out));
}

// Handles uncompressed bottom-up files with 24 or 8 bits per pixel. The 8-bit values are taken as
// grey levels without looking at the palette.
picture read_bmp(const std::string& name) {
    std::vector<uint8_t> d = read_file(name);
    picture p;
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return p;
    auto u32 = [&](size_t o) {
        return uint32_t(d[o] | d[o + 1] << 8 | d[o + 2] << 16 | d[o + 3] << 24);
    };
    uint32_t offset = u32(10);
    p.width = int(u32(18));
    p.height = int(u32(22));
    int bits = d[28];
    p.channels = bits == 24 ? 3 : 1;
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, and (240 + 31) / 32 * 4 = 32
    // bytes.
    size_t stride = (size_t(p.width) * bits + 31) / 32 * 4;
    if (d.size() < offset + stride * p.height) return picture{};
    p.pixels.resize(size_t(p.width) * p.height * p.channels);
    for (int y = 0; y < p.height; ++y) {
        const uint8_t* row = d.data() + offset + stride * (p.height - 1 - y);
        for (int x = 0; x < p.width; ++x) {
            if (p.channels == 1) {
                p.pixels[size_t(y) * p.width + x] = row[x];
            } else {
                uint8_t* out = &p.pixels[(size_t(y) * p.width + x) * 3];
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
            }
        }
    }
    return p;
}

comparison compare(const picture& a, const picture& b) {
    comparison c;
    // Only the number of samples is compared, so callers check the dimensions themselves. The
    // value 256 is larger than any real difference, so a failed read cannot pass a tolerance test.
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
        c.psnr = 0;
        c.largest = 256;
        return c;
    }
    double sum = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
        sum += double(d) * d;
        if (d > c.largest) c.largest = d;
    }
    double mse = sum / double(a.pixels.size());
    // Identical pictures would divide by zero, so they get an infinite PSNR.
    c.psnr =
        mse == 0 ? std::numeric_limits<double>::infinity() : 10 * std::log10(255.0 * 255.0 / mse);
    return c;
}

}  // namespace expand_test

namespace expand_test {

// The control block points into this request's own vectors, so a copy of the request would still
// point at the original's memory.
void request::allocate(uint32_t input_size, uint32_t strip_size) {
    input.assign(input_size, 0);
    ctl.in_buf = input.data();
    ctl.in_buf_size = input_size;
    ctl.strip_buf_size = strip_size;
    if (strip_size >= JPEG_SPLIT_STRIP_SIZE) {
        // A large strip is passed as a table of eight pointers. Rounding up makes the eight blocks
        // together at least strip_size bytes: 1001 would give blocks of 126, 1008 in all.
        size_t block = (strip_size + 7) / 8;
        strip.assign(block * 8, 0);
        table.resize(8);
        for (int i = 0; i < 8; ++i) table[i] = strip.data() + i * block;
        ctl.strip_buf = table.data();
    } else {
        strip.assign(strip_size, 0);
        ctl.strip_buf = strip.data();
    }
}

void prepare(request& r, const std::string& jpeg, int16_t dst_type, uint16_t pixel_format) {
    // The copy keeps the name alive as long as the request, because the control block holds only a
    // pointer to it.
    r.source = jpeg;
    r.ctl = jpeg_control{};
    r.ctl.src_type = SourceFile;
    r.ctl.dst_type = dst_type;
    r.ctl.src = const_cast<char*>(r.source.c_str());
    // The order matters: the query fills in the image's properties, the pixel format is chosen on
    // top of them, and the buffer sizes are calculated from both.
    if (jpeg_dll_query(&r.ctl) != 0) throw std::runtime_error("query failed: " + jpeg);
    r.ctl.pixel_format = pixel_format;
    if (pixel_format == RGB_565 || pixel_format == RGB_555) r.ctl.bytes_per_pixel = 2;
    if (jdll_CalcExpandBuffers(&r.ctl, 0) != 0) throw std::runtime_error("sizes refused");
    r.allocate(r.ctl.in_buf_size, r.ctl.strip_buf_size);
    r.ctl.status = 0;
    if (dst_type == DestMemDib) {
        int bits = r.ctl.bytes_per_pixel == 1 ? 8 : 24;
        uint32_t row = (uint32_t(r.ctl.width) * bits + 31) / 32 * 4;
        // Room for the 40-byte header, 256 palette entries of 4 bytes and the padded rows. The
        // palette space is reserved for colour images as well.
        r.dib.assign(40 + 1024 + size_t(row) * r.ctl.height, 0);
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(r.dib.data());
        h->biSize = 40;
        h->biClrUsed = 256;
        h->biSizeImage = row * r.ctl.height;
        r.ctl.dst = r.dib.data();
    } else if (dst_type == DestFile) {
        // The destination name must be set before prepare() is called and not changed afterwards.
        r.ctl.dst = const_cast<char*>(r.destination.c_str());
    }
}

picture dib_pixels(const request& r) {
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(r.dib.data());
    picture p;
    p.width = h->biWidth;
    p.height = h->biHeight;
    p.channels = h->biBitCount == 24 ? 3 : 1;
    size_t stride = (size_t(p.width) * h->biBitCount + 31) / 32 * 4;
    // The pixel start follows the palette size found in the header after the expansion, not the
    // 1024 bytes reserved for it.
    const uint8_t* base = r.dib.data() + 40 + 4 * h->biClrUsed;
    p.pixels.resize(size_t(p.width) * p.height * p.channels);
    for (int y = 0; y < p.height; ++y) {
        // The last row in memory is the top of the picture. Within a 24-bit pixel the bytes are B,
        // G, R, so channel 0 is read at 3 * x + 2.
        const uint8_t* row = base + stride * (p.height - 1 - y);
        for (int x = 0; x < p.width; ++x)
            for (int c = 0; c < p.channels; ++c)
                p.pixels[(size_t(y) * p.width + x) * p.channels + c] =
                    p.channels == 3 ? row[3 * x + 2 - c] : row[x];
    }
    return p;
}

}  // namespace expand_test
