/*
 * Turns a message value into a text and a status code by using its numeric value as an index into
 * one constant table. Both forms of fail look the row up through entry_of, put its text in the
 * message buffer and return its status, so the caller can pass that result straight on. Since
 * nothing but position links a row to its enumerator, the two lists must be edited together.
 */
#include "state/messages.h"

#include "state/library_state.h"
#include "zivojpeg.h"

namespace zj {

namespace {

// In the order of the enumeration; the static_assert below keeps the two together.
constexpr message_entry table[] = {
    {"\t  Memory Allocation Error  - abort\n", JPEG_SYSTEM_ERROR},
    {"  Memory Allocation Error  - abort\n", JPEG_SYSTEM_ERROR},
    {"  jpeg_control.src_type is unsupported  - abort\n", JPEG_UNSUPPORTED},
    {"  jpeg_control.src_type is unsupported  - abort\n", JPEG_BAD_SOURCE},
    {"  jpeg_control.dst_type is invalid - abort\n", JPEG_UNSUPPORTED},
    {"  jpeg_control.src_type Error - abort\n", JPEG_UNSUPPORTED},
    {"  Application Buffer(s) Inadequate  - abort\n", JPEG_BUFFER_OVERFLOW},
    {"  Unsupported Conversion - abort\n", JPEG_UNSUPPORTED},
    {"  Memory DIB Allocation Error  - abort\n", JPEG_SYSTEM_ERROR},
    {"  abort - buffer not allocated \n", JPEG_SYSTEM_ERROR},
    {"  jpeg_control is missing - abort\n", JPEG_SYSTEM_ERROR},
    {"  Unexpected Exception - abort\n", JPEG_SYSTEM_ERROR},
    {"  abort - unable to open file: ", JPEG_FILE_ACCESS},
    {"  abort - unable to open: ", JPEG_FILE_ACCESS},
    {"  abort - unable to read file: ", JPEG_FILE_ACCESS},
    {"  abort - premature end of data in file: ", JPEG_EARLY_END},
    {"  File format unsupported for file", JPEG_UNSUPPORTED},
    {"  abort - Subsampling not supported in file: ", JPEG_UNSUPPORTED},
    {"  abort - unsupported file format in file: ", JPEG_UNSUPPORTED},
    {"  abort - header invalid in file: ", JPEG_BAD_DATA},
    {"  abort - invalid JPEG/JFIF file: ", JPEG_BAD_DATA},
    {"  abort - unexpected contents in file: ", JPEG_BAD_DATA},
    {"  No Image - Abbreviated format table data in file: ", JPEG_OK},
    {"  abort - unable to open JPEG output file: ", JPEG_FILE_ACCESS},
    {"  abort - arithmetic-coded JPEG not supported in file: ", JPEG_UNSUPPORTED},
    {"  abort - lossless JPEG not supported in file: ", JPEG_UNSUPPORTED},
    {"  abort - hierarchical JPEG not supported in file: ", JPEG_UNSUPPORTED},
    {"  abort - 12-bit JPEG not supported in file: ", JPEG_UNSUPPORTED},
    {"  abort - four-component (CMYK/YCCK) JPEG not supported in file: ", JPEG_UNSUPPORTED},
    {"  Memory Allocation Error (coefficient buffer) - abort in file: ", JPEG_SYSTEM_ERROR},
    {"  abort - invalid filename / 3 char extension required: ", JPEG_BAD_SOURCE},
    {"  abort - unable to decode file header: ", JPEG_BAD_HEADER},
    {"  abort - invalid file header: ", JPEG_BAD_HEADER},
    {"  abort - invalid filename: ", JPEG_BAD_DESTINATION},
    {"  abort - invalid destination: ", JPEG_BAD_DESTINATION},
    {"  abort - unable to encode file header: ", JPEG_UNSUPPORTED},
    {"  abort - unable to encode file header: ", JPEG_BAD_DESTINATION},
    {"  abort - conversion unsupported to file: ", JPEG_UNSUPPORTED},
    {"  abort - unable to write file: ", JPEG_FILE_ACCESS},
    {"Expanding", JPEG_OK},
    {"  expanding hi-res image ", JPEG_OK},
    {"  expanding medium-res image ", JPEG_OK},
    {"  expanding lo-res image ", JPEG_OK},
};
// Only the count is checked: expanding_lo_res is 42, so 43 rows are required. Two swapped rows
// would still compile, and a message added after expanding_lo_res needs this line changed too.
static_assert(sizeof table / sizeof table[0] == size_t(message::expanding_lo_res) + 1,
              "one row per message");

}  // namespace

const message_entry& entry_of(message m) {
    // There is no range check, so m must be a declared enumerator. For example, no_read_function
    // is 3 and picks the fourth row, which has the same text as row 2 but JPEG_BAD_SOURCE as its
    // status.
    return table[size_t(m)];
}

// Suits rows whose text carries its own line break. The status comes from the row, so a JPEG_OK
// row returns JPEG_OK.
int16_t fail(message m) {
    message_set(text_of(m));
    return status_of(m);
}

// Suits rows whose text leads up to a file name, such as those ending in a colon and a space.
int16_t fail(message m, const char* name) {
    message_compose(text_of(m), name);
    return status_of(m);
}

}  // namespace zj
