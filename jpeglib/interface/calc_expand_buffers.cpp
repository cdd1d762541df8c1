// jdll_CalcExpandBuffers: the working-buffer sizes of an expansion to a DIB.
#include "expansion/buffer_sizes.h"
#include "interface/entry_guard.h"
#include "interface/initialisation.h"

extern "C" int16_t jdll_CalcExpandBuffers(jpeg_control* ctl, uint32_t source_length) {
    return zj::guarded_request(ctl, [source_length](jpeg_control* request) -> int16_t {
        if (!zj::init_guard()) return JPEG_SYSTEM_ERROR;
        return zj::compute_buffer_sizes(request, source_length);
    });
}
