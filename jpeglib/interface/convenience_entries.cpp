// The convenience entries: a JPEG file to an image file, a JPEG file to a new memory DIB, and a
// JPEG DIB in memory to a new memory DIB. Each queries the source, allocates the library's own
// working buffers, expands and frees them again.
#include <cstring>

#include "interface/entry_guard.h"
#include "interface/working_buffers.h"
#include "platform/kernel.h"
#include "state/library_state.h"
#include "zivojpeg.h"

namespace {

void use_working_buffers(jpeg_control* ctl) {
    ctl->in_buf = zj::work.input;
    ctl->in_buf_size = zj::work.input_size;
    ctl->strip_buf = zj::work.strip;
    ctl->strip_buf_size = zj::work.strip_total;
}

// The sizes the query computed for a DIB destination; the input size is at most 12,288.
bool allocate_for(const jpeg_control& query) {
    uint32_t input = query.in_buf_size > 0xFFFF ? 0xFFFF : query.in_buf_size;
    return zj::allocate_working_buffers(static_cast<uint16_t>(input), query.strip_buf_size);
}

// Shared flow of the two DIB entries: the source is already set in `ctl`.
HGLOBAL expand_to_new_dib(jpeg_control* ctl, uint32_t colours) {
    int16_t src_type = ctl->src_type;
    void* src = ctl->src;
    ctl->dst_type = DestMemDib;
    if (jpeg_dll_query(ctl) != 0) return 0;
    HGLOBAL dib = JDLL_ALLOCRGBDIB(ctl->width, ctl->height,
                                   static_cast<uint16_t>(ctl->bytes_per_pixel * 8), colours);
    if (!dib) return 0;
    if (!allocate_for(*ctl)) {
        GlobalFree(dib);
        return 0;
    }
    ctl->src_type = src_type;
    ctl->src = src;
    ctl->dst_type = DestMemDib;
    ctl->dst = GlobalLock(dib);
    use_working_buffers(ctl);
    ctl->status = 0;
    ctl->info = nullptr;
    jpeg_dll_expand(ctl);
    zj::free_working_buffers();
    GlobalUnlock(dib);
    if (ctl->status == 0) return dib;
    GlobalFree(dib);
    return 0;
}

uint32_t expand_file_to_file(const char* source, const char* destination) {
    if (zj::lib.busy) return 0;  // see JDLL_EXPNFILETODIB
    jpeg_control ctl;
    std::memset(&ctl, 0, sizeof ctl);
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(source);
    if (jpeg_dll_query(&ctl) != 0) return 0;
    if (!allocate_for(ctl)) return 0;
    ctl.src_type = SourceFile;
    ctl.dst_type = DestFile;
    ctl.src = const_cast<char*>(source);
    ctl.dst = const_cast<char*>(destination);
    use_working_buffers(&ctl);
    ctl.status = 0;
    ctl.info = nullptr;

    DWORD start = GetTickCount();
    jpeg_dll_expand(&ctl);
    DWORD elapsed = GetTickCount() - start;
    zj::free_working_buffers();
    if (ctl.status != 0) return 0;
    // Pixels per second; an expansion quicker than the clock's resolution counts as 1 ms, and
    // the product is formed in 64 bits so that large images do not wrap.
    uint64_t rate = uint64_t{ctl.width} * ctl.height * 1000 / (elapsed ? elapsed : 1);
    if (rate == 0) rate = 1;  // 0 means failure
    return rate > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(rate);
}

HGLOBAL expand_file_to_dib(const char* source, uint32_t colours) {
    // Called from a callback of a running expansion: a nested expansion does nothing, and the
    // library's working buffers, which the running one may be using, must not be replaced.
    if (zj::lib.busy) return 0;
    char name[80];
    if (!source || std::strlen(source) > 79) return 0;
    std::strcpy(name, source);
    jpeg_control ctl;
    std::memset(&ctl, 0, sizeof ctl);
    ctl.src_type = SourceFile;
    ctl.src = name;
    return expand_to_new_dib(&ctl, colours);
}

HGLOBAL expand_jpeg_dib_to_dib(const BITMAPINFOHEADER* jpeg_dib, uint32_t colours) {
    if (zj::lib.busy) return 0;  // see JDLL_EXPNFILETODIB
    jpeg_control ctl;
    std::memset(&ctl, 0, sizeof ctl);
    ctl.src_type = SourceMemDib;
    ctl.src = const_cast<BITMAPINFOHEADER*>(jpeg_dib);
    return expand_to_new_dib(&ctl, colours);
}

}  // namespace

extern "C" uint32_t JDLL_EXPNFILETOFILE(const char* source, const char* destination) {
    return zj::guarded(uint32_t(0), [&] { return expand_file_to_file(source, destination); });
}

extern "C" HGLOBAL JDLL_EXPNFILETODIB(const char* source, uint32_t colours) {
    return zj::guarded(HGLOBAL(0), [&] { return expand_file_to_dib(source, colours); });
}

extern "C" HGLOBAL jdll_ExpnJdibToDib(const BITMAPINFOHEADER* jpeg_dib, uint32_t colours) {
    return zj::guarded(HGLOBAL(0), [&] { return expand_jpeg_dib_to_dib(jpeg_dib, colours); });
}
