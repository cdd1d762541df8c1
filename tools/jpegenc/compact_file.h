// The system's compact JPEG files: a 16-byte header of eight little-endian words, the
// entropy-coded data of a picture coded with the header templates' tables, and EOI. Each fixture
// comes with the equivalent ordinary JPEG stream (the JFIF prefix and the header template the
// system rebuilds, then the same data), so a test can decode both and compare pixels.
#pragma once

#include <cstdint>
#include <string>

#include "encoder.h"

namespace fixtures {

// Bits 14-15 of the third header word.
enum CompactSampling : uint16_t {
    kCompactMR = 0,   // 2x1, MCU width 16 (also 3)
    kCompactLR1 = 1,  // 4x1, MCU width 32
    kCompactHR = 2,   // 1x1, MCU width 8
    kCompactMR3 = 3,  // 2x1 as well
};

struct CompactParams {
    uint16_t file_type = 74;  // at most 82
    uint16_t components = 3;  // 1 grey template; 2 or 3 colour template (coded with 3)
    uint8_t pixel_type = 0;   // 1..22; 0 picks 11 (JPG_8) for grey, 12 (JPG_24) for colour
    uint16_t sampling = kCompactMR;
    bool restart = false;  // restart markers at the start of every MCU row (bit 12)
    int16_t luma_quality = 0;
    int16_t chroma_quality = 0;
    uint16_t reserved = 0;
    uint16_t other_flag_bits = 0;  // ORed into the third word's high byte (bits 8-11, 13)
    // The text the equivalent stream's COM segment carries (146-byte area, zero-padded).
    std::string comment;
};

// The header template's frame: sampling byte of component 1 and MCU width for the compact
// sampling bits, and the restart interval the system derives (one restart per MCU row).
struct CompactFrame {
    int luma_h = 2;
    int luma_v = 1;
    int mcu_width = 16;
    int restart_interval = 0;
};
CompactFrame compact_frame(const CompactParams& params, int width);

// The encoder settings that reproduce the template: Annex K Huffman tables, K.1/K.2 scaled by
// the quality factors with the system's rule, the template's sampling and restart interval.
EncoderSettings compact_settings(const CompactParams& params, int width);

// The 16-byte compact header.
Bytes compact_header(const CompactParams& params, int width, int height);

// The grey (460 bytes) or colour (743 bytes) header template filled for a picture: COM
// (146-byte text area), DQT, SOF0, DHT, DRI, SOS, exactly as the system lays it out.
Bytes header_template(const CompactParams& params, int width, int height);
// The tables-only stream the system writes beside a compact file: SOI, the template's COM, DQT
// and DHT segments, EOI (435 bytes grey, 708 colour). `params.comment` is the COM text.
Bytes compact_tables_only(const CompactParams& params, int width, int height);
// The 20-byte SOI and JFIF 1.01 APP0 prefix the system puts in front of a rebuilt header.
Bytes compact_prefix();

struct CompactFile {
    Bytes file;        // compact header, entropy-coded data, EOI
    Bytes equivalent;  // prefix, header template, the same entropy-coded data, EOI
    Encoded encoded;
};

// Codes `image` for a compact file. A grey picture is coded as colour (chroma 128) when the
// parameters name 2 or 3 components; a colour picture as its luminance when they name 1.
CompactFile make_compact(const Image& image, const CompactParams& params);

}  // namespace fixtures
