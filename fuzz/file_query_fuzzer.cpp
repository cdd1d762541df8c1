// Identification, the file query and the library query of a file with one extension (chosen at
// build time: .bmp, .tga, .tif, .hdr or .jpg). The input is the file's content.
#include <string>

#include "fuzz_support.h"
#include "zivojpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_dir() + "/input" ZIVO_FUZZ_EXTENSION;
    fuzz::make_raw_data_file();
    fuzz::write_file(name, data, size);

    file_info info = {};
    jdll_QZFileQuery(name.c_str(), &info);

    jpeg_control ctl = {};
    ctl.src_type = SourceFile;
    ctl.dst_type = DestMemDib;
    ctl.src = const_cast<char*>(name.c_str());
    jpeg_dll_query(&ctl);
    return 0;
}
