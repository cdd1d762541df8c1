// Decoder throughput: ZIVOJPEG (into a memory DIB in BGR_888, and through a DestFunction),
// libjpeg-turbo (24-bit BGR output, fast upsampling) and stb_image, on the same images in one
// run. Prints megapixels per second and our ratio to each peer.
//
// The images are made at run time: a 2048x1536 photograph-like picture from the fixture toolkit
// (smooth shading, a textured area, hard edges and mild noise — the mix of flat and busy blocks
// that real photographs have, so the entropy decoder sees both long zero runs and dense
// coefficients), compressed by cjpeg in 4:2:0, 4:2:2, 4:4:4 and grey at quality 85 and 95.
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "image.h"
#include "oracle.h"
#include "platform/kernel.h"
#include "stb_image.h"
#include "zivojpeg.h"

namespace {

using clock_type = std::chrono::steady_clock;
using bytes = std::vector<uint8_t>;

struct case_image {
    std::string name;
    bytes stream;
    int width = 0, height = 0, components = 3;
};

// Runs `decode` repeatedly for at least `min_seconds` (and at least 3 times) and returns the best
// megapixels per second; the best run is the one least disturbed by the rest of the machine.
template <class F>
double measure(const case_image& c, F decode, double min_seconds = 1.0) {
    double best = 0;
    auto start = clock_type::now();
    for (int runs = 0;; ++runs) {
        auto t0 = clock_type::now();
        if (!decode()) return -1;
        double s = std::chrono::duration<double>(clock_type::now() - t0).count();
        best = std::max(best, c.width * double(c.height) / s / 1e6);
        if (runs >= 2 && std::chrono::duration<double>(clock_type::now() - start).count() >= min_seconds)
            break;
    }
    return best;
}

// The stream as a JPEG DIB in memory: the 68-byte header, no colour table for colour, the
// 256-entry grey table for grey, then the stream.
bytes memory_dib(const case_image& c) {
    bool grey = c.components == 1;
    size_t table = grey ? 1024 : 0;
    bytes dib(68 + table + c.stream.size());
    BITMAPINFOHEADER h = {};
    h.biSize = 68;
    h.biWidth = c.width;
    h.biHeight = c.height;
    h.biPlanes = 1;
    h.biBitCount = grey ? 8 : 24;
    h.biCompression = 0x4745504A;
    h.biSizeImage = uint32_t(c.stream.size());
    h.biClrUsed = grey ? 256 : 0;
    std::memcpy(dib.data(), &h, sizeof h);
    for (size_t i = 0; i < table / 4; ++i)
        for (int k = 0; k < 3; ++k) dib[68 + 4 * i + k] = uint8_t(i);
    std::memcpy(dib.data() + 68 + table, c.stream.data(), c.stream.size());
    return dib;
}

struct zivo_setup {
    bytes dib;
    jpeg_control ctl = {};
    bytes in, strip;
    // Above 65530 bytes the strip buffer is 8 blocks reached through a table of their addresses.
    std::vector<bytes> blocks;
    void* table[8] = {};
    void* strip_pointer() { return blocks.empty() ? static_cast<void*>(strip.data()) : table; }
};

// Queries the memory DIB and sizes the caller's buffers as the viewer does.
bool set_up(zivo_setup& z, const case_image& c, uint16_t pixel_format) {
    z.dib = memory_dib(c);
    z.ctl = {};
    z.ctl.src_type = SourceMemDib;
    z.ctl.dst_type = DestMemDib;
    z.ctl.src = z.dib.data();
    z.ctl.pixel_format = pixel_format;
    if (jpeg_dll_query(&z.ctl) != 0) return false;
    z.ctl.pixel_format = pixel_format;
    z.ctl.status = 0;
    if (jdll_CalcExpandBuffers(&z.ctl, uint32_t(c.stream.size())) != 0) return false;
    z.in.resize(z.ctl.in_buf_size);
    if (z.ctl.strip_buf_size > 65530) {
        z.blocks.assign(8, bytes((z.ctl.strip_buf_size + 7) / 8));
        for (int i = 0; i < 8; ++i) z.table[i] = z.blocks[i].data();
    } else {
        z.strip.resize(z.ctl.strip_buf_size);
    }
    return true;
}

double bench_zivo_dib(const case_image& c) {
    zivo_setup z;
    if (!set_up(z, c, c.components == 1 ? MONO_8 : BGR_888)) return -1;
    HGLOBAL dib = JDLL_ALLOCRGBDIB(c.width, c.height, c.components == 1 ? 8 : 24, 0);
    if (!dib) return -1;
    void* pixels = GlobalLock(dib);
    double r = measure(c, [&] {
        jpeg_control ctl = z.ctl;
        ctl.dst_type = DestMemDib;
        ctl.dst = pixels;
        ctl.in_buf = z.in.data();
        ctl.strip_buf = z.strip_pointer();
        ctl.status = 0;
        return jpeg_dll_expand(&ctl) == 0;
    });
    GlobalUnlock(dib);
    GlobalFree(dib);
    return r;
}

bytes function_sink;
size_t function_row_bytes = 0;
size_t function_rows_seen = 0;

// Copies each delivered 8-row group into one image buffer, as a caller's row writer would.
bool function_split = false;

// Copies each delivered 8-row group into one image buffer, as a caller's row writer would: the
// rows are contiguous, or (split strip buffer) reached through a table of 8 row addresses.
void sink_rows(void* rows, jpeg_control* ctl) {
    size_t height = ctl->height;
    for (int r = 0; r < 8 && function_rows_seen < height; ++r, ++function_rows_seen) {
        const uint8_t* row = function_split ? static_cast<uint8_t**>(rows)[r]
                                            : static_cast<uint8_t*>(rows) + r * function_row_bytes;
        std::memcpy(function_sink.data() + function_rows_seen * function_row_bytes, row,
                    function_row_bytes);
    }
}

double bench_zivo_function(const case_image& c) {
    zivo_setup z;
    uint16_t format = c.components == 1 ? MONO_8 : BGR_888;
    if (!set_up(z, c, format)) return -1;
    function_row_bytes = size_t(c.width) * c.components;
    function_split = !z.blocks.empty();
    function_sink.assign(function_row_bytes * c.height, 0);
    return measure(c, [&] {
        jpeg_control ctl = z.ctl;
        ctl.dst_type = DestFunction;
        ctl.dst = reinterpret_cast<void*>(&sink_rows);
        ctl.file_type = 0;
        ctl.pixel_format = format;
        ctl.in_buf = z.in.data();
        ctl.strip_buf = z.strip_pointer();
        ctl.status = 0;
        function_rows_seen = 0;
        return jpeg_dll_expand(&ctl) == 0;
    });
}

double bench_turbo(const case_image& c) {
    tjhandle tj = tjInitDecompress();
    bytes out(size_t(c.width) * c.height * c.components);
    int format = c.components == 1 ? TJPF_GRAY : TJPF_BGR;
    double r = measure(c, [&] {
        return tjDecompress2(tj, c.stream.data(), c.stream.size(), out.data(), c.width, 0,
                             c.height, format, TJFLAG_FASTUPSAMPLE) == 0;
    });
    tjDestroy(tj);
    return r;
}

double bench_stb(const case_image& c) {
    return measure(c, [&] {
        int w, h, n;
        stbi_uc* p = stbi_load_from_memory(c.stream.data(), int(c.stream.size()), &w, &h, &n,
                                           c.components);
        if (!p) return false;
        stbi_image_free(p);
        return true;
    });
}

}  // namespace

