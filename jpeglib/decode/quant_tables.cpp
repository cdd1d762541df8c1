/*
 * Gives the shared dequantisation tables their single storage.
 */
#include "decode/quant_tables.h"

namespace zj {

// Zero at program start, until tables are installed.
int16_t quant_tables[quant_table_count][64];

}  // namespace zj
