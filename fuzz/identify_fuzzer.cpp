// File identification of a file with each extension the library knows and one it does not. The
// first input byte chooses the extension; the rest is the file's content. A raw description
// names its data file; the seeds name one that is there, so the reader goes on to the data file.
#include <string>

#include "formats/identify.h"
#include "fuzz_support.h"
#include "platform/kernel.h"
#include "state/library_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const extensions[] = {".bmp", ".tga", ".tif", ".hdr",
                                             ".jpg", ".sv1", ".dat", ""};
    fuzz::make_raw_data_file();
    const std::string path = fuzz::scratch_dir() + "/in" + extensions[data[0] % 8];
    fuzz::write_file(path, data + 1, size - 1);

    char name[zj::name_capacity] = {};
    path.copy(name, sizeof name - 1);
    file_info info = {};
    zj::message_clear();
    HFILE handle;
    int16_t status = zj::identify_file(name, &info, &handle);
    if (handle != HFILE_ERROR) {
        _lclose(handle);
    } else if (status < 1 || status > 10) {
        __builtin_trap();  // every refusal carries one of the library's status codes
    }
    return 0;
}
