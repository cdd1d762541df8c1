// The frame checks of extended decoding: which SOFn markers start a frame, which coding
// processes and sample layouts stay refused (by name), the sampling code of a frame's factors,
// and whether the baseline decoder can take a frame and its first scan.
#pragma once

#include <cstdint>

#include "formats/jpeg_header.h"

namespace zj {

// SOF0 .. SOF15 but DHT (0xFFC4), JPG (0xFFC8) and DAC (0xFFCC) (Table B.1).
bool is_frame_marker(uint16_t marker);

// The status of a frame whose coding process extended decoding does not decode (lossless,
// hierarchical, arithmetic-coded), with its message composed; 0 for SOF0, SOF1 and SOF2.
int16_t refuse_frame_process(uint16_t marker, const char* name);

// The status of a frame of 12-bit samples or four components (by name), or of another precision
// than 8 (the header is invalid); 0 otherwise.
int16_t refuse_frame_samples(int precision, int components, const char* name);

// A frame of one or three components: factors outside 1..4, or ones the largest factors are no
// multiple of, are refused (status with the message composed); otherwise `code` is the sampling
// code of the luminance factors when both chrominance components are sampled 1x1 and a code
// names them, else SAMPLING_ANY (a grey frame: its one component's, which nothing reads).
int16_t classify_sampling(const frame_header& frame, const char* name, int16_t* code);

// True when the baseline decoder decodes this frame and its first scan as they stand: SOF0, a
// sampling code, one scan of every component covering coefficients 0..63 at full precision
// (a scan header cut short counts as one: the baseline decoder meets the data's end).
bool baseline_decodes(const jpeg_header& header, uint32_t sampling);

// Keeps a Huffman table definition (Tc/Th byte, then the 16 counts and `count` values) as the one
// in force for its class and destination.
void keep_in_force(destination_tables& tables, const uint8_t* definition, int count);

}  // namespace zj
