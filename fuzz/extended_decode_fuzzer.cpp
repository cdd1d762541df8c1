// The library's extended decoding: the query and the full expansion of a JPEG DIB held in memory
// with progressive, multi-scan and any-sampling frames decoded. The input is the JPEG stream;
// the target wraps it in a 24-bit JPEG DIB header and expands it into a new memory DIB.
#include <vector>

#include "fuzz_support.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    std::vector<uint8_t> dib = fuzz::memory_jpeg_dib(data, size);
    auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());

    jpeg_control query = {};
    query.src_type = SourceMemDib;
    query.dst_type = DestMemDib;
    query.src = dib.data();
    if (jpeg_dll_query(&query) != 0 || query.content != CONTENT_IMAGE) return 0;
    if (uint32_t(query.width) * query.height > fuzz::max_expanded_pixels) return 0;

    HGLOBAL out = jdll_ExpnJdibToDib(info, 0);
    if (out) GlobalFree(out);
    return 0;
}
