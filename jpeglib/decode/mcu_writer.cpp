// Packing and placement of MCUs into strip rows. The pixel format is chosen once per MCU; the
// per-pixel loops are plain stores.
#include "mcu_writer.h"

#include <cstring>
#include <utility>

#include "colour_conversion.h"
#include "cpu_features.h"
#include "upsampling.h"
#include "zivojpeg.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zj {

namespace {

enum class packing { rgb565, rgb555, rgb, bgr };

inline void store16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

#if defined(__SSE2__)
// Hot path: one row of 8 whole pixels. The 24-bit form writes 4 zero bytes after the row's 24,
// which the caller allows only where the next block of the same row will write them again.
template <packing P>
inline void place_row8(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    __m128i rv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(r));
    __m128i gv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(g));
    __m128i bv = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
    if constexpr (P == packing::rgb565 || P == packing::rgb555) {
        __m128i r16 = _mm_unpacklo_epi8(rv, zero), g16 = _mm_unpacklo_epi8(gv, zero);
        __m128i b16 = _mm_unpacklo_epi8(bv, zero);
        __m128i v;
        if constexpr (P == packing::rgb565) {
            v = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(r16, _mm_set1_epi16(0xF8)), 8),
                             _mm_and_si128(_mm_slli_epi16(g16, 3), _mm_set1_epi16(0x07E0)));
        } else {
            v = _mm_or_si128(
                _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(r16, 1), _mm_set1_epi16(0x7C)), 8),
                _mm_and_si128(_mm_slli_epi16(g16, 2), _mm_set1_epi16(0x03E0)));
        }
        v = _mm_or_si128(v, _mm_and_si128(_mm_srli_epi16(b16, 3), _mm_set1_epi16(0x1F)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);  // little-endian words
    } else {
        if constexpr (P == packing::bgr) std::swap(rv, bv);
        __m128i first_second = _mm_unpacklo_epi8(rv, gv);               // c0 g c0 g ...
        __m128i third = _mm_unpacklo_epi8(bv, zero);                    // c2 0 c2 0 ...
        __m128i pixels[2] = {_mm_unpacklo_epi16(first_second, third),   // pixels 0-3, 4 bytes each
                             _mm_unpackhi_epi16(first_second, third)};  // pixels 4-7
        const __m128i even = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
        const __m128i odd = _mm_set_epi32(0x0000FFFF, int(0xFF000000), 0x0000FFFF, int(0xFF000000));
        const __m128i lane0 = _mm_set_epi32(0, 0, -1, -1);
        for (int h = 0; h < 2; ++h) {
            // Two pixels per 64-bit lane into 6 bytes, then the two lanes' 6 bytes side by side.
            __m128i v = pixels[h];
            __m128i six =
                _mm_or_si128(_mm_and_si128(v, even), _mm_and_si128(_mm_srli_epi64(v, 8), odd));
            __m128i twelve = _mm_or_si128(_mm_and_si128(six, lane0),
                                          _mm_srli_si128(_mm_andnot_si128(lane0, six), 2));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12 * h), twelve);
        }
    }
}
#endif

// Copies one 8x8 block of converted pixels into eight strip rows starting at `rows[0]`: n pixels
// of each row (n < 8 at the right edge). `spare` says that at least 4 more bytes of each row
// follow the block and will be written later; `vector` allows the SSE2 form.
template <packing P>
void place_block(const uint8_t* r, const uint8_t* g, const uint8_t* b, uint8_t* const* rows,
                 uint32_t x, uint32_t n, bool spare, bool vector) {
#if defined(__SSE2__)
    constexpr bool wide = P == packing::rgb || P == packing::bgr;
    if (vector && n == 8 && (spare || !wide)) {
        for (int row = 0; row < 8; ++row)
            place_row8<P>(r + 8 * row, g + 8 * row, b + 8 * row,
                          rows[row] + (wide ? 3 : 2) * size_t(x));
        return;
    }
#else
    (void)spare;
    (void)vector;
#endif
    for (int row = 0; row < 8; ++row) {
        const uint8_t* rr = r + 8 * row;
        const uint8_t* gg = g + 8 * row;
        const uint8_t* bb = b + 8 * row;
        if constexpr (P == packing::rgb565) {
            uint8_t* out = rows[row] + 2 * size_t(x);
            for (uint32_t c = 0; c < n; ++c)
                store16(out + 2 * c,
                        ((rr[c] & 0xF8u) << 8) | ((gg[c] << 3) & 0x07E0u) | ((bb[c] >> 3) & 0x1Fu));
        } else if constexpr (P == packing::rgb555) {
            uint8_t* out = rows[row] + 2 * size_t(x);
            for (uint32_t c = 0; c < n; ++c)
                store16(out + 2 * c, (((rr[c] >> 1) & 0x7Cu) << 8) | ((gg[c] << 2) & 0x03E0u) |
                                         ((bb[c] >> 3) & 0x1Fu));
        } else {
            uint8_t* out = rows[row] + 3 * size_t(x);
            for (uint32_t c = 0; c < n; ++c) {
                if constexpr (P == packing::rgb) {
                    out[3 * c] = rr[c];
                    out[3 * c + 2] = bb[c];
                } else {
                    out[3 * c] = bb[c];
                    out[3 * c + 2] = rr[c];
                }
                out[3 * c + 1] = gg[c];
            }
        }
    }
}

