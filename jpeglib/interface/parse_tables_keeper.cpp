/*
 * Copies the live decoding tables into one static record while lib.busy is set, and writes them
 * back on request. The two calls work as a pair around a header parse: keep before it, restore
 * after it.
 */
#include "interface/parse_tables_keeper.h"

#include <cstring>

#include "decode/huffman.h"
#include "interface/library_state.h"

namespace zj {

namespace {

// One copy suffices: the library is single-threaded and a query does not nest in a query.
struct expansion_tables {
    bool kept = false;
    dc_huffman_table dc[2];
    ac_huffman_table ac[2];
    int16_t luma_quant[64];
    int16_t chroma_quant[64];
    uint16_t restart_interval;
    int16_t status;
};

expansion_tables kept_tables;

}  // namespace

void keep_expansion_tables() {
    // Assigned on every call, so a keep made with no expansion running also discards an older
    // record and turns the following restore into a no-op.
    kept_tables.kept = lib.busy;
    if (!kept_tables.kept) return;
    std::memcpy(kept_tables.dc, dc_tables, sizeof kept_tables.dc);
    std::memcpy(kept_tables.ac, ac_tables, sizeof kept_tables.ac);
    std::memcpy(kept_tables.luma_quant, lib.luma_quant, sizeof kept_tables.luma_quant);
    std::memcpy(kept_tables.chroma_quant, lib.chroma_quant, sizeof kept_tables.chroma_quant);
    kept_tables.restart_interval = lib.restart_interval;
    kept_tables.status = lib.status;
}

void restore_expansion_tables() {
    if (!kept_tables.kept) return;
    std::memcpy(dc_tables, kept_tables.dc, sizeof kept_tables.dc);
    std::memcpy(ac_tables, kept_tables.ac, sizeof kept_tables.ac);
    std::memcpy(lib.luma_quant, kept_tables.luma_quant, sizeof kept_tables.luma_quant);
    std::memcpy(lib.chroma_quant, kept_tables.chroma_quant, sizeof kept_tables.chroma_quant);
    lib.restart_interval = kept_tables.restart_interval;
    lib.status = kept_tables.status;
    // Cleared so that a second restore without a new keep cannot overwrite newer tables with old
    // ones.
    kept_tables.kept = false;
}

}  // namespace zj
