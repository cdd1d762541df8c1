// The extended decoder behind an expansion (extended decoding on): a frame the baseline scan
// loop cannot take is decoded scan by scan into the coefficient buffer (coefficient_scans), then
// turned into strips of rows by the baseline's own transform, upsampling and colour conversion
// and delivered to the destination the scan loop set up (coefficient_output).
#pragma once

#include <cstdint>

#include "decode/bit_reader.h"
#include "decode/coefficient_buffer.h"
#include "expansion/strip_output.h"
#include "formats/jpeg_header.h"
#include "formats/source_reader.h"
#include "zivojpeg.h"

namespace zj {

// What the scan loop hands over, its destination and strip layout set up and the reader at the
// first scan's entropy-coded data.
struct extended_request {
    jpeg_control* ctl;
    jpeg_header& header;
    source_reader& source;
    const strip_destination& dest;
    strip_layout& layout;
};

// The frame as the extended decoder sees it: its geometry, the frame component of each
// geometry index, and the quantisation table of each component in natural order, taken when
// the component's first scan begins (as the tables in force then).
struct extended_frame {
    frame_geometry geometry;
    uint8_t ids[max_frame_components] = {};
    alignas(16) int16_t quant[max_frame_components][64] = {};
    bool quant_taken[max_frame_components] = {};
};

// Runs the whole expansion of the request's frame; returns the status (message composed).
int16_t expand_extended(extended_request& request);

}  // namespace zj
