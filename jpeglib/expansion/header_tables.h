// The decoder's tables from a parsed header. Parsing changes nothing in the decoder; this is the
// one call that installs a stream's Huffman and quantisation tables, made by every expansion and
// by a query made while no expansion runs, so that an image without tables of its own is decoded
// with the tables last loaded (or the defaults).
#pragma once

#include "formats/jpeg_header.h"

namespace zj {

// Makes the stream's tables the decoder's: each Huffman table replaces the one of the class its
// Tc/Th byte names (0x00 DC 0, 0x01 DC 1, 0x10 AC 0, any other AC 1), in the order they came,
// and each quantisation table the one of its Tq. Tables the stream does not carry stay.
void install_header_tables(const header_tables& tables);

// The default Huffman tables (Annex K, from the colour template's DHT).
void install_default_huffman_tables();

// The default tables of an initialisation: the Huffman tables above, and the base quantisation
// tables unscaled (K.1 for Tq 0, K.2 for Tq 1 to 3).
void install_default_tables();

}  // namespace zj
