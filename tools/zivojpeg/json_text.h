// JSON text for the tool's --json output.
#pragma once

#include <string>

// `bytes` as a JSON string, quotes included. Valid UTF-8 goes over as it is, with the quote,
// the backslash and control bytes escaped; a byte that is not part of valid UTF-8 (file names
// are bytes) becomes the lone surrogate \udcXX for its value XX, as Python's surrogateescape
// reads it, so that os.fsencode gives back the original name.
std::string json_string(const std::string& bytes);
