// The fixture encoder: colour conversion, downsampling, forward DCT, quantisation and Huffman
// coding of baseline sequential scans (ISO/IEC 10918-1 A.1, A.2, A.3, F.1.2).
#include "encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace fixtures {

namespace {

using Block = std::array<int16_t, 64>;

// A component's samples after downsampling (xi by yi, A.1.1), read with edge replication so the
// blocks that pad the component to whole MCUs repeat its last column and row.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<double> samples;

    // Needs a plane of at least 1x1, since std::clamp requires its low bound not to exceed the
    // high one. In a plane 9 wide, x = 12 reads column 8.
    double at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return samples[static_cast<size_t>(y) * width + x];
    }
};

// Full-resolution planes of the frame's components: Y, Cb, Cr (JFIF) or R, G, B, or grey.
// Components beyond the picture's samples are flat mid-grey.
std::vector<Plane> source_planes(const Image& image, size_t count, bool ycbcr) {
    // Starting every plane at 128 is what turns a grey picture into neutral chroma when the frame
    // has more components: the loop below then fills plane 0 alone. A fourth component also keeps
    // this value.
    std::vector<Plane> planes(count);
    const size_t n = static_cast<size_t>(image.width) * image.height;
    for (auto& p : planes) {
        p.width = image.width;
        p.height = image.height;
        p.samples.assign(n, 128.0);
    }
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* px = &image.pixels[i * image.components];
        if (image.components == 1) {
            planes[0].samples[i] = px[0];
            continue;
        }
        const double r = px[0], g = px[1], b = px[2];
        double c[3] = {r, g, b};
        // With fewer than three components the first plane has to be luminance even if ycbcr is
        // off; otherwise a one-component frame would hold just the red channel. Results stay
        // unrounded doubles, so pure blue gives Cb = 255.5, and rounding happens once, at
        // quantisation.
        if (ycbcr || count < 3) {
            c[0] = 0.299 * r + 0.587 * g + 0.114 * b;
            c[1] = -0.168735892 * r - 0.331264108 * g + 0.5 * b + 128.0;
            c[2] = 0.5 * r - 0.418687589 * g - 0.081312411 * b + 128.0;
        }
        for (size_t k = 0; k < std::min<size_t>(count, 3); ++k) planes[k].samples[i] = c[k];
    }
    return planes;
}

// Box-filter downsampling to xi = ceil(X * Hi / Hmax) by yi = ceil(Y * Vi / Vmax) (A.1.1).
Plane downsample(const Plane& full, int h, int v, int hmax, int vmax) {
    Plane out;
    out.width = (full.width * h + hmax - 1) / hmax;
    out.height = (full.height * v + vmax - 1) / vmax;
    out.samples.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // The box runs from the floor of the start to the ceiling of the end, so a ratio that
        // isn't whole shares samples between neighbours: with 2 of 3, output 0 averages inputs 0
        // and 1, output 1 averages 1 and 2. The max keeps at least one sample in the box, so count
        // is never 0 in the division.
        const int y0 = y * vmax / v, y1 = std::max(y0 + 1, ((y + 1) * vmax + v - 1) / v);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = x * hmax / h, x1 = std::max(x0 + 1, ((x + 1) * hmax + h - 1) / h);
            double sum = 0;
            int count = 0;
            for (int sy = y0; sy < y1; ++sy) {
                for (int sx = x0; sx < x1; ++sx) {
                    // The last box can reach past the edge. A width of 7 halved gives 4 outputs,
                    // and output 3 covers columns 6 and 7, where at() returns column 6 again.
                    sum += full.at(sx, sy);
                    ++count;
                }
            }
            out.samples[static_cast<size_t>(y) * out.width + x] = sum / count;
        }
    }
    return out;
}

