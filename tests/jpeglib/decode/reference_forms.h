// Reference forms of the decoding stages, written plainly from the system's description of
// them: a reader that re-reads a 16-bit window at a byte pointer and bit index, the linear code
// searches, the table-driven transform in 16-bit steps, the block sets with their table look-ups.
// The product's stages must give the same results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zj_test {

// ---- Bit reader: pointer and bit index ----------------------------------------------------
struct reference_reader {
    const uint8_t* buf;
    size_t size;  // bytes beyond it read as 0
    size_t pos = 0;
    int bit = 7;

    uint8_t at(size_t i) const { return i < size ? buf[i] : 0; }
    uint16_t window(bool& stuffing);
    uint16_t peek16();
    uint32_t consume(int n);
    // The position with a pointer standing on the byte after a 0xFF moved past it (where the
    // next read would move it anyway).
    size_t normalised_offset() const;
};

// The restart check, step by step: padding bits, a padding 0xFF 0x00, predictors and bit index
// reset, fill bytes, then RSTn skipped (returns n + 1) or 0.
int reference_restart_check(reference_reader& r, int16_t predictors[3]);

// ---- Block decoding (linear searches over the library's tables) ---------------------------
int16_t reference_decode_block(reference_reader& r, int16_t predictor, int table_class,
                               int16_t coefficients[64]);

// ---- Inverse DCT through the multiplication tables in the table memory --------------------
// `tables` is the table memory's base; values outside -1024..1023 are computed by the tables'
// formula.
void reference_inverse_dct(int16_t out[64], const int16_t quant[64], const int16_t coefficients[64],
                           const uint8_t* tables);

// ---- Colour: block sets of the colour area --------------------------------------------------
// set s, block b (0 Y, 1 Cb, 2 Cr, 3 R, 4 G, 5 B) of the block sets at `sets`.
inline int16_t* set_block(int16_t* sets, int s, int b) {
    return sets + (s * 6 + b) * 64;
}

// Fills the Cb and Cr blocks of sets 0..blocks-1 from set 0's by pixel replication.
void reference_upsample(int16_t* sets, int sampling_code);
// Writes the set's R, G, B blocks through the colour and clamping tables (table memory base).
void reference_convert_set(int16_t* sets, int s, const uint8_t* tables);
// Packs the set's R, G, B into a 16-bit pixel stored in the R block's place.
void reference_pack16_set(int16_t* sets, int s, bool rgb565);

// Writes one colour MCU (Y blocks in sets' Y, Cb/Cr in set 0) into strip rows by the placement
// tables: 16-bit x offsets in pixels, 24-bit in bytes, row groups, clipped at the row length.
void reference_write_mcu(int16_t* sets, int sampling_code, int pixel_format, uint8_t* const* rows,
                         uint32_t row_length, uint32_t mcu_byte_x, const uint8_t* tables);
// Grey pixels of a Y block.
void reference_write_grey(const int16_t y[64], uint8_t* const* rows, uint32_t row_length,
                          uint32_t x);

}  // namespace zj_test
