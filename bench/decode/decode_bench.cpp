// Decoder throughput: ZIVOJPEG (into a memory DIB in BGR_888, and through a DestFunction),
// libjpeg-turbo (24-bit BGR output, fast upsampling) and stb_image, on the same streams in one
// process. Prints megapixels per second and our ratio to each peer.
//
//   decode_bench [-r ROUNDS] [PICTURE...]
//
// Pictures: the fixture toolkit's photograph (smooth shading, a textured area, hard edges and
// mild noise: flat and busy blocks, so the entropy decoder sees both long zero runs and dense
// coefficients) at 2268x1512, then each PICTURE given (PPM, PGM or JPEG; a JPEG is decoded by
// djpeg first, so that every case is compressed alike). Each picture is compressed by cjpeg in
// 4:2:0, 4:2:2, 4:4:4 and grey at quality 85 and 95, and progressive (cjpeg -progressive, the
// "p" rows, decoded through the library's extended decoding) in 4:2:0 and 4:4:4 at 85 and 95
// and grey at 85.
//
// The machine this runs on is usually shared: the decoders run in turns (one run of each per
// round, ROUNDS rounds after one warm-up round), so that a disturbance hits all of them alike,
// and the figures are the medians of the rounds.
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "oracle.h"
#include "platform/kernel.h"
#include "stb_image.h"
#include "zivojpeg.h"

#ifndef ZIVO_BENCH_BUILD
#define ZIVO_BENCH_BUILD "unknown build"
#endif

namespace {

using clock_type = std::chrono::steady_clock;
using bytes = std::vector<uint8_t>;

struct case_image {
    std::string picture;
    std::string name;
    int quality = 0;
    bytes stream;
    int width = 0, height = 0, components = 3;
};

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

// One decoder of the comparison: set up once per case, then run once per round.
class decoder {
  public:
    virtual ~decoder() = default;
    virtual bool run() = 0;
};

// Queries the memory DIB and sizes the caller's buffers as the viewer does.
class zivo_decoder : public decoder {
  public:
    zivo_decoder(const case_image& c, bool to_function) : c_(c), to_function_(to_function) {}
    ~zivo_decoder() override {
        if (dib_) {
            GlobalUnlock(dib_);
            GlobalFree(dib_);
        }
    }

    bool set_up() {
        format_ = c_.components == 1 ? MONO_8 : BGR_888;
        source_ = memory_dib(c_);
        ctl_.src_type = SourceMemDib;
        ctl_.dst_type = DestMemDib;
        ctl_.src = source_.data();
        ctl_.pixel_format = format_;
        if (jpeg_dll_query(&ctl_) != 0) return false;
        ctl_.pixel_format = format_;
        ctl_.status = 0;
        if (jdll_CalcExpandBuffers(&ctl_, uint32_t(c_.stream.size())) != 0) return false;
        in_.resize(ctl_.in_buf_size);
        // Above 65530 bytes the strip buffer is 8 blocks reached through a table of addresses.
        if (ctl_.strip_buf_size > 65530) {
            blocks_.assign(8, bytes((ctl_.strip_buf_size + 7) / 8));
            for (int i = 0; i < 8; ++i) table_[i] = blocks_[i].data();
        } else {
            strip_.resize(ctl_.strip_buf_size);
        }
        if (to_function_) {
            sink_row_bytes = size_t(c_.width) * c_.components;
            sink_split = !blocks_.empty();
            sink.assign(sink_row_bytes * c_.height, 0);
            return true;
        }
        dib_ = JDLL_ALLOCRGBDIB(c_.width, c_.height, c_.components == 1 ? 8 : 24, 0);
        if (!dib_) return false;
        pixels_ = GlobalLock(dib_);
        return pixels_ != nullptr;
    }

    bool run() override {
        jpeg_control ctl = ctl_;
        if (to_function_) {
            ctl.dst_type = DestFunction;
            ctl.dst = reinterpret_cast<void*>(&sink_rows);
            ctl.file_type = 0;
            sink_rows_seen = 0;
        } else {
            ctl.dst_type = DestMemDib;
            ctl.dst = pixels_;
        }
        ctl.pixel_format = format_;
        ctl.in_buf = in_.data();
        ctl.strip_buf = blocks_.empty() ? static_cast<void*>(strip_.data()) : table_;
        ctl.status = 0;
        return jpeg_dll_expand(&ctl) == 0;
    }

