// One expansion of the expand command: a JPEG file queried, its buffers laid out, and the image
// written by the library (BMP, TIFF, Targa, HDR: the destination's extension chooses) or by the
// tool's PNG writer (a .png destination), with its report when it fails.
#pragma once

#include <cstdint>
#include <string>

class library_names;

// How one expansion ended: the status, the pixels written (0 on failure) and, on failure, the
// account in the library's form (the library's message, or the tool's own for a PNG file).
struct expansion_result {
    int16_t status = 0;
    uint64_t pixels = 0;
    std::string message;
};

// True when `destination` names a PNG file (extension .png in any letter case).
bool is_png_name(const std::string& destination);

// Expands `source` into `destination`, both as the library takes them (library_names).
expansion_result expand_one(const char* source, const char* destination);

// Shows the progress of the running expansion on the standard error (a terminal's).
void show_expansion_progress(bool on);

// Turns the library's extended decoding on for the expansions that follow (progressive,
// multi-scan and any-sampling files), or off (--baseline-only: the library's own refusals).
void use_extended_decoding(bool on);

// The report of a failed expansion on the standard error, as one write so that the reports of
// several worker processes do not mix: the status line, then the message in the user's names
// (`names`, `shown` for the source) and the account of a frame the library does not expand.
// `stopped_output` is the output a stop left unwritten.
void report_failure(const library_names& names, const std::string& shown_source,
                    const std::string& stopped_output, const expansion_result& result);