#if defined(__SSE2__)
// The 8 chroma terms of one row of a luminance block: the 8 / H terms it covers, each widened
// to H lanes (the replication of upsample_chroma, done in registers).
template <int H>
inline __m128i covered_terms(const int16_t* t) {
    __m128i v;
    if constexpr (H == 2) {
        v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t));
        return _mm_unpacklo_epi16(v, v);
    } else {
        int32_t two;
        std::memcpy(&two, t, 4);
        v = _mm_cvtsi32_si128(two);
        v = _mm_unpacklo_epi16(v, v);
        return _mm_unpacklo_epi32(v, v);
    }
}

// Hot path of subsampled MCUs: converts luminance block y with the chroma terms it covers
// (H columns by V rows per chroma sample, from (row0, col0) of the terms), the same operations
// as convert_with_terms on the replicated terms.
template <int H, int V>
void convert_covered(const int16_t* y, const chroma_terms& terms, int row0, int col0, uint8_t* r,
                     uint8_t* g, uint8_t* b) {
    const __m128i bias = _mm_set1_epi16(257);
    for (int row = 0; row < 8; row += 2) {
        __m128i out[3][2];
        for (int h = 0; h < 2; ++h) {
            int at = 8 * (row0 + (row + h) / V) + col0;
            __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 8 * (row + h)));
            __m128i e = _mm_add_epi16(_mm_add_epi16(yy, yy), bias);
            out[0][h] = _mm_srai_epi16(_mm_add_epi16(e, covered_terms<H>(terms.r + at)), 1);
            out[1][h] = _mm_srai_epi16(_mm_sub_epi16(e, covered_terms<H>(terms.g + at)), 1);
            out[2][h] = _mm_srai_epi16(_mm_add_epi16(e, covered_terms<H>(terms.b + at)), 1);
        }
        int i = 8 * row;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(r + i), _mm_packus_epi16(out[0][0], out[0][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(g + i), _mm_packus_epi16(out[1][0], out[1][1]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(b + i), _mm_packus_epi16(out[2][0], out[2][1]));
    }
}

// Block k of a subsampled MCU; false for a layout this form does not know.
bool convert_subsampled(const int16_t* y, const chroma_terms& terms, int sampling_code, int k,
                        uint8_t* r, uint8_t* g, uint8_t* b) {
    switch (sampling_code) {
        case 8:
            convert_covered<2, 1>(y, terms, 0, 4 * k, r, g, b);
            return true;
        case 13:
            convert_covered<4, 1>(y, terms, 0, 2 * k, r, g, b);
            return true;
        case 19:
            convert_covered<2, 2>(y, terms, 4 * (k / 2), 4 * (k % 2), r, g, b);
            return true;
    }
    return false;
}
#endif

