// The compact-file path: the input is taken as a compact JPEG file (16-byte header and
// entropy-coded data); the target ends it with EOI, queries it and expands it into a memory DIB.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/kernel.h"
#include "zivojpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_dir() + "/compact.jpg";
    std::vector<uint8_t> file(data, data + size);
    file.push_back(0xFF);
    file.push_back(0xD9);
    fuzz::write_file(name, file.data(), file.size());

    jpeg_control ctl = {};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(name.c_str());
    if (jpeg_dll_query(&ctl) != 0 || ctl.content != CONTENT_IMAGE) return 0;
    if (uint32_t(ctl.width) * ctl.height > fuzz::max_expanded_pixels) return 0;
    HGLOBAL out = JDLL_EXPNFILETODIB(name.c_str(), 0);
    if (out) GlobalFree(out);
    return 0;
}