// Forward DCT of one level-shifted 8x8 block (A.3.3), then quantisation (A.3.4), giving the
// coefficients in zig-zag order.
Block transform_block(const Plane& plane, int bx, int by, const QuantTable& q) {
    // Built once on the first call and shared by all blocks; entry x * 8 + u holds the cosine for
    // sample x and frequency u, and both passes below use it.
    static const auto cosines = [] {
        std::array<double, 64> c{};
        for (int x = 0; x < 8; ++x) {
            for (int u = 0; u < 8; ++u) {
                c[x * 8 + u] = std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
            }
        }
        return c;
    }();
    double s[64];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) s[y * 8 + x] = plane.at(bx * 8 + x, by * 8 + y) - 128.0;
    }
    // The transform is separable, so a row pass followed by a column pass gives the 2-D result
    // with far fewer multiplications than a direct sum over 64 samples for each coefficient.
    double rows[64];  // 1-D DCT along x for each row
    for (int y = 0; y < 8; ++y) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0;
            for (int x = 0; x < 8; ++x) sum += s[y * 8 + x] * cosines[x * 8 + u];
            rows[y * 8 + u] = sum;
        }
    }
    Block out{};
    for (int k = 0; k < 64; ++k) {
        // The loop runs in zig-zag order, but the quantisation table is read in natural order;
        // mixing up the two indices would scale coefficients by the wrong step.
        const int natural = kZigzag[k];
        const int v = natural / 8, u = natural % 8;
        double sum = 0;
        for (int y = 0; y < 8; ++y) sum += rows[y * 8 + u] * cosines[y * 8 + v];
        const double cu = u == 0 ? std::numbers::sqrt2 / 2 : 1.0;
        const double cv = v == 0 ? std::numbers::sqrt2 / 2 : 1.0;
        // For a flat block of 144 the shifted samples are 16 and sum to 1024, so DC is 0.25 * 0.5
        // * 1024 = 128. A quantiser of 16 turns that into 8.
        const double coefficient = 0.25 * cu * cv * sum;
        // A table entry of 0 is treated as 1 to avoid dividing by zero.
        const double quantised = std::round(coefficient / std::max<int>(q.values[natural], 1));
        // The AC limit keeps magnitudes within 10 bits, so the size fits the low four bits of the
        // run/size symbol that code_block builds.
        const double limit = k == 0 ? 2047 : 1023;
        out[k] = static_cast<int16_t>(std::clamp(quantised, -limit, limit));
    }
    return out;
}

// Counts the bits needed for the absolute value: 0 gives 0, 1 gives 1, -3 gives 2 and 5 gives 3.
// This is both the size put in the Huffman symbol and the number of extra bits after it.
int magnitude_category(int value) {
    int n = 0;
    for (int a = std::abs(value); a; a >>= 1) ++n;
    return n;
}

// Bit output with byte stuffing (F.1.2.3) and restart markers (F.1.2.3, B.2.1).
class BitWriter {
  public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void put(uint32_t bits, int count) {
        // Bits go out most significant first, one at a time, so acc_ never holds more than the
        // eight bits of the current byte and codes may straddle byte boundaries freely.
        for (int i = count - 1; i >= 0; --i) {
            acc_ = (acc_ << 1) | ((bits >> i) & 1);
            if (++filled_ == 8) emit();
        }
    }
    // Pads the last byte with 1-bits (F.1.2.3).
    void flush() {
        while (filled_ != 0) put(1, 1);
    }
    // Markers must start on a byte boundary, hence the flush. The two bytes go straight to out_
    // because emit() would stuff a zero after 0xFF and turn the marker into data. The number wraps
    // after 7, so the ninth marker is 0xD0 again.
    void restart_marker(int n) {
        flush();
        out_.push_back(0xFF);
        out_.push_back(static_cast<uint8_t>(0xD0 + (n & 7)));
    }

  private:
    void emit() {
        out_.push_back(static_cast<uint8_t>(acc_));
        // A data byte of 0xFF would look like the start of a marker, so a zero follows it. Bytes
        // completed by flush() pass through here too and get the same treatment.
        if (acc_ == 0xFF) out_.push_back(0x00);
        acc_ = 0;
        filled_ = 0;
    }
    Bytes& out_;
    uint32_t acc_ = 0;
    int filled_ = 0;
};

// One block's place in a scan: which component and which block of it.
struct BlockRef {
    int component;
    int index;
};