  private:
    // Copies each delivered 8-row group into one image buffer, as a caller's row writer would:
    // the rows are contiguous, or (split strip buffer) reached through a table of 8 addresses.
    static void sink_rows(void* rows, jpeg_control* ctl) {
        size_t height = ctl->height;
        for (int r = 0; r < 8 && sink_rows_seen < height; ++r, ++sink_rows_seen) {
            const uint8_t* row = sink_split ? static_cast<uint8_t**>(rows)[r]
                                            : static_cast<uint8_t*>(rows) + r * sink_row_bytes;
            std::memcpy(sink.data() + sink_rows_seen * sink_row_bytes, row, sink_row_bytes);
        }
    }
    static inline bytes sink;
    static inline size_t sink_row_bytes = 0;
    static inline size_t sink_rows_seen = 0;
    static inline bool sink_split = false;

    const case_image& c_;
    bool to_function_;
    uint16_t format_ = 0;
    bytes source_, in_, strip_;
    std::vector<bytes> blocks_;
    void* table_[8] = {};
    jpeg_control ctl_ = {};
    HGLOBAL dib_ = 0;
    void* pixels_ = nullptr;
};

class turbo_decoder : public decoder {
  public:
    explicit turbo_decoder(const case_image& c)
        : c_(c), tj_(tjInitDecompress()), out_(size_t(c.width) * c.height * c.components) {}
    ~turbo_decoder() override { tjDestroy(tj_); }
    bool run() override {
        int format = c_.components == 1 ? TJPF_GRAY : TJPF_BGR;
        return tjDecompress2(tj_, c_.stream.data(), c_.stream.size(), out_.data(), c_.width, 0,
                             c_.height, format, TJFLAG_FASTUPSAMPLE) == 0;
    }

  private:
    const case_image& c_;
    tjhandle tj_;
    bytes out_;
};

class stb_decoder : public decoder {
  public:
    explicit stb_decoder(const case_image& c) : c_(c) {}
    bool run() override {
        int w, h, n;
        stbi_uc* p = stbi_load_from_memory(c_.stream.data(), int(c_.stream.size()), &w, &h, &n,
                                           c_.components);
        if (!p) return false;
        stbi_image_free(p);
        return true;
    }

  private:
    const case_image& c_;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// What one case measured: each decoder's seconds per round, or nothing for a decoder that
// failed.
struct figures {
    std::vector<std::vector<double>> seconds;
    double pixels = 0;

    // Median megapixels per second of decoder d; negative when it failed.
    double mps(size_t d) const {
        return seconds[d].empty() ? -1 : pixels / median(seconds[d]) / 1e6;
    }
    // How many times faster decoder a ran than decoder b: the median over the rounds of the
    // ratio in each round (runs next to each other see the machine alike).
    double speed_over(size_t a, size_t b) const {
        if (seconds[a].empty() || seconds[b].empty()) return -1;
        std::vector<double> ratios;
        for (size_t r = 0; r < seconds[a].size(); ++r)
            ratios.push_back(seconds[b][r] / seconds[a][r]);
        return median(ratios);
    }
};

// Runs `rounds` rounds after one warm-up round, each running every decoder once in turn.
figures measure(const case_image& c, const std::vector<decoder*>& decoders, int rounds) {
    std::vector<std::vector<double>> seconds(decoders.size());
    std::vector<bool> failed(decoders.size(), false);
    for (int round = -1; round < rounds; ++round) {  // round -1: warm-up, not counted
        for (size_t d = 0; d < decoders.size(); ++d) {
            auto t0 = clock_type::now();
            if (!failed[d] && !decoders[d]->run()) failed[d] = true;
            double s = std::chrono::duration<double>(clock_type::now() - t0).count();
            if (round >= 0) seconds[d].push_back(s);
        }
    }
    figures f;
    f.pixels = c.width * double(c.height);
    for (size_t d = 0; d < decoders.size(); ++d)
        f.seconds.push_back(failed[d] ? std::vector<double>{} : seconds[d]);
    return f;
}

void run_case(case_image& c, int rounds) {
    zivo_decoder dib(c, false), function(c, true);
    turbo_decoder turbo(c);
    stb_decoder stb(c);
    if (!dib.set_up() || !function.set_up()) {
        std::printf("%-10s %-6s %3d  set-up failed\n", c.picture.c_str(), c.name.c_str(),
                    c.quality);
        return;
    }
    figures f = measure(c, {&dib, &function, &turbo, &stb}, rounds);
    std::printf("%-10s %-6s %3d %6zu | %8.1f %8.1f %8.1f %8.1f | %6.2f %6.2f %6.2f\n",
                c.picture.c_str(), c.name.c_str(), c.quality, c.stream.size() / 1024, f.mps(0),
                f.mps(1), f.mps(2), f.mps(3), f.speed_over(0, 2), f.speed_over(1, 2),
                f.speed_over(0, 3));
    std::fflush(stdout);
}

struct picture {
    std::string name;
    fixtures::Image image;
};

std::optional<picture> load_picture(const std::string& path) {
    auto file = fixtures::read_file(path);
    if (!file || file->size() < 2) return std::nullopt;
    std::string name = path.substr(path.find_last_of('/') + 1);
    name = name.substr(0, name.find_last_of('.')).substr(0, 10);
    if ((*file)[0] == 0xFF && (*file)[1] == 0xD8) {
        fixtures::DjpegResult d = fixtures::djpeg(*file, true);
        if (!d.image) return std::nullopt;
        return picture{name, *d.image};
    }
    auto image = fixtures::decode_pnm(*file);
    if (!image) return std::nullopt;
    return picture{name, *image};
}

std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    std::vector<picture> pictures;
    {
        fixtures::Image photo = fixtures::photo(2268, 1512, 3, 2026);
        pictures.push_back({"photo", photo});
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-r") == 0 && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        auto p = load_picture(argv[i]);
        if (!p) {
            std::fprintf(stderr, "decode_bench: cannot read %s as a picture\n", argv[i]);
            return 1;
        }
        pictures.push_back(*p);
    }