template <packing P>
void write_mcu(const mcu_samples& mcu, const mcu_layout& layout, const strip_rows& strip,
               uint32_t mcu_x, vector_form form) {
    constexpr bool wide = P == packing::rgb || P == packing::bgr;
    const bool vector = form != vector_form::portable;
    chroma_terms terms, block_terms;
#if defined(__x86_64__) || defined(__i386__)
    if (form == vector_form::avx2)
        compute_chroma_terms_avx2(mcu.cb, mcu.cr, terms);
    else
#endif
        if (vector)
        compute_chroma_terms(mcu.cb, mcu.cr, terms);
    else
        compute_chroma_terms_portable(mcu.cb, mcu.cr, terms);
    uint8_t r[64], g[64], b[64];
    for (int k = 0; k < layout.blocks; ++k) {
        uint32_t x = mcu_x + uint32_t(layout.x_offset[k]);
        if (x >= strip.width) continue;  // wholly beyond the row's end
        uint32_t n = strip.width - x < 8 ? strip.width - x : 8;
        uint8_t* const* rows = strip.rows + 8 * layout.row_group[k];
        bool spare = x + 10 <= strip.width;  // 4 bytes are less than two pixels of 3 bytes
#if defined(__x86_64__) || defined(__i386__)
        // Hot path where AVX2 is present: whole 24-bit blocks converted and packed at once.
        if (wide && form == vector_form::avx2 && n == 8) {
            convert_place_block24_avx2(mcu.y[k], terms, layout.sampling_code, k, P == packing::rgb,
                                       rows, 3 * size_t(x));
            continue;
        }
#endif
#if defined(__SSE2__)
        if (vector && layout.blocks > 1 &&
            convert_subsampled(mcu.y[k], terms, layout.sampling_code, k, r, g, b)) {
            place_block<P>(r, g, b, rows, x, n, spare, true);
            continue;
        }
#endif
        const chroma_terms* t = &terms;
        if (layout.blocks > 1) {
            upsample_chroma(terms.r, layout.sampling_code, k, block_terms.r);
            upsample_chroma(terms.g, layout.sampling_code, k, block_terms.g);
            upsample_chroma(terms.b, layout.sampling_code, k, block_terms.b);
            t = &block_terms;
        }
        if (vector)
            convert_with_terms(mcu.y[k], *t, r, g, b);
        else
            convert_with_terms_portable(mcu.y[k], *t, r, g, b);
        place_block<P>(r, g, b, rows, x, n, spare, vector);
    }
}

}  // namespace

int output_bytes_per_pixel(int pixel_format) {
    switch (pixel_format) {
        case MONO_8:
        case JPG_8:
        case MONO_8_NEG:
            return 1;
        case RGB_565:
        case RGB_555:
            return 2;
        case RGB_888:
        case JPG_24:
        case BGR_888:
            return 3;
        default:
            return 0;
    }
}

void write_colour_mcu_in(vector_form form, const mcu_samples& mcu, int sampling_code,
                         int pixel_format, const strip_rows& strip, uint32_t mcu_x) {
    const mcu_layout* layout = layout_for(sampling_code);
    if (!layout) return;
#if !defined(__SSE2__)
    if (form == vector_form::sse2) form = vector_form::portable;
#endif
    if (form == vector_form::avx2 && !cpu_has_avx2()) form = best_vector_form();
    switch (pixel_format) {
        case RGB_565:
            write_mcu<packing::rgb565>(mcu, *layout, strip, mcu_x, form);
            break;
        case RGB_555:
            write_mcu<packing::rgb555>(mcu, *layout, strip, mcu_x, form);
            break;
        case RGB_888:
        case JPG_24:
            write_mcu<packing::rgb>(mcu, *layout, strip, mcu_x, form);
            break;
        case BGR_888:
            write_mcu<packing::bgr>(mcu, *layout, strip, mcu_x, form);
            break;
        default:
            break;
    }
}

void write_colour_mcu(const mcu_samples& mcu, int sampling_code, int pixel_format,
                      const strip_rows& strip, uint32_t mcu_x) {
    write_colour_mcu_in(best_vector_form(), mcu, sampling_code, pixel_format, strip, mcu_x);
}

void write_grey_block(const int16_t y[64], const strip_rows& strip, uint32_t x) {
    if (x >= strip.width) return;
    uint32_t n = strip.width - x < 8 ? strip.width - x : 8;
#if defined(__SSE2__)
    if (n == 8) {
        // Hot path: Y + 128 with 16-bit saturation (any value it saturates lies beyond 0..255
        // either way), then packed to bytes with the same limits, two rows per register.
        const __m128i offset = _mm_set1_epi16(128);
        for (int row = 0; row < 8; row += 2) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 8 * row));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + 8 * row + 8));
            __m128i p = _mm_packus_epi16(_mm_adds_epi16(a, offset), _mm_adds_epi16(b, offset));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(strip.rows[row] + x), p);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(strip.rows[row + 1] + x),
                             _mm_srli_si128(p, 8));
        }
        return;
    }
#endif
    for (int row = 0; row < 8; ++row) {
        uint8_t* out = strip.rows[row] + x;
        const int16_t* in = y + 8 * row;
        for (uint32_t c = 0; c < n; ++c) {
            int32_t v = in[c] + 128;
            out[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    }
}

}  // namespace zj
