// What the tool says about a file the library refused: the status texts, and a plain account of
// JPEG frames the library does not expand (progressive, arithmetic-coded, 12-bit, CMYK, RGB),
// which the library itself reports only as an invalid header, invalid data or an unsupported
// format.
#pragma once

#include <string>

// The text of a status code 0..10 ("Unknown status" for any other value).
const char* status_text(int status);

// When the JPEG stream in `path` has a frame the library cannot expand, one line (ending in a
// line break) that names it; otherwise an empty string. Reads the file's marker segments up to
// the first scan (nothing of a name that leads to no regular file).
std::string unsupported_frame_note(const char* path);
