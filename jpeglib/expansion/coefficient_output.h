// The output pass of the extended decoder: the coefficient buffer turned into strips of rows
// MCU row by MCU row through the baseline's inverse DCT, replicating upsampling and colour
// conversion, and each strip delivered to the destination, with the abort and meter calls of
// the second pass.
#pragma once

#include <cstdint>

#include "decode/coefficient_buffer.h"
#include "expansion/extended_expansion.h"

namespace zj {

// Makes and delivers every strip of the layout; returns the status (0, 10 aborted, or the
// destination's failure).
int16_t output_coefficients(extended_request& request, const extended_frame& frame,
                            const coefficient_buffer& buffer);

}  // namespace zj