// The blocks of a scan in coding order, grouped by MCU (A.2.2 non-interleaved, A.2.3 interleaved).
std::vector<std::vector<BlockRef>> scan_mcus(const EncoderSettings& s, const std::vector<int>& scan,
                                             const std::vector<Plane>& planes,
                                             const std::vector<int>& padded_per_line, int width,
                                             int height, int hmax, int vmax) {
    std::vector<std::vector<BlockRef>> mcus;
    if (scan.size() == 1) {
        const int c = scan[0];
        // A lone component is coded in its own block count, without the padding to whole MCUs, yet
        // the stored blocks include that padding. So the stride stays padded_per_line: a component
        // 17 wide, sampled 2 of 2, codes 3 blocks per line out of 4 stored, and its second line
        // starts at index 4.
        const int across = (planes[c].width + 7) / 8, down = (planes[c].height + 7) / 8;
        for (int by = 0; by < down; ++by) {
            for (int bx = 0; bx < across; ++bx) {
                mcus.push_back({BlockRef{c, by * padded_per_line[c] + bx}});
            }
        }
        return mcus;
    }
    // hmax and vmax come from the whole frame, not from this scan's components, so a scan with a
    // subset of them still uses the frame's MCU grid.
    const int mcux = (width + 8 * hmax - 1) / (8 * hmax);
    const int mcuy = (height + 8 * vmax - 1) / (8 * vmax);
    for (int my = 0; my < mcuy; ++my) {
        for (int mx = 0; mx < mcux; ++mx) {
            std::vector<BlockRef> mcu;
            // Components follow the scan's order, each with its blocks row by row. With 2x1 luma
            // and 1x1 chroma, an MCU is two Y blocks, one Cb and one Cr.
            for (int c : scan) {
                const ComponentSpec& component = s.components[c];
                for (int v = 0; v < component.v; ++v) {
                    for (int h = 0; h < component.h; ++h) {
                        const int bx = mx * component.h + h, by = my * component.v + v;
                        mcu.push_back(BlockRef{c, by * padded_per_line[c] + bx});
                    }
                }
            }
            mcus.push_back(std::move(mcu));
        }
    }
    return mcus;
}

// Huffman symbol sink: counts symbols (first pass of table optimisation) or writes codes.
struct SymbolSink {
    std::array<std::array<uint32_t, 256>, 4>* dc_freq = nullptr;
    std::array<std::array<uint32_t, 256>, 4>* ac_freq = nullptr;
    std::array<std::array<HuffmanCode, 256>, 4> dc_codes{};
    std::array<std::array<HuffmanCode, 256>, 4> ac_codes{};
    BitWriter* writer = nullptr;

    void symbol(bool ac, int table, int value) {
        // Without a writer the sink is counting, and both frequency pointers must be set. Sharing
        // code_block between the two passes ensures that the counted symbols are those later
        // written.
        if (!writer) {
            (ac ? *ac_freq : *dc_freq)[table][value]++;
            return;
        }
        const HuffmanCode code = (ac ? ac_codes : dc_codes)[table][value];
        // Length 0 marks a symbol the table doesn't define. Writing nothing for it would silently
        // produce an undecodable stream, so coding stops with an exception.
        if (code.length == 0) {
            std::ostringstream msg;
            msg << "Huffman table " << (ac ? "AC" : "DC") << table << " has no code for symbol 0x"
                << std::hex << value;
            throw std::invalid_argument(msg.str());
        }
        writer->put(code.code, code.length);
    }
    // Keeps the low count bits alone, which lets callers pass negative values already adjusted.
    // Extra bits have no Huffman code, so the counting pass ignores them.
    void bits(uint32_t value, int count) {
        if (writer && count) writer->put(value & ((1u << count) - 1), count);
    }
};

// Huffman coding of one block (F.1.2.1 DC difference, F.1.2.2 AC run lengths).
void code_block(const Block& block, int& predictor, const ComponentSpec& component,
                SymbolSink& sink) {
    const int diff = block[0] - predictor;
    predictor = block[0];
    const int dc_size = magnitude_category(diff);
    sink.symbol(false, component.dc_table, dc_size);
    // A negative value is sent as the low bits of value - 1, so its first bit is 0 while a
    // positive one starts with 1. For -3 the size is 2 and -4 ends in 00; for 3 the bits are 11.
    sink.bits(static_cast<uint32_t>(diff < 0 ? diff - 1 : diff), dc_size);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[k];
        if (value == 0) {
            ++run;
            continue;
        }
        // Long runs are split only once a nonzero coefficient turns up, so trailing zeros never
        // produce ZRL. Twenty zeros and then 5 give 0xF0, then 0x43 for run 4 and size 3, then
        // bits 101.
        while (run > 15) {
            sink.symbol(true, component.ac_table, 0xF0);  // ZRL
            run -= 16;
        }
        const int size = magnitude_category(value);
        sink.symbol(true, component.ac_table, (run << 4) | size);
        sink.bits(static_cast<uint32_t>(value < 0 ? value - 1 : value), size);
        run = 0;
    }
    // Skipped when coefficient 63 is nonzero, since the decoder then already knows the block is
    // full.
    if (run > 0) sink.symbol(true, component.ac_table, 0x00);  // EOB
}

