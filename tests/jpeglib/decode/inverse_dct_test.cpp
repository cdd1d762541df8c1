// The inverse DCT: the described single-coefficient blocks, and the product against the
// table-driven reference on random blocks including values beyond the tables' range.
#include "decode/inverse_dct.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>

#include "decode/cpu_features.h"
#include "decode/table_memory.h"
#include "reference_forms.h"

namespace {

using namespace zj;
using namespace zj_test;

class InverseDct : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(allocate_tables());
        lock_tables();
        fill_decoder_tables();
        ASSERT_NE(table_base(), nullptr);
    }
    void TearDown() override { unlock_tables(); }
};

TEST_F(InverseDct, SingleCoefficientBlocks) {
    struct {
        const char* name;
        int zigzag_index;
        int16_t coefficient;
        int16_t quant;
        int16_t rows[2][8];  // output rows 0-3 all equal rows[0], rows 4-7 all equal rows[1]
    } cases[] = {
        {"DC 8 gives 1 everywhere", 0, 8, 1, {{1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1}}},
        {"DC -8 gives -1 everywhere",
         0,
         -4,
         2,
         {{-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}}},
        // Row pass gives 69 59 39 14 | -14 -40 -59 -70: the first half rounded, the second
        // floored; the column pass does the same again over the rows.
        {"x1 only: first outputs rounded, last floored",
         1,
         50,
         2,
         {{17, 15, 10, 4, -3, -10, -15, -17}, {17, 14, 9, 3, -4, -10, -15, -18}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int16_t coefficients[64] = {}, quant[64];
        for (auto& q : quant) q = c.quant;
        coefficients[c.zigzag_index] = c.coefficient;
        int16_t out[64], ref[64];
        inverse_dct(out, quant, coefficients);
        reference_inverse_dct(ref, quant, coefficients, table_base());
        int16_t portable[64];
        inverse_dct_portable(portable, quant, coefficients);
        EXPECT_EQ(0, std::memcmp(portable, out, sizeof out));
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(out[8 * r + i], c.rows[r / 4][i]) << r << "," << i;
                EXPECT_EQ(ref[8 * r + i], c.rows[r / 4][i]) << r << "," << i;
            }
    }
}

// Zigzag index of natural position n.
int zigzag_of(int n) {
    for (int k = 0; k < 64; ++k)
        if (natural_order[k] == n) return k;
    return 0;
}

TEST_F(InverseDct, ProductEqualsReferenceOnRandomBlocks) {
    std::mt19937 rng(42);
    auto pick = [&](int lo, int hi) { return int(rng() % uint32_t(hi - lo + 1)) + lo; };
    int16_t coefficients[64], quant[64], out[64], ref[64];
    const int blocks = 1400000;
    // Every form this processor can run is held to the reference; say when one cannot be.
    const bool avx2 = cpu_has_avx2();
    if (!avx2) std::printf("this processor has no AVX2: its form is not checked here\n");
    for (int b = 0; b < blocks; ++b) {
        int kind = b % 8;
        // Quantisation: ordinary tables, unit tables, or any 16-bit values.
        for (int k = 0; k < 64; ++k)
            quant[k] = int16_t(kind >= 5 ? pick(-32768, 32767) : kind == 4 ? 1 : pick(1, 255));
        std::memset(coefficients, 0, sizeof coefficients);
        switch (kind) {
            case 0:  // sparse, as in photographs
            case 4: {
                int n = pick(1, 10);
                for (int i = 0; i < n; ++i) coefficients[pick(0, 63)] = int16_t(pick(-60, 60));
                coefficients[0] = int16_t(pick(-1024, 1023));
                break;
            }
            case 1:  // dense within the baseline range
                for (auto& c : coefficients) c = int16_t(pick(-2047, 2047));
                break;
            case 2:  // extreme values
                for (auto& c : coefficients)
                    c = int16_t(pick(0, 3) == 0 ? 0 : pick(0, 1) ? 32767 : -32768);
                break;
            case 3:  // row-pass values just beyond the tables
                for (int i = 0; i < 8; ++i) coefficients[pick(0, 63)] = int16_t(pick(-400, 400));
                break;
            case 5:
                for (auto& c : coefficients) c = int16_t(pick(-32768, 32767));
                break;
            case 7: {  // any values within the first 4 rows, the first 4 columns, or both
                int shape = pick(0, 2);
                for (int n = 0; n < 64; ++n) {
                    int r = n / 8, c = n % 8;
                    bool inside = shape == 0 ? r < 4 : shape == 1 ? c < 4 : r < 4 && c < 4;
                    if (inside && pick(0, 2))
                        coefficients[zigzag_of(n)] = int16_t(pick(-32768, 32767));
                }
                break;
            }
            default:  // DC only, any value
                coefficients[0] = int16_t(pick(-32768, 32767));
                break;
        }
        inverse_dct(out, quant, coefficients);
        reference_inverse_dct(ref, quant, coefficients, table_base());
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "block " << b << " kind " << kind;
        inverse_dct_portable(out, quant, coefficients);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "portable, block " << b;
        int16_t natural_c[64], natural_q[64];
        for (int k = 0; k < 64; ++k) natural_c[natural_order[k]] = coefficients[k];
        natural_quant(quant, natural_q);
        inverse_dct_natural(out, natural_q, natural_c);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "natural order, block " << b;
        inverse_dct_natural_portable(out, natural_q, natural_c);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "natural portable, block " << b;
#if defined(__x86_64__) || defined(__i386__)
        inverse_dct_natural_sse2(out, natural_q, natural_c);
        ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "SSE2, block " << b;
        if (avx2) {
            inverse_dct_natural_avx2(out, natural_q, natural_c);
            ASSERT_EQ(0, std::memcmp(out, ref, sizeof out)) << "AVX2, block " << b;
        }
#endif
    }
}

}  // namespace
