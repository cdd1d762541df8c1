// PNG files written by the tool itself: the library hands the expanded rows to a row function
// (a DestFunction destination) and libpng encodes them, 8-bit grey for a grey image and 24-bit
// RGB for a colour one. The file is written whole like every output of the library: a new file
// beside the destination (zivo_create_replacement) takes its name only when it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "zivojpeg.h"

// The result of a PNG expansion: the status (0 or a library status code) and, for a failure
// of the tool's own, the message in the library's form ("  abort - ...: NAME\n"); an empty
// message means the library's message buffer holds the account.
struct png_result {
    int16_t status = JPEG_OK;
    std::string message;
};

// Expands the JPEG source of `ctl` into the PNG file `destination`. `ctl` comes from a
// successful query of the source with its buffers in place; `density` is the query's JFIF
// record. Both names are the library's (see library_names).
png_result expand_to_png(jpeg_control& ctl, const jfif_info& density, const char* source,
                         const char* destination);
