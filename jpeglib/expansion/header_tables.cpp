/*
 * Loads the decoder's shared Huffman and quantisation tables, either from a parsed header or from
 * the built-in defaults. Both routes pass each Huffman definition through one dispatcher, which
 * picks the DC or AC derivation and the slot from the class byte.
 */
#include "expansion/header_tables.h"

#include <cstring>

#include "decode/huffman.h"
#include "decode/quant_tables.h"
#include "formats/header_templates.h"

namespace zj {

namespace {

static_assert(dc_symbol_limit == dc_capacity && ac_symbol_limit == ac_capacity,
              "the parser refuses tables the decoder's cannot hold");

void install_huffman_table(uint8_t class_and_id, const uint8_t* bits_and_values, int count) {
    switch (class_and_id) {
        case 0x00:
            derive_dc_table(bits_and_values, count, 0);
            break;
        case 0x01:
            derive_dc_table(bits_and_values, count, 1);
            break;
        case 0x10:
            derive_ac_table(bits_and_values, count, 0);
            break;
        default:
            derive_ac_table(bits_and_values, count, 1);
            break;
    }
}

}  // namespace

void install_header_tables(const header_tables& tables) {
    for (int i = 0; i < tables.huffman_read; ++i) {
        const huffman_table_definition& t = tables.huffman[i];
        install_huffman_table(t.class_and_id, t.bits_and_values, t.count);
    }
    // The scan set-up reads quant_tables when it builds each component's natural-order copy, so
    // this has to run before that step.
    for (int id = 0; id < quant_table_count; ++id)
        if (tables.quant[id].defined)
            std::memcpy(quant_tables[id], tables.quant[id].values, sizeof quant_tables[id]);
}

void install_default_huffman_tables() {
    uint32_t size = 0;
    const uint8_t* at = default_huffman_tables(&size);
    const uint8_t* end = at + size;
    while (at < end) {
        int count = 0;
        // A record is the class byte, 16 code-length counts, then the values, so the counts start
        // at index 1. Counts adding up to 12 make a record of 17 + 12 = 29 bytes.
        for (int i = 1; i <= 16; ++i) count += at[i];
        install_huffman_table(at[0], at + 1, count);
        at += 17 + count;
    }
}

void install_default_tables() {
    install_default_huffman_tables();
    scale_quant_table(base_luma_quant, 0, quant_tables[0]);
    for (int id = 1; id < quant_table_count; ++id)
        scale_quant_table(base_chroma_quant, 0, quant_tables[id]);
}

}  // namespace zj
