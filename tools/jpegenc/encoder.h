// The fixture encoder: a small baseline sequential JPEG encoder (ISO/IEC 10918-1 Annex F with
// Huffman coding) whose every choice is explicit: components, sampling factors, quantisation and
// Huffman tables, restart interval and scan composition. Its output is the frame description and
// the entropy-coded data of each scan; the stream builder (stream.h) turns that into a stream.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "image.h"
#include "tables.h"

namespace fixtures {

using Bytes = std::vector<uint8_t>;

// One frame component (ISO/IEC 10918-1 B.2.2).
struct ComponentSpec {
    uint8_t id = 1;    // Ci
    int h = 1;         // Hi, 1..4
    int v = 1;         // Vi, 1..4
    int quant = 0;     // Tqi, 0..3
    int dc_table = 0;  // Tdj used in every scan holding this component, 0..3
    int ac_table = 0;  // Taj, 0..3
};

struct Sampling {
    int h = 1;
    int v = 1;
};

struct EncoderSettings {
    std::vector<ComponentSpec> components;  // 1 or 3 for a picture's samples (see encode)
    std::array<QuantTable, 4> quant{};      // indexed by ComponentSpec::quant
    std::array<HuffmanTable, 4> dc{};       // indexed by ComponentSpec::dc_table
    std::array<HuffmanTable, 4> ac{};       // indexed by ComponentSpec::ac_table
    int restart_interval = 0;               // Ri in MCUs; 0: no restart markers
    // Scans, each a list of component indices (positions in `components`). Empty: one
    // interleaved scan of all components. A scan of one component is non-interleaved.
    std::vector<std::vector<int>> scans;
    // Replace the Huffman tables with ones built from this picture's statistics (Annex K.2).
    bool optimise_huffman = false;
    // A 3-component picture is converted from RGB to YCbCr (JFIF); false codes R, G, B as they are.
    bool ycbcr = true;
};

// Settings with the Annex K tables (quantisation K.1/K.2 unscaled, Huffman K.3 to K.6): grey
// with one 1x1 component, colour with Y at `luma` and Cb, Cr at 1x1 (tables 0 for Y, 1 for
// chroma). `chroma` replaces the chroma sampling when given.
EncoderSettings baseline_settings(int components, Sampling luma = {2, 1}, Sampling chroma = {1, 1});

// Parses "2x1" or a per-component list "2x2,1x1,1x1" (H x V); throws std::invalid_argument.
std::vector<Sampling> parse_sampling(const std::string& text);
// Sets the components' sampling factors from a list (one entry applies to the first component).
void set_sampling(EncoderSettings& settings, const std::vector<Sampling>& sampling);
// Scales both quantisation tables in use with cjpeg's quality rule (1..100), or with the
// system's quality factors (luma, chroma; -8..100).
void set_quality(EncoderSettings& settings, int quality);
void set_zivo_quality(EncoderSettings& settings, int luma_q, int chroma_q);

struct EncodedScan {
    std::vector<int> components;  // indices into the frame's components
    Bytes data;                   // entropy-coded segment(s): stuffed, with RSTn markers
};

struct Encoded {
    int width = 0;
    int height = 0;
    EncoderSettings settings;  // as used (optimised tables included)
    std::vector<EncodedScan> scans;
    // Quantised coefficients of every block, per component, in zig-zag order, for tests that
    // need to know what was coded: blocks[c][row * blocks_per_line[c] + col][k].
    std::vector<std::vector<std::array<int16_t, 64>>> blocks;
    std::vector<int> blocks_per_line;
    std::vector<int> block_lines;
};

// Encodes `image` (1 component: grey; 3: RGB). The number of frame components must equal the
// picture's, except that a grey picture may be coded as 3 components (chroma at 128) and a
// colour picture as 1 (its luminance). Throws std::invalid_argument for impossible settings
// (bad sampling factors, a missing Huffman code, a scan naming an unknown component).
Encoded encode(const Image& image, const EncoderSettings& settings);

// Where a component's samples and blocks lie (A.1.1, A.2.4): xi by yi samples; the blocks of the
// whole-MCU area (blocks_per_line x block_lines, which interleaved scans code; a
// non-interleaved scan codes only the ceil(xi/8) x ceil(yi/8) blocks at its top left).
struct ComponentGeometry {
    int width = 0;
    int height = 0;
    int blocks_per_line = 0;
    int block_lines = 0;
};
ComponentGeometry component_geometry(int width, int height, const EncoderSettings& settings,
                                     size_t component);

// Codes given quantised coefficients instead of a picture, for tests of the decoding stages:
// blocks[c] holds blocks_per_line x block_lines blocks of component c, row by row, each in
// zig-zag order (DC first). Values must fit the baseline ranges (DC difference within 11 bits,
// AC within 10 bits) or a Huffman code will be missing.
Encoded encode_blocks(int width, int height, const EncoderSettings& settings,
                      std::vector<std::vector<std::array<int16_t, 64>>> blocks);

}  // namespace fixtures