// Codes one scan into `out` (or only counts its symbols when the sink has no writer).
void code_scan(const EncoderSettings& s, const std::vector<std::vector<BlockRef>>& mcus,
               const std::vector<std::vector<Block>>& blocks, SymbolSink& sink) {
    // Indexed by frame component, not by position in the scan, and fresh for each scan, as DC
    // prediction starts from 0 there.
    std::vector<int> predictors(s.components.size(), 0);
    int restart_count = 0;
    for (size_t m = 0; m < mcus.size(); ++m) {
        // Restarts fall between MCUs, never before the first or after the last: an interval of 7
        // over 21 MCUs puts them before MCUs 7 and 14.
        if (s.restart_interval > 0 && m > 0 && m % s.restart_interval == 0) {
            if (sink.writer) sink.writer->restart_marker(restart_count);
            ++restart_count;
            // A decoder resets its DC predictions at each restart marker, so the encoder must too.
            // This happens in the counting pass as well; otherwise the DC differences would vary
            // between passes and an optimised table could lack a needed code.
            std::fill(predictors.begin(), predictors.end(), 0);
        }
        for (const BlockRef& ref : mcus[m]) {
            code_block(blocks[ref.component][ref.index], predictors[ref.component],
                       s.components[ref.component], sink);
        }
    }
    if (sink.writer) sink.writer->flush();
}

void check_settings(const EncoderSettings& s, const Image& image) {
    if (s.components.empty() || s.components.size() > 4) {
        throw std::invalid_argument("a frame needs 1 to 4 components");
    }
    if (image.width < 1 || image.height < 1 || image.width > 65535 || image.height > 65535) {
        throw std::invalid_argument("picture size out of range");
    }
    if (image.components != 1 && image.components != 3) {
        throw std::invalid_argument("pictures have 1 or 3 components");
    }
    // source_planes indexes the pixels without bounds checks and relies on this exact size. The
    // range checks above come first, so the product is formed from sane positive values.
    if (image.pixels.size() != static_cast<size_t>(image.width) * image.height * image.components) {
        throw std::invalid_argument("picture buffer size does not match its dimensions");
    }
    for (const auto& c : s.components) {
        if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4) {
            throw std::invalid_argument("sampling factors must be 1 to 4");
        }
        // The selectors index four-entry arrays of tables, codes and frequencies throughout the
        // encoder, so they have to be checked before any coding.
        if (c.quant < 0 || c.quant > 3 || c.dc_table < 0 || c.dc_table > 3 || c.ac_table < 0 ||
            c.ac_table > 3) {
            throw std::invalid_argument("table selectors must be 0 to 3");
        }
    }
    for (const auto& scan : s.scans) {
        if (scan.empty() || scan.size() > 4)
            throw std::invalid_argument("a scan has 1 to 4 components");
        int blocks = 0;
        for (int c : scan) {
            if (c < 0 || c >= static_cast<int>(s.components.size())) {
                throw std::invalid_argument("scan names an unknown component");
            }
            blocks += s.components[c].h * s.components[c].v;
        }
        // A single-component scan is exempt because its MCU is one block whatever the sampling
        // factors. An empty scan list passes here; encode_blocks applies the same limit to the
        // default scan it makes.
        if (scan.size() > 1 && blocks > 10) {
            throw std::invalid_argument("an interleaved MCU holds at most 10 blocks");
        }
    }
}

}  // namespace

EncoderSettings baseline_settings(int components, Sampling luma, Sampling chroma) {
    EncoderSettings s;
    s.quant[0] = annex_k_luma_quant();
    s.quant[1] = annex_k_chroma_quant();
    s.dc[0] = annex_k_luma_dc();
    s.ac[0] = annex_k_luma_ac();
    s.dc[1] = annex_k_chroma_dc();
    s.ac[1] = annex_k_chroma_ac();
    // A grey frame ignores both sampling arguments. Otherwise the first component uses
    // quantisation and Huffman tables 0 and all later ones share tables 1, with component ids
    // counting up from 1.
    if (components == 1) {
        s.components.push_back(ComponentSpec{1, 1, 1, 0, 0, 0});
    } else {
        s.components.push_back(ComponentSpec{1, luma.h, luma.v, 0, 0, 0});
        for (int i = 1; i < components; ++i) {
            s.components.push_back(
                ComponentSpec{static_cast<uint8_t>(i + 1), chroma.h, chroma.v, 1, 1, 1});
        }
    }
    return s;
}

