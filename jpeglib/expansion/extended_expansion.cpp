#include "expansion/extended_expansion.h"

#include "expansion/coefficient_output.h"
#include "expansion/coefficient_scans.h"
#include "state/messages.h"

namespace zj {

namespace {

// The frame's geometry and component identifiers; the status of a frame whose identifiers
// repeat (no scan could name its components apart).
int16_t describe_frame(const extended_request& r, extended_frame& f) {
    const frame_header& frame = r.header.frame;
    int count = frame.component_count == 3 ? 3 : 1;
    int h[max_frame_components], v[max_frame_components];
    for (int c = 0; c < count; ++c) {
        f.ids[c] = frame.components[c].id;
        h[c] = frame.components[c].horizontal_sampling;
        v[c] = frame.components[c].vertical_sampling;
        for (int d = 0; d < c; ++d)
            if (f.ids[d] == f.ids[c]) return fail(message::header_invalid, r.source.name);
    }
    f.geometry = geometry_for(frame.samples_per_line, frame.lines, count, h, v);
    return 0;
}

}  // namespace

int16_t expand_extended(extended_request& request) {
    extended_frame frame;
    if (int16_t status = describe_frame(request, frame)) return status;
    // Blocks can be handed over as the scan loop lays them out only for a sampling code.
    if (request.dest.output_format == RAW_BLOCKS && request.ctl->sampling == SAMPLING_ANY)
        return fail(message::unsupported_conversion);
    coefficient_buffer buffer;
    if (!buffer.allocate(frame.geometry))
        return fail(message::coefficient_memory, request.source.name);
    if (int16_t status = decode_scans(request, frame, buffer)) return status;
    // A component no scan named keeps coefficients (and a table) of zeros: mid-grey samples.
    return output_coefficients(request, frame, buffer);
}

}  // namespace zj
