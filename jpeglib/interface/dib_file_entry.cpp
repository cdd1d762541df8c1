// JDLL_WRITEDIBTOFILE: a packed DIB held in memory saved as a BMP file.
#include "formats/output_file.h"
#include "interface/entry_guard.h"
#include "zivojpeg.h"

extern "C" int16_t JDLL_WRITEDIBTOFILE(const BITMAPINFOHEADER* dib, const char* name) {
    return zj::guarded(int16_t(-1), [&] { return zj::write_dib_to_file(dib, name); });
}