int main(int argc, char** argv) {
    int width = 2048, height = 1536;
    if (argc == 3) {
        width = std::atoi(argv[1]);
        height = std::atoi(argv[2]);
    }
    fixtures::Image colour = fixtures::photo(width, height, 3, 2026);
    fixtures::Image grey = fixtures::to_grey(colour);
    struct bench_case {
        const char* name;
        const char* sample;
        int quality;
    };
    const bench_case cases[] = {{"4:2:0", "2x2", 85}, {"4:2:2", "2x1", 85}, {"4:4:4", "1x1", 85},
                          {"grey", nullptr, 85}, {"4:2:0", "2x2", 95}, {"4:2:2", "2x1", 95},
                          {"4:4:4", "1x1", 95},  {"grey", nullptr, 95}};
    std::printf("%dx%d photograph-like picture (%.1f megapixels), made with cjpeg\n\n", width,
                height, width * double(height) / 1e6);
    std::printf("%-6s %3s %9s | %9s %9s %9s %9s | %7s %7s\n", "image", "q", "KiB", "zivo-dib",
                "zivo-fn", "turbo", "stb", "/turbo", "/stb");
    for (const bench_case& s : cases) {
        case_image c;
        c.name = s.name;
        c.width = width;
        c.height = height;
        c.components = s.sample ? 3 : 1;
        std::vector<std::string> args = {"-quality", std::to_string(s.quality)};
        if (s.sample) args.insert(args.end(), {"-sample", s.sample});
        auto stream = fixtures::cjpeg(s.sample ? colour : grey, args);
        if (!stream) {
            std::fprintf(stderr, "cjpeg failed for %s\n", s.name);
            return 1;
        }
        c.stream = *stream;
        double zd = bench_zivo_dib(c), zf = bench_zivo_function(c), tj = bench_turbo(c),
               st = bench_stb(c);
        std::printf("%-6s %3d %9zu | %9.1f %9.1f %9.1f %9.1f | %7.2f %7.2f\n", s.name, s.quality,
                    c.stream.size() / 1024, zd, zf, tj, st, zd / tj, zd / st);
    }
    std::printf("\nmegapixels per second, best of repeated runs; ratios are zivo-dib over the peer\n");
    return 0;
}
