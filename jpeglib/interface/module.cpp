// The ZIVOJPEG module: its start-up and exit entries and its export table (names in upper case,
// as in a module definition file, with fixed ordinals). GetProcAddress finds an entry by name in
// any letter case or by ordinal.
//
// Ordinals of the library's entries (an entry is listed in the table once it is built):
//   1 LIBMAIN                 9 JDLL_REGISTERABORTPROC      17 JDLL_ALLOCRGBDIB
//   2 WEP                    10 JDLL_REGISTERMETERADVISORY  18 JDLL_GETZIVODEFPAL
//   3 JPEG_DLL_QUERY         11 SHELL_METERPROC             19 JDLL_GETDEFPALINDEX
//   4 JPEG_DLL_QUERYJFIF     12 JDLL_SETMETERPASSES         20 JDLL_CALIBEXPAND
//   5 JPEG_DLL_EXPAND        13 JDLL_WRITEDIBTOFILE         21 JDLL_BUILDRANDOMDIB
//   6 JDLL_CALCEXPANDBUFFERS 14 JDLL_EXPNFILETOFILE         22 JDLL_GETSTATICHUFBUF
//   7 JDLL_QZFILEQUERY       15 JDLL_EXPNFILETODIB          23 JDLL_SEEKFILEPIXELS
//   8 JDLL_REGISTERMETERPROC 16 JDLL_EXPNJDIBTODIB          24 JDLL_GETLASTMESSAGE
//                                                           25 JDLL_SETEXTENDEDDECODING
#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

template <typename F>
FARPROC proc(F* f) {
    return reinterpret_cast<FARPROC>(f);
}

const ZIVO_EXPORT exports[] = {
    {"LIBMAIN", 1, proc(&LIBMAIN)},
    {"WEP", 2, proc(&WEP)},
    {"JPEG_DLL_QUERY", 3, proc(&jpeg_dll_query)},
    {"JPEG_DLL_QUERYJFIF", 4, proc(&JPEG_DLL_QUERYJFIF)},
    {"JPEG_DLL_EXPAND", 5, proc(&jpeg_dll_expand)},
    {"JDLL_CALCEXPANDBUFFERS", 6, proc(&jdll_CalcExpandBuffers)},
    {"JDLL_QZFILEQUERY", 7, proc(&jdll_QZFileQuery)},
    {"JDLL_REGISTERMETERPROC", 8, proc(&jdll_RegisterMeterProc)},
    {"JDLL_REGISTERABORTPROC", 9, proc(&jdll_RegisterAbortProc)},
    {"JDLL_REGISTERMETERADVISORY", 10, proc(&jdll_RegisterMeterAdvisory)},
    {"SHELL_METERPROC", 11, proc(&SHELL_METERPROC)},
    {"JDLL_SETMETERPASSES", 12, proc(&jdll_SetMeterPasses)},
    {"JDLL_WRITEDIBTOFILE", 13, proc(&JDLL_WRITEDIBTOFILE)},
    {"JDLL_EXPNFILETOFILE", 14, proc(&JDLL_EXPNFILETOFILE)},
    {"JDLL_EXPNFILETODIB", 15, proc(&JDLL_EXPNFILETODIB)},
    {"JDLL_EXPNJDIBTODIB", 16, proc(&jdll_ExpnJdibToDib)},
    {"JDLL_ALLOCRGBDIB", 17, proc(&JDLL_ALLOCRGBDIB)},
    {"JDLL_GETZIVODEFPAL", 18, proc(&jdll_GetZivoDefPal)},
    {"JDLL_GETDEFPALINDEX", 19, proc(&jdll_GetDefPalIndex)},
    {"JDLL_CALIBEXPAND", 20, proc(&JDLL_CALIBEXPAND)},
    {"JDLL_BUILDRANDOMDIB", 21, proc(&JDLL_BUILDRANDOMDIB)},
    {"JDLL_GETSTATICHUFBUF", 22, proc(&JDLL_GETSTATICHUFBUF)},
    {"JDLL_SEEKFILEPIXELS", 23, proc(&JDLL_SEEKFILEPIXELS)},
    {"JDLL_GETLASTMESSAGE", 24, proc(&jdll_GetLastMessage)},
    {"JDLL_SETEXTENDEDDECODING", 25, proc(&jdll_SetExtendedDecoding)},
};

const ZIVO_MODULE module = {
    "ZIVOJPEG", exports, sizeof exports / sizeof exports[0], &LIBMAIN, &WEP,
};

}  // namespace

ZIVO_DECLARE_MODULE(module)
