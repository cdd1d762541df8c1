#include "expansion/entropy_input.h"

#include "state/messages.h"

namespace zj {

namespace {

// True once the reader has gone past the last byte the source delivered.
bool past_delivered_data(const source_reader& in, const bit_reader& reader) {
    // Every read-ahead byte that still holds unread bits came from before `next`: while
    // `next` less those bytes is short of the delivered data, the position is too.
    size_t held = static_cast<size_t>((reader.count + 7) >> 3);
    if (reader.next < in.valid + held) return false;
    bit_position at = reader_position(reader);
    return at.offset > in.valid || (at.offset == in.valid && at.bit_index != 7);
}

}  // namespace

void start_entropy_reader(source_reader& in, bit_reader& reader, uint32_t offset, int bit_index) {
    reader_start(reader, in.buf, in.valid, offset, bit_index);
}

int16_t first_entropy_input(source_reader& in, bit_reader& reader) {
    while (in.pos > in.valid && !in.exhausted)
        if (!refill_source(in)) return in.failure;
    start_entropy_reader(in, reader, in.pos < in.valid ? in.pos : in.valid, 7);
    return 0;
}

int16_t refill_entropy(source_reader& in, bit_reader& reader, uint32_t margin) {
    if (in.exhausted) return 0;
    // The next byte to take into the read-ahead lies at or after the position: while it is
    // short of the margin, so is the position, and no refill is due.
    if (margin < in.size / 2) margin = in.size / 2;
    if (reader.next + margin < in.size) return 0;
    bit_position at = reader_position(reader);
    if (at.offset == 0 || at.offset + margin < in.size) return 0;
    in.pos = at.offset < in.valid ? uint32_t(at.offset) : in.valid;
    if (!refill_source(in)) return in.failure;
    start_entropy_reader(in, reader, 0, at.bit_index);
    return 0;
}

int16_t check_entropy_reader(const source_reader& in, const bit_reader& reader) {
    if (!past_delivered_data(in, reader)) return 0;
    if (in.exhausted) return fail(message::premature_end, in.name);
    return fail(message::invalid_jpeg, in.name);
}

}  // namespace zj
