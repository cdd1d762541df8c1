// The ZIVOJPEG module as callers bind it: by name in any letter case and by ordinal.
#include <gtest/gtest.h>

#include "platform/kernel.h"
#include "zivojpeg.h"

namespace {

// Looks up the module's exports at run time and compares each address with the function linked
// into the test. A table row holds a name, its ordinal and the expected address, and the loop
// tries both keys on it. Some names differ in case from the function they must find, such as wep
// for WEP, so a match also shows that case is ignored.
TEST(Module, ExportsByNameAndOrdinal) {
    HMODULE module = GetModuleHandle("ZIVOJPEG");
    ASSERT_NE(module, 0);
    struct row {
        const char* name;
        WORD ordinal;
        FARPROC proc;
    } rows[] = {
        {"jpeg_dll_query", 3, reinterpret_cast<FARPROC>(&jpeg_dll_query)},
        {"JPEG_DLL_QUERYJFIF", 4, reinterpret_cast<FARPROC>(&JPEG_DLL_QUERYJFIF)},
        {"jdll_CalcExpandBuffers", 6, reinterpret_cast<FARPROC>(&jdll_CalcExpandBuffers)},
        {"jdll_QZFileQuery", 7, reinterpret_cast<FARPROC>(&jdll_QZFileQuery)},
        {"JDLL_WRITEDIBTOFILE", 13, reinterpret_cast<FARPROC>(&JDLL_WRITEDIBTOFILE)},
        {"jdll_GetZivoDefPal", 18, reinterpret_cast<FARPROC>(&jdll_GetZivoDefPal)},
        {"jdll_GetDefPalIndex", 19, reinterpret_cast<FARPROC>(&jdll_GetDefPalIndex)},
        {"JDLL_CALIBEXPAND", 20, reinterpret_cast<FARPROC>(&JDLL_CALIBEXPAND)},
        {"jdll_BuildRandomDib", 21, reinterpret_cast<FARPROC>(&JDLL_BUILDRANDOMDIB)},
        {"JDLL_GETSTATICHUFBUF", 22, reinterpret_cast<FARPROC>(&JDLL_GETSTATICHUFBUF)},
        {"jdll_SeekFilePixels", 23, reinterpret_cast<FARPROC>(&JDLL_SEEKFILEPIXELS)},
        {"jdll_GetLastMessage", 24, reinterpret_cast<FARPROC>(&jdll_GetLastMessage)},
        {"LIBMAIN", 1, reinterpret_cast<FARPROC>(&LIBMAIN)},
        {"wep", 2, reinterpret_cast<FARPROC>(&WEP)},
    };
    for (const row& r : rows) {
        EXPECT_EQ(GetProcAddress(module, r.name), r.proc) << r.name;
        // MAKEINTRESOURCE passes the number itself in place of a name pointer, which makes this a
        // lookup by ordinal.
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(r.ordinal)), r.proc) << r.name;
    }
    EXPECT_EQ(GetProcAddress(module, "JPEG_DLL_NOTHING"), nullptr);
}

}  // namespace
