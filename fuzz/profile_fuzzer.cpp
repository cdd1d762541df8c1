// The profile-file reader and writer. The input is the file's text. Beyond not crashing, a value
// written must read back unchanged and the file must stay readable.
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "platform/kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string name = fuzz::scratch_dir() + "/qzk.ini";
    fuzz::write_file(name, data, size);

    char value[80];
    GetPrivateProfileString("Zivo JPEG", "FileSrcDir", "none", value, sizeof value, name.c_str());
    GetPrivateProfileInt("Zivo JPEG", "ZoomPercent", 100, name.c_str());
    GetPrivateProfileString("zivo jpeg", "", "", value, 0, name.c_str());

    if (!WritePrivateProfileString("Zivo JPEG", "FileDstDir", "/tmp/out", name.c_str())) return 0;
    GetPrivateProfileString("Zivo JPEG", "FileDstDir", "", value, sizeof value, name.c_str());
    if (std::strcmp(value, "/tmp/out") != 0) __builtin_trap();  // the write must read back
    return 0;
}