// Takes a list such as "2x1,1x1" and returns one entry per item, in component order. An empty text
// or empty item throws, as does a factor outside 1 to 4, and the message quotes the whole text.
std::vector<Sampling> parse_sampling(const std::string& text) {
    std::vector<Sampling> out;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int h = 0, v = 0;
        char x = 0;
        std::istringstream part(item);
        if (!(part >> h >> x >> v) || (x != 'x' && x != 'X') || h < 1 || h > 4 || v < 1 || v > 4) {
            throw std::invalid_argument("bad sampling factors: " + text);
        }
        out.push_back(Sampling{h, v});
    }
    if (out.empty()) throw std::invalid_argument("bad sampling factors: " + text);
    return out;
}

void set_sampling(EncoderSettings& settings, const std::vector<Sampling>& sampling) {
    // Stops at the shorter list: surplus factors are ignored, and components without an entry keep
    // the sampling they had.
    for (size_t i = 0; i < sampling.size() && i < settings.components.size(); ++i) {
        settings.components[i].h = sampling[i].h;
        settings.components[i].v = sampling[i].v;
    }
}

void set_quality(EncoderSettings& settings, int quality) {
    // Scales from the Annex K tables, not from the current ones, so repeated calls replace the
    // earlier quality instead of compounding it.
    settings.quant[0] = quality_scaled(annex_k_luma_quant(), quality);
    settings.quant[1] = quality_scaled(annex_k_chroma_quant(), quality);
}

void set_zivo_quality(EncoderSettings& settings, int luma_q, int chroma_q) {
    settings.quant[0] = zivo_scaled(annex_k_luma_quant(), luma_q);
    settings.quant[1] = zivo_scaled(annex_k_chroma_quant(), chroma_q);
}

ComponentGeometry component_geometry(int width, int height, const EncoderSettings& s, size_t c) {
    int hmax = 1, vmax = 1;
    for (const auto& component : s.components) {
        hmax = std::max(hmax, component.h);
        vmax = std::max(vmax, component.v);
    }
    const ComponentSpec& component = s.components.at(c);
    ComponentGeometry g;
    g.width = (width * component.h + hmax - 1) / hmax;
    g.height = (height * component.v + vmax - 1) / vmax;
    // The sample size is rounded up per component, but the block counts are rounded up to whole
    // MCUs first. At width 17 with hmax 2 there are 2 MCUs: a component with h = 1 is 9 samples
    // wide and stores 2 blocks per line, one with h = 2 is 17 wide and stores 4.
    g.blocks_per_line = (width + 8 * hmax - 1) / (8 * hmax) * component.h;
    g.block_lines = (height + 8 * vmax - 1) / (8 * vmax) * component.v;
    return g;
}

