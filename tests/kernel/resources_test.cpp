// Resources: embedded files read back byte for byte from a loaded module and from the program,
// names and types as strings or ids, usage counts, and blocks that outlive their module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel_test_support.h"
#include "module_fixture.h"
#include "platform/kernel.h"

namespace {

std::string fixture(const char* name) {
    return read_text(std::string(ZIVO_SOURCE_DIR) + "/tests/kernel/fixtures/" + name);
}

std::string resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type) {
    HRSRC found = FindResource(module, name, type);
    if (!found) return "<not found>";
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded) return "<not loaded>";
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    std::string result(bytes, SizeofResource(module, found));
    UnlockResource(loaded);
    FreeResource(loaded);
    return result;
}

TEST(Resources, ModuleResourcesReadBackByteForByte) {
    HINSTANCE module = LoadLibrary(test_module("testmod.dll").c_str());
    ASSERT_GT(module, 32);
    std::string blob = fixture("blob.bin");
    std::string dialog = fixture("dialog.bin");
    ASSERT_EQ(blob.size(), 1768u);
    struct Case {
        const char* label;
        LPCSTR name;
        LPCSTR type;
        std::string want;
    } cases[] = {
        {"string names", "QCALIB", "JPEGDIB", blob},
        {"any case", "qCalib", "jpegdib", blob},
        {"integer ids", MAKEINTRESOURCE(100), RT_DIALOG, dialog},
        {"ids as #number", "#100", "#5", dialog},
        {"empty file", "EMPTY", "RCDATA", ""},
        {"a string is not an id", "100", RT_DIALOG, "<not found>"},
        {"wrong type", "QCALIB", RT_DIALOG, "<not found>"},
        {"no such name", "QCALIBX", "JPEGDIB", "<not found>"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(resource_bytes(module, c.name, c.type) == c.want) << c.label;
    }
    FreeLibrary(module);
}

TEST(Resources, ProgramResourcesFromSeveralCalls) {
    HINSTANCE program = zivo_program_instance();
    EXPECT_TRUE(resource_bytes(program, "zjdib", "JPEGDIB") == fixture("blob.bin"));
    EXPECT_TRUE(resource_bytes(program, "QZKICON", RT_ICON) == fixture("dialog.bin"));
    EXPECT_TRUE(resource_bytes(program, "QZKMENU", RT_MENU) == fixture("dialog.bin"));
    EXPECT_EQ(FindResource(program, "QCALIB", "JPEGDIB"), 0);  // the other module's
}

// As the library's calibration picture: a resource of a library linked to the program, found
// through the instance its start-up entry is given.
TEST(Resources, LinkedLibraryResources) {
    HMODULE linked = GetModuleHandle("LINKEDMOD");
    ASSERT_GT(linked, 32);
    EXPECT_TRUE(resource_bytes(linked, "QCALIB", "JPEGDIB") == fixture("blob.bin"));
    EXPECT_EQ(FindResource(zivo_program_instance(), "QCALIB", "JPEGDIB"), 0);
}

TEST(Resources, LoadedBlocksCountUsersAndOutliveTheirModule) {
    HINSTANCE module = LoadLibrary(test_module("testmod.dll").c_str());
    HRSRC found = FindResource(module, "QCALIB", "JPEGDIB");
    ASSERT_NE(found, 0);
    EXPECT_EQ(FindResource(module, "qcalib", "JPEGDIB"), found);
    EXPECT_EQ(LoadResource(zivo_program_instance(), found), 0);  // not that module's
    EXPECT_EQ(SizeofResource(zivo_program_instance(), found), 0u);
    HGLOBAL first = LoadResource(module, found);
    HGLOBAL second = LoadResource(module, found);
    ASSERT_NE(first, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GlobalSize(first), 1768u);

    ASSERT_TRUE(FreeLibrary(module));  // unloads the module and its constant data
    EXPECT_EQ(SizeofResource(module, found), 0u);
    EXPECT_EQ(LoadResource(module, found), 0);
    auto* bytes = static_cast<unsigned char*>(LockResource(first));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(bytes[i], i);
    bytes[0] = 9;  // a loaded resource is the caller's copy
    UnlockResource(first);

    EXPECT_FALSE(FreeResource(first));
    EXPECT_EQ(GlobalSize(first), 1768u);  // one user left
    EXPECT_FALSE(FreeResource(first));
    EXPECT_EQ(GlobalSize(first), 0u);
    EXPECT_TRUE(FreeResource(first));
    EXPECT_TRUE(FreeResource(0));
}

}  // namespace
