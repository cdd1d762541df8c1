// What the header parser reads from a JPEG stream, as records named after the syntax elements
// of ISO/IEC 10918-1 B.2: the frame header, the first scan header, the table definitions and
// the restart interval, with the Adobe colour transform (APP14) that says how the components
// are coded. The parser fills one such value; the decoder's tables change only when a caller
// installs it.
#pragma once

#include <cstdint>

namespace zj {

// One component of a frame header (B.2.2).
struct frame_component {
    uint8_t id = 0;                   // Ci
    uint8_t horizontal_sampling = 0;  // Hi
    uint8_t vertical_sampling = 0;    // Vi
    uint8_t quant_table = 0;          // Tqi
};

// Frame header (B.2.2). Only one- and three-component frames are decoded.
struct frame_header {
    uint8_t process = 0xC0;         // the SOFn marker's second byte (Table B.1)
    uint8_t precision = 0;          // P
    uint16_t lines = 0;             // Y
    uint16_t samples_per_line = 0;  // X
    uint8_t component_count = 0;    // Nf
    frame_component components[3];  // the first three components
};

// One component of a scan header (B.2.3).
struct scan_component {
    uint8_t selector = 0;  // Csj
    uint8_t dc_table = 0;  // Tdj
    uint8_t ac_table = 0;  // Taj
};

// Scan header (B.2.3).
struct scan_header {
    uint8_t component_count = 0;  // Ns
    scan_component components[4];
    uint8_t spectral_start = 0;  // Ss
    uint8_t spectral_end = 0;    // Se
    uint8_t approximation = 0;   // Ah (high nibble) and Al (low nibble)
    bool whole = false;          // the segment was all there: the fields above were read
};

// Quantisation table definition (B.2.4.1), 8-bit precision: Qk in zig-zag order.
struct quant_table_definition {
    bool defined = false;
    int16_t values[64] = {};
};

// The bytes of one table of precision Pq (0: 8-bit, 1: 16-bit) with its Pq/Tq byte.
constexpr uint32_t quant_table_bytes(int precision) {
    return 1 + 64 * (precision ? 2 : 1);
}

// Reads a table (its Pq/Tq byte, then the 64 values, 16-bit ones most significant byte first)
// into `table`; a 16-bit value above 32767, beyond what a decoder of 8-bit samples can use, is
// taken as 32767.
inline void read_quant_values(const uint8_t* definition, quant_table_definition& table) {
    bool wide = (definition[0] >> 4) != 0;
    for (int k = 0; k < 64; ++k) {
        int v = wide ? definition[1 + 2 * k] << 8 | definition[2 + 2 * k] : definition[1 + k];
        table.values[k] = int16_t(v > 32767 ? 32767 : v);
    }
    table.defined = true;
}

// Symbols a Huffman table of each class can hold: DC categories 0..11 (F.1.2.1), AC run/size
// symbols (F.1.2.2).
constexpr int dc_symbol_limit = 12;
constexpr int ac_symbol_limit = 162;

// Huffman table definition (B.2.4.2): Tc and Th, the 16 counts Li and the values Vij.
struct huffman_table_definition {
    uint8_t class_and_id = 0;                // Tc (high nibble) and Th (low nibble)
    uint16_t count = 0;                      // the sum of the Li
    uint8_t bits_and_values[16 + 256] = {};  // L1..L16, then the values
};

// The Huffman tables in force for the extended decoder, by class and destination (Tc, Th 0..3):
// the last definition of each, before the first scan and then between the scans.
struct destination_tables {
    huffman_table_definition dc[4];
    huffman_table_definition ac[4];
    bool dc_defined[4] = {};
    bool ac_defined[4] = {};
};

// True when the 16 code-length counts can be assigned canonical codes (C.2).
inline bool counts_fit_code_space(const uint8_t* counts) {
    long available = 1;
    for (int length = 0; length < 16; ++length) {
        available = available * 2 - counts[length];
        if (available < 0) return false;
    }
    return true;
}

// The tables a stream carries, in the order they are to be installed.
struct header_tables {
    quant_table_definition quant[4];      // by Tq: the last 8-bit table given for each
    int quant_read = 0;                   // 8-bit tables read (16-bit ones too with extended
                                          // decoding on; ignored otherwise)
    huffman_table_definition huffman[4];  // at most four per stream, in order
    int huffman_read = 0;
};

// Adobe colour transform (the APP14 "Adobe" segment's last byte).
constexpr int adobe_transform_none = 0;  // the components are coded as they are: RGB or CMYK
constexpr int adobe_transform_ycc = 1;   // YCbCr

struct jpeg_header {
    bool frame_found = false;
    frame_header frame;
    scan_header scan;
    header_tables tables;
    uint16_t restart_interval = 0;  // Ri of the stream's last DRI, 0 for none
    int adobe_transform = -1;       // -1: no Adobe segment
    // Extended decoding on: the frame is one the baseline decoder cannot take (another process,
    // more scans or another scan layout, a sampling no code names, tables it cannot select),
    // or every frame when the setting asks for all; its scans go to the coefficient buffer.
    bool extended = false;
    destination_tables huffman_in_force;  // filled only while extended decoding is on
};

}  // namespace zj
