// expand_file: the viewer's one way of running the library's expander. It fills the viewer's
// control block, has the library size the working buffers, allocates them, shows the meter for
// large images (else the wait cursor), expands, frees everything and reports a failure.
#include "expand_file.h"

#include <cstring>

#include "expansion_buffers.h"
#include "header_query.h"
#include "library_names.h"
#include "meter_binding.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "show_message.h"
#include "viewer_state.h"
#include "zivojpeg.h"

namespace qzk {
namespace {

constexpr char kMeterTitle[] = "Expand File";
// The input block's largest size (the library's own limit keeps it far lower).
constexpr uint32_t kLargestInputBlock = 65530;
// Expansions of more than this many times the metering threshold's pixels are metered.
constexpr uint64_t kMeteredMultiple = 3;
constexpr uint16_t kDibColour = PIXEL_BOTTOM_UP | BGR_888;
constexpr uint16_t kDibGrey = PIXEL_BOTTOM_UP | MONO_8;

// Marks the expansion as running for its whole life, so that a command run by the meter's
// message pump does not start another one on the same control block and buffers.
struct running_expansion {
    running_expansion() { viewer.expansion_running = true; }
    ~running_expansion() { viewer.expansion_running = false; }
    running_expansion(const running_expansion&) = delete;
    running_expansion& operator=(const running_expansion&) = delete;
};

// Sets up the control block for the destination: the library writes 3 or 1 bytes per pixel to
// a function (rows in DIB layout) or bottom-up into a memory DIB, and chooses a file's format
// from its extension.
void set_destination(jpeg_control* q, int16_t destination_type, const dib_descriptor* context) {
    const bool colour = (q->colour_kind & 0xFF) == COLOUR_KIND_COLOUR;
    switch (destination_type) {
        case DestFunction:
            q->file_type = colour ? FILE_BMP_24 : FILE_BMP_8;
            q->pixel_format =
                static_cast<uint16_t>((q->pixel_format & 0xFF00) | (colour ? BGR_888 : MONO_8));
            // The caller's context fills the start of user_area; the rest is cleared.
            std::memset(q->user_area, 0, sizeof q->user_area);
            if (context) std::memcpy(q->user_area, context, sizeof *context);
            break;
        case DestMemDib:
            q->file_type = colour ? FILE_BMP_24 : FILE_BMP_8;
            q->pixel_format = colour ? kDibColour : kDibGrey;
            break;
        default:
            break;
    }
}

bool metered(const jpeg_control& q) {
    const uint64_t pixels = uint64_t(q.width) * q.height;
    return pixels > kMeteredMultiple * viewer.metering_threshold;
}

void report_failure(int16_t status) {
    if (status == JPEG_ABORTED)
        show_message(GetFocus(), "Expansion Aborted: \"%s\"", viewer.current_file);
    else
        show_message(GetFocus(), "Expansion Failed: \"%s\"", viewer.current_file);
}

// Hands the library the names it can hold for the source file and the new output file while
// `call` runs; the control block points at the caller's own source and destination again
// afterwards, so nothing is left pointing into the names' scope. False (with its message) when
// a name cannot be given.
template <typename Call>
bool with_library_names(HWND window, const char* source_file, const char* output_file, Call call) {
    jpeg_control& q = viewer.query_block;
    void* source = q.src;
    void* destination = q.dst;
    library_names names(source_file, output_file);
    if (!names.ready()) {
        report_unusable_name(window, names);
        return false;
    }
    if (source_file) q.src = const_cast<char*>(names.name(0));
    if (output_file) q.dst = const_cast<char*>(names.name(1));
    call(&q);
    q.src = source;
    q.dst = destination;
    return true;
}

}  // namespace

int expand_file(HWND window, const char* source, int16_t source_type, void* destination,
                int16_t destination_type, const dib_descriptor* context) {
    // An expansion started from inside a running one would reuse its control block, buffers
    // and meter: it is refused, and nothing is touched.
    if (viewer.expansion_running) return 0;
    running_expansion running;

    // The library writes a file destination whole: a new file beside it that takes its name only
    // when the expansion succeeded, so a failure or Cancel leaves an existing file as it was.
    const char* output_file =
        destination_type == DestFile ? static_cast<const char*>(destination) : nullptr;
    const char* source_file = source_type == SourceFile ? source : nullptr;

    jpeg_control& q = viewer.query_block;
    prepare_header_query(source);
    q.src_type = source_type;
    q.dst_type = destination_type;
    if (!with_library_names(window, source_file, output_file, jpeg_dll_query)) return 0;
    // A query that failed leaves the file type of the last request: only one that succeeded
    // says what the file is.
    if (q.status == JPEG_OK && q.file_type != FILE_JPEG) {
        show_message(window, "Selected file is not JPEG");
        return 0;
    }
    if (q.image_kind == STREAM_TABLES_ONLY) {
        show_message(window, "Abbreviated Format - Table Data");
        return 0;
    }
    // A query that failed would make the expansion return its status at once: nothing is
    // allocated or metered for it.
    if (q.status != JPEG_OK) {
        report_failure(q.status);
        return 0;
    }

    q.dst_type = destination_type;
    q.dst = destination;
    set_destination(&q, destination_type, context);
    jdll_CalcExpandBuffers(&q, 0);
    if (q.in_buf_size > kLargestInputBlock) q.in_buf_size = kLargestInputBlock;
    expansion_buffers buffers;
    if (!allocate_expansion_buffers(&buffers, static_cast<uint16_t>(q.in_buf_size),
                                    q.strip_buf_size)) {
        show_message(GetFocus(), "unable to allocate memory");
        return 0;
    }
    q.in_buf_size = buffers.input_size;
    q.strip_buf_size = strip_buffer_size(buffers);
    q.in_buf = buffers.input_pointer;
    q.strip_buf = strip_buffer_for_library(buffers);

    // The meter is bound with the working directory as the caller left it (the search for the
    // module starts there), before the names' scope changes it.
    HWND meter = 0;
    if (metered(q)) {
        meter = bind_meter_library(kMeterTitle, window, viewer.instance, source);
        if (meter) show_meter();
    }
    if (!meter) SetCursor(LoadCursor(0, IDC_WAIT));
    const bool ran = with_library_names(window, source_file, output_file, jpeg_dll_expand);
    unbind_meter_library(meter);
    SetCursor(LoadCursor(0, IDC_ARROW));
    release_expansion_buffers(&buffers, true, true);
    q.in_buf = nullptr;  // the blocks are gone
    q.strip_buf = nullptr;

    if (!ran) return 0;
    if (q.status == JPEG_OK) return 1;
    report_failure(q.status);
    return 0;
}

}  // namespace qzk
