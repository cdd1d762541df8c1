/*
 * Expands one file in two steps that share a control block: a query fills in the picture's size
 * and buffer needs, then the expansion runs, through the library's own writer or, for a .png name,
 * through expand_to_png. The decoding and progress settings are process-wide and must be made
 * before expand_one is called. A failure comes back as a status with a message, which
 * report_failure turns into the user's text.
 */
#include "expansion.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "diagnosis.h"
#include "interruption.h"
#include "library_names.h"
#include "png_output.h"
#include "zivojpeg.h"

namespace {

// Kept here because report_failure needs it to tell which frames count as unsupported.
bool extended_decoding = true;  // the library's setting, as use_extended_decoding left it

bool show_progress = false;
// Tells expand_one whether a bar was left on the line and needs a line break after it.
bool progress_drawn = false;

// Draws "[#####.....]  50%" on stderr; the library's final call reports (100, 100).
int16_t draw_progress(uint16_t done, uint16_t total, uint32_t) {
    // The test of `total` also guards the division below.
    if (!show_progress || total == 0) return 0;
    constexpr int width = 40;
    // For 50 of 200 this gives 25 percent, which fills 10 of the 40 cells.
    unsigned percent = done >= total ? 100u : done * 100u / total;
    int filled = static_cast<int>(percent * width / 100);
    // The carriage return redraws the bar in place. The precisions cut both strings to length, so
    // each must hold at least `width` characters.
    std::fprintf(stderr, "\r[%.*s%.*s] %3u%%", filled, "########################################",
                 width - filled, "........................................", percent);
    progress_drawn = true;
    return 0;
}

// Buffers laid out as the library expects them: a strip of JPEG_SPLIT_STRIP_SIZE bytes or more
// is given as a table of 8 block pointers.
struct expand_buffers {
    std::vector<uint8_t> input, strip;
    void* table[8] = {};
};

// Needs the sizes that the query stored in `ctl`, and leaves `ctl` pointing into `buffers`, which
// must outlive the expansion.
void lay_out_buffers(jpeg_control& ctl, expand_buffers& buffers) {
    buffers.input.resize(ctl.in_buf_size);
    buffers.strip.resize(ctl.strip_buf_size);
    ctl.in_buf = buffers.input.data();
    ctl.strip_buf = buffers.strip.data();
    if (ctl.strip_buf_size >= JPEG_SPLIT_STRIP_SIZE) {
        // Rounded up so that eight blocks cover the strip: a size of 8n + 1 gives blocks of n + 1
        // bytes. The pointers are taken after the resize, which may move the data.
        size_t block = (ctl.strip_buf_size + 7) / 8;
        buffers.strip.resize(block * 8);
        for (int i = 0; i < 8; ++i) buffers.table[i] = buffers.strip.data() + i * block;
        ctl.strip_buf = buffers.table;
    }
}

expansion_result expand_queried(jpeg_control& ctl, const jfif_info& density, const char* source,
                                const char* destination) {
    if (is_png_name(destination)) {
        png_result png = expand_to_png(ctl, density, source, destination);
        return {png.status, 0, png.message};
    }
    // The block still carries the query's settings, a memory DIB as destination and the density
    // record, so these are replaced before the second call.
    ctl.dst_type = DestFile;
    ctl.dst = const_cast<char*>(destination);
    ctl.status = JPEG_OK;
    ctl.info = nullptr;
    jpeg_dll_expand(&ctl);
    return {ctl.status, 0, ""};
}

}  // namespace

// The dot must lie in the last path component, so "out.png/a" is no PNG name; the case of the
// extension does not matter.
bool is_png_name(const std::string& destination) {
    size_t dot = destination.rfind('.');
    size_t slash = destination.rfind('/');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1) &&
           strcasecmp(destination.c_str() + dot, ".png") == 0;
}

// Sets the variable and the library together; changing one alone would make the failure notes
// disagree with the decoding.
void use_extended_decoding(bool on) {
    extended_decoding = on;
    jdll_SetExtendedDecoding(on ? EXTENDED_DECODING_ON : EXTENDED_DECODING_OFF);
}

void show_expansion_progress(bool on) {
    show_progress = on;
    jdll_RegisterMeterProc(on ? draw_progress : nullptr, 0);
}

expansion_result expand_one(const char* source, const char* destination) {
    jpeg_control ctl;
    // Zeroes the fields that the query setup below does not assign.
    std::memset(&ctl, 0, sizeof ctl);
    jfif_info density{};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(source);
    ctl.info = &density;
    expansion_result result;
    if (jpeg_dll_query(&ctl) != JPEG_OK) {
        result.status = ctl.status;
    } else if (ctl.content != CONTENT_IMAGE) {
        result.status = JPEG_UNSUPPORTED;
    } else {
        expand_buffers buffers;
        lay_out_buffers(ctl, buffers);
        ctl.src_type = SourceFile;
        ctl.src = const_cast<char*>(source);
        // Reset for each file, so that an earlier file's bar causes no stray line break.
        progress_drawn = false;
        result = expand_queried(ctl, density, source, destination);
        if (progress_drawn) std::fputc('\n', stderr);
    }
    // The width is widened before the multiplication, so the product is formed in 64 bits. On
    // failure a message already set, such as one from the PNG path, is kept in preference to the
    // library's last one.
    if (result.status == JPEG_OK)
        result.pixels = uint64_t(ctl.width) * ctl.height;
    else if (result.message.empty() && result.status != JPEG_ABORTED)
        result.message = jdll_GetLastMessage();
    return result;
}

void report_failure(const library_names& names, const std::string& shown_source,
                    const std::string& stopped_output, const expansion_result& result) {
    std::string report = "zivojpeg expand: " + shown_source + ": " + status_text(result.status) +
                         " (status " + std::to_string(result.status) + ")\n";
    if (result.status == JPEG_ABORTED) {
        // The library composes no message for an abort (its buffer still holds the advisory
        // text of the running expansion): the account is the tool's.
        const char* signal = interrupting_signal();
        report += std::string("  stopped by ") + (signal ? signal : "request") + "; " +
                  stopped_output + " was not written\n";
    } else {
        std::string message = names.in_user_terms(result.message);
        if (!message.empty()) report += message + (message.back() == '\n' ? "" : "\n");
        // Reads the source again under the name the library was given, and adds nothing when no
        // unsupported frame is found.
        report += unsupported_frame_note(names[0], extended_decoding);
    }
    // Flushing first keeps earlier buffered text ahead of the report, which then goes out in one
    // write call so that reports of parallel workers do not mix piece by piece.
    std::fflush(stderr);
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, report.data(), report.size());
}
