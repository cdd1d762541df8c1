// The tables a header parse replaces (Huffman, quantisation, restart interval, parse status) are
// the ones a running expansion decodes with. A query or file query made from a callback of that
// expansion must leave them as they were, or the rest of the image decodes with another image's
// tables.
#pragma once

namespace zj {

// While an expansion runs: notes the tables before a query's parse. Otherwise does nothing.
void keep_expansion_tables();
// Puts back what keep_expansion_tables noted, if it noted anything.
void restore_expansion_tables();

}  // namespace zj