    struct bench_case {
        const char* name;
        const char* sample;  // cjpeg's -sample, none for grey
        int quality;
        bool progressive = false;  // cjpeg -progressive: our extended decoding
    };
    const bench_case cases[] = {
        {"4:2:0", "2x2", 85},        {"4:2:2", "2x1", 85},        {"4:4:4", "1x1", 85},
        {"grey", nullptr, 85},       {"4:2:0", "2x2", 95},        {"4:2:2", "2x1", 95},
        {"4:4:4", "1x1", 95},        {"grey", nullptr, 95},       {"p4:2:0", "2x2", 85, true},
        {"p4:4:4", "1x1", 85, true}, {"p4:2:0", "2x2", 95, true}, {"p4:4:4", "1x1", 95, true},
        {"pgrey", nullptr, 85, true}};
    // Progressive streams are decoded by the library's extended decoding (baseline ones as
    // before: the setting leaves them to the baseline decoder).
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    std::printf("CPU: %s\nlibrary: %s\nmedians of %d rounds, decoders in turns\n",
                cpu_model().c_str(), ZIVO_BENCH_BUILD, rounds);
    for (const picture& p : pictures)
        std::printf("picture %-10s %dx%d\n", p.name.c_str(), p.image.width, p.image.height);
    std::printf("\n%-10s %-6s %3s %6s | %8s %8s %8s %8s | %6s %6s %6s\n", "picture", "image", "q",
                "KiB", "zivo-dib", "zivo-fn", "turbo", "stb", "dib/tj", "fn/tj", "dib/stb");
    for (const picture& p : pictures) {
        fixtures::Image grey = p.image.components == 1 ? p.image : fixtures::to_grey(p.image);
        for (const bench_case& s : cases) {
            if (s.sample && p.image.components == 1) continue;
            case_image c;
            c.picture = p.name;
            c.name = s.name;
            c.quality = s.quality;
            c.width = p.image.width;
            c.height = p.image.height;
            c.components = s.sample ? 3 : 1;
            std::vector<std::string> args = {"-quality", std::to_string(s.quality)};
            if (s.sample) args.insert(args.end(), {"-sample", s.sample});
            if (s.progressive) args.push_back("-progressive");
            auto stream = fixtures::cjpeg(s.sample ? p.image : grey, args);
            if (!stream) {
                std::fprintf(stderr, "cjpeg failed for %s %s\n", p.name.c_str(), s.name);
                return 1;
            }
            c.stream = *stream;
            run_case(c, rounds);
        }
    }
    std::printf(
        "\nmegapixels per second (medians); ratios (medians of each round's ratio): zivo-dib and "
        "zivo-fn over libjpeg-turbo (fast upsampling), zivo-dib over stb_image\n");
    return 0;
}
