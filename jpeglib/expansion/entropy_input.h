// The entropy-coded input of an expansion: the bit reader over the source reader's working
// buffer, the refills that keep it topped up, and the check that it has not run past the data
// the source delivered. Shared by the scan loop and the extended decoder's scans.
#pragma once

#include <cstdint>

#include "decode/bit_reader.h"
#include "formats/source_reader.h"

namespace zj {

// Starts the reader at `offset` of the source's buffer, before bit `bit_index`; it sees only
// the bytes the source delivered (zeros beyond them).
void start_entropy_reader(source_reader& in, bit_reader& reader, uint32_t offset, int bit_index);

// The entropy-coded data starts where the header reader left the source; when a segment's
// length carried the position past the bytes read, the source is read on to it first.
int16_t first_entropy_input(source_reader& in, bit_reader& reader);

// Moves the unread tail to the front of the buffer and fills the room behind it from the
// source, when fewer than `margin` (or than half the buffer) bytes remain unread: a unit of
// data larger than the margin must still find all its bytes in the buffer. Returns the status
// of a failed read, else 0.
int16_t refill_entropy(source_reader& in, bit_reader& reader, uint32_t margin);

// The status once the reader has gone past the last byte the source delivered: a premature
// end when the source is exhausted, else invalid data (the unit ran past a full buffer); 0
// while it has not.
int16_t check_entropy_reader(const source_reader& in, const bit_reader& reader);

}  // namespace zj
