// The header query of one file in the viewer's control block: what the dialogs' panel, their OK
// checks and loading ask the library before anything is expanded.
#pragma once

#include "platform/types.h"

namespace qzk {

// Sets viewer.query_block for a header query of the file `path` (a buffer that outlives the
// request): source file, no buffers, no JFIF record, status 0, and a neutral pixel format, so
// that the output format a previous expansion left (0x812 after a colour DIB) is not tested
// against this file. The fields a query does not set keep the values of the previous request.
void prepare_header_query(const char* path);
// Prepares and runs the header query of `path` with a name the library can hold; the status is
// left in query_block, whose src names `path` again afterwards. A path the library cannot be
// given is not queried: the status is then JPEG_BAD_SOURCE, the reason is shown when `owner` is
// not 0, and the result is false.
bool query_header(HWND owner, const char* path);

}  // namespace qzk
