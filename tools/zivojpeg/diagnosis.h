// What the tool says about a file the library refused: the status texts, and a plain account of
// JPEG frames the library does not expand (progressive, arithmetic-coded, 12-bit, CMYK, RGB),
// which the library itself (without its extended decoding) reports only as an invalid header,
// invalid data or an unsupported format; and the kind of a JPEG file's frame and its scans.
#pragma once

#include <string>

// The text of a status code 0..10 ("Unknown status" for any other value).
const char* status_text(int status);

// When the JPEG stream in `path` has a frame the library cannot expand, one line (ending in a
// line break) that names it; otherwise an empty string. `extended`: the library's extended
// decoding is on, which expands extended sequential and progressive frames too. Reads the
// file's marker segments up to the first scan (nothing of a name that leads to no regular file).
std::string unsupported_frame_note(const char* path, bool extended);

// For a JPEG stream with a frame, "<kind> (SOFn), <coding>, N scans" (info's Frame field);
// otherwise an empty string. Reads the whole file, following the segments and passing over each
// scan's entropy-coded data to count the scans.
std::string frame_description(const char* path);
