// The library's extended decoding: the SourceFunction target (every destination kind and pixel
// format, chosen by the first input byte) run with extended decoding on, so that progressive,
// multi-scan and any-sampling streams are decoded and baseline ones keep the scan loop.
#include "zivojpeg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    jdll_SetExtendedDecoding(EXTENDED_DECODING_ON);
    return 0;
}