Encoded encode_blocks(int width, int height, const EncoderSettings& settings,
                      std::vector<std::vector<std::array<int16_t, 64>>> blocks) {
    Image shape;  // only its size is checked
    shape.width = width;
    shape.height = height;
    shape.components = 1;
    // Negative sizes become 0 here so the resize can't ask for a huge buffer; check_settings then
    // rejects them by the original width and height.
    shape.pixels.resize(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0));
    check_settings(settings, shape);
    if (blocks.size() != settings.components.size()) {
        throw std::invalid_argument("one block list per component is needed");
    }
    Encoded result;
    result.width = width;
    result.height = height;
    result.settings = settings;
    // Edits go to the copy in the result, so the caller's settings stay as they were and the
    // result reports the scans and Huffman tables really used.
    EncoderSettings& s = result.settings;
    if (s.scans.empty()) {
        std::vector<int> all;
        for (size_t i = 0; i < s.components.size(); ++i) all.push_back(static_cast<int>(i));
        if (all.size() > 1) {
            int count = 0;
            for (const auto& c : s.components) count += c.h * c.v;
            if (count > 10) {
                throw std::invalid_argument("an interleaved MCU holds at most 10 blocks");
            }
        }
        s.scans.push_back(all);
    }
    int hmax = 1, vmax = 1;
    for (const auto& c : s.components) {
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
    }
    std::vector<Plane> shapes;  // component sizes for the non-interleaved scans
    for (size_t c = 0; c < s.components.size(); ++c) {
        const ComponentGeometry g = component_geometry(width, height, s, c);
        // The block indices from scan_mcus are used unchecked in code_scan, so each list must hold
        // the padded count, not just the blocks that cover the picture.
        if (blocks[c].size() != static_cast<size_t>(g.blocks_per_line) * g.block_lines) {
            throw std::invalid_argument("block list does not match the component's block count");
        }
        result.blocks_per_line.push_back(g.blocks_per_line);
        result.block_lines.push_back(g.block_lines);
        Plane p;
        p.width = g.width;
        p.height = g.height;
        shapes.push_back(p);
    }

    std::vector<std::vector<std::vector<BlockRef>>> scan_order;
    for (const auto& scan : s.scans) {
        scan_order.push_back(
            scan_mcus(s, scan, shapes, result.blocks_per_line, width, height, hmax, vmax));
    }

    // Tables are optimised before any code is assigned, from counts summed over all scans, so one
    // table serves each scan that selects it. The pass walks the same scan_order as the writing
    // pass below.
    if (s.optimise_huffman) {
        std::array<std::array<uint32_t, 256>, 4> dc_freq{}, ac_freq{};
        SymbolSink counter;
        counter.dc_freq = &dc_freq;
        counter.ac_freq = &ac_freq;
        for (const auto& order : scan_order) code_scan(s, order, blocks, counter);
        for (int t = 0; t < 4; ++t) {
            // A table no symbol used keeps its existing definition, as there are no frequencies to
            // build one from.
            if (std::any_of(dc_freq[t].begin(), dc_freq[t].end(), [](uint32_t f) { return f; })) {
                s.dc[t] = optimal_huffman(dc_freq[t]);
            }
            if (std::any_of(ac_freq[t].begin(), ac_freq[t].end(), [](uint32_t f) { return f; })) {
                s.ac[t] = optimal_huffman(ac_freq[t]);
            }
        }
    }

    SymbolSink writer_sink;
    for (int t = 0; t < 4; ++t) {
        writer_sink.dc_codes[t] = huffman_codes(s.dc[t]);
        writer_sink.ac_codes[t] = huffman_codes(s.ac[t]);
    }
    for (size_t i = 0; i < s.scans.size(); ++i) {
        EncodedScan scan;
        scan.components = s.scans[i];
        // Each scan gets its own writer and so starts on a fresh byte. The writer refers to
        // scan.data, which is moved into the result only after code_scan has flushed the last
        // bits.
        BitWriter writer(scan.data);
        writer_sink.writer = &writer;
        code_scan(s, scan_order[i], blocks, writer_sink);
        result.scans.push_back(std::move(scan));
    }
    // Moved last, because every scan above reads the blocks.
    result.blocks = std::move(blocks);
    return result;
}

Encoded encode(const Image& image, const EncoderSettings& settings) {
    // Must run before the planes are built, since the conversion and the table lookup below trust
    // the picture size and selectors. encode_blocks checks the settings again for callers that
    // supply blocks directly.
    check_settings(settings, image);
    int hmax = 1, vmax = 1;
    for (const auto& c : settings.components) {
        hmax = std::max(hmax, c.h);
        vmax = std::max(vmax, c.v);
    }
    const auto full = source_planes(image, settings.components.size(), settings.ycbcr);
    std::vector<std::vector<Block>> blocks(settings.components.size());
    for (size_t c = 0; c < settings.components.size(); ++c) {
        const ComponentSpec& component = settings.components[c];
        const Plane plane = downsample(full[c], component.h, component.v, hmax, vmax);
        const ComponentGeometry g = component_geometry(image.width, image.height, settings, c);
        blocks[c].reserve(static_cast<size_t>(g.blocks_per_line) * g.block_lines);
        // Covers the padded block grid, not just the picture. Blocks past the edge get their
        // samples from Plane::at, so they repeat the last column or row and add no artificial
        // edge.
        for (int by = 0; by < g.block_lines; ++by) {
            for (int bx = 0; bx < g.blocks_per_line; ++bx) {
                blocks[c].push_back(
                    transform_block(plane, bx, by, settings.quant[component.quant]));
            }
        }
    }
    return encode_blocks(image.width, image.height, settings, std::move(blocks));
}

}  // namespace fixtures
