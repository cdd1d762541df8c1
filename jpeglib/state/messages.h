// The library's message texts, each with the status code its failure ends a request with: the
// one table the library composes its messages from and the tests compare them with. A failure
// composes its text (for a file problem followed by the name and a line break) in the message
// buffer where it is found and hands the status back as its result, up to the entry that stores
// it in the control block.
#pragma once

#include <cstdint>

namespace zj {

enum class message : uint8_t {
    // Entry checks and buffers.
    memory_allocation,        // the table memory could not be had (the expansion's wording)
    memory_allocation_query,  // the same, in the query and the other entries
    src_type_unsupported,     // an expansion's source kind
    no_read_function,         // a SourceFunction without its function
    dst_type_invalid,         // an expansion's destination kind
    src_type_error,           // a query's source kind
    buffers_inadequate,       // the caller's buffers are too small
    unsupported_conversion,   // the output cannot be made from these pixels
    memory_dib_unusable,      // the memory DIB destination cannot take the image
    no_buffer,                // the header reader has no working buffer
    no_control_block,         // an entry was given a null control block
    unexpected_exception,     // an exception (from a callback) ended the call
    // Reading a source.
    unable_to_open_file,  // a source or output file could not be opened
    unable_to_open,       // identification could not reopen a file
    unable_to_read,       // a read of the source failed
    premature_end,        // the source ended inside the entropy-coded data
    // JPEG headers and data.
    foreign_format,         // a file of a foreign format ("hsi1")
    subsampling,            // a sampling the decoder does not decode
    unsupported_format,     // no frame, or a frame or file the library does not decode
    header_invalid,         // a header that breaks the JPEG syntax
    invalid_jpeg,           // a frame without a scan, or data beyond a full buffer
    unexpected_contents,    // an output pixel format the decoder does not produce
    tables_only,            // a note, not a failure: a stream of tables alone
    unable_to_open_tables,  // the tables-only file beside a compact file
    // Extended decoding: the kinds it still refuses, by name.
    arithmetic_coded,    // SOF9 .. SOF15 but DHT and DAC
    lossless,            // SOF3
    hierarchical,        // SOF5 .. SOF7
    twelve_bit,          // precision 12
    four_components,     // CMYK or YCCK
    coefficient_memory,  // the coefficient buffer of a multi-scan image could not be had
    // Identification.
    invalid_name,         // a source name that breaks the extension rules
    undecodable_header,   // recognised, but its header cannot be decoded
    invalid_file_header,  // a raw description's byte list runs past its text
    // Output files.
    invalid_filename,        // a destination name that breaks the rules
    invalid_destination,     // a DestFunction without its function
    cannot_encode,           // a destination the writers cannot encode
    cannot_encode_no_file,   // a description that names no data file
    conversion_unsupported,  // a destination extension no writer has
    unable_to_write,         // a write of the output failed
    // Advisory texts of a running expansion (status 0).
    expanding,
    expanding_hi_res,
    expanding_medium_res,
    expanding_lo_res,
};

struct message_entry {
    const char* text;
    int16_t status;
};

// The table's row of a message.
const message_entry& entry_of(message m);
inline const char* text_of(message m) {
    return entry_of(m).text;
}
inline int16_t status_of(message m) {
    return entry_of(m).status;
}

// Puts the message's text in the message buffer and returns its status.
int16_t fail(message m);
// Puts the message's text, `name` and a line break in the message buffer and returns its status.
int16_t fail(message m, const char* name);

}  // namespace zj
