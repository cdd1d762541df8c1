// Modules: LoadLibrary and its error codes, exports by name in any case and by ordinal, usage
// counts with the exit entry, the program's instance and a library linked to the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "kernel_test_support.h"
#include "module_fixture.h"
#include "platform/kernel.h"

// Loads real shared objects and compares the handles, counts and error codes that the module calls
// return. Two constants capture state during static initialization, and the program and
// linked-library tests check against them. A handle above 32 means success, so tests assert that
// before relying on one. Process-wide state carries over between tests: the last one needs a
// process where the linked library has not started yet, while the test before it leaves the count
// at 1, so the two need separate processes.
extern "C" int linked_module_start_count(void);
extern "C" int linked_module_wep_count(void);

namespace {

// Taken while the program's static constructors run, before main.
const HINSTANCE instance_before_main = zivo_program_instance();
// Dynamic initialization makes this call before any test can trigger the start, so it records
// whether linking alone runs the start-up entry.
const int linked_starts_before_main = linked_module_start_count();

using IntProc = int (*)(int);
using CountProc = int (*)(void);

TEST(Modules, ExportsByNameInAnyCaseAndByOrdinal) {
    HINSTANCE module = LoadLibrary(test_module("testmod.dll").c_str());
    ASSERT_GT(module, 32);
    auto alpha = reinterpret_cast<IntProc>(GetProcAddress(module, "ALPHAPROC"));
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha(21), 42);
    struct Case {
        const char* label;
        LPCSTR name;
        FARPROC want;
    } cases[] = {
        {"mixed case", "AlphaProc", FARPROC(alpha)},
        {"lower case", "alphaproc", FARPROC(alpha)},
        {"ordinal 2", MAKEINTRESOURCE(2), FARPROC(alpha)},
        {"no such name", "GAMMAPROC", nullptr},
        {"no such ordinal", MAKEINTRESOURCE(3), nullptr},
        {"prefix only", "ALPHA", nullptr},
    };
    // The message prints the label, not the name, because an ordinal travels in the pointer itself
    // and cannot be read as a string.
    for (const Case& c : cases) EXPECT_EQ(GetProcAddress(module, c.name), c.want) << c.label;
    auto beta = reinterpret_cast<IntProc>(GetProcAddress(module, MAKEINTRESOURCE(7)));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta, reinterpret_cast<IntProc>(GetProcAddress(module, "betaProc")));
    EXPECT_EQ(beta(1), 1001);
    EXPECT_EQ(GetProcAddress(0, "ALPHAPROC"), nullptr);
    EXPECT_EQ(GetProcAddress(0xFFFF, "ALPHAPROC"), nullptr);
    EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, StartOnceCountUsersAndExitAtTheLast) {
    // The exit entry's trace is kept in the environment, since the module's own counters vanish
    // when it is unloaded; clearing it first means a later value comes from this test.
    unsetenv("ZIVO_TEST_WEP");
    std::string path = test_module("testmod.dll");
    HINSTANCE module = LoadLibrary(path.c_str());
    ASSERT_GT(module, 32);
    auto starts = reinterpret_cast<CountProc>(GetProcAddress(module, "START_COUNT"));
    auto started_as = reinterpret_cast<HINSTANCE (*)(void)>(GetProcAddress(module, "started_as"));
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(started_as(), module);  // lib_main is given the module's own instance

    // Loaded again by its file name and by its path: the same module, not started again.
    EXPECT_EQ(LoadLibrary("testmod.dll"), module);
    // This is the third load, so three FreeLibrary calls are needed below before the module goes.
    EXPECT_EQ(LoadLibrary(path.c_str()), module);
    EXPECT_EQ(starts(), 1);
    EXPECT_EQ(GetModuleHandle("TestMod"), module);
    EXPECT_EQ(GetModuleHandle("testmod.dll"), module);
    // Only the base name counts: directory, case and extension are ignored, so a path that was
    // never loaded still matches.
    EXPECT_EQ(GetModuleHandle("/elsewhere/TESTMOD.DLL"), module);
    EXPECT_EQ(GetModuleHandle("nomod"), 0);

    char name[512];
    EXPECT_EQ(GetModuleFileName(module, name, sizeof name), int(path.size()));
    EXPECT_EQ(std::string(name), std::filesystem::canonical(path).string());
    // A size of 5 leaves room for 4 characters and the terminator; the result is the number of
    // characters copied.
    EXPECT_EQ(GetModuleFileName(module, name, 5), 4);
    EXPECT_EQ(std::string(name), path.substr(0, 4));

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(getenv("ZIVO_TEST_WEP"), nullptr);  // one user is left
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(FreeLibrary(module));
    ASSERT_NE(getenv("ZIVO_TEST_WEP"), nullptr);
    EXPECT_STREQ(getenv("ZIVO_TEST_WEP"), "0");

    // The handle of the unloaded module is refused everywhere.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "ALPHAPROC"), nullptr);
    EXPECT_EQ(GetModuleFileName(module, name, sizeof name), 0);
    EXPECT_EQ(GetModuleHandle("TESTMOD"), 0);

    // Loaded afresh: a new handle and a new start.
    HINSTANCE again = LoadLibrary(path.c_str());
    ASSERT_GT(again, 32);
    EXPECT_NE(again, module);
    // The old pointer led into unloaded code and has to be fetched again; the fresh copy's count
    // begins anew, hence 1 and not 2.
    starts = reinterpret_cast<CountProc>(GetProcAddress(again, "START_COUNT"));
    EXPECT_EQ(starts(), 1);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(Modules, LoadFailuresReturnCodesOfThirtyTwoOrLess) {
    TempDir dir;
    write_text(dir.file("junk.dll"), "this is not a shared object");
    std::filesystem::create_directory(dir.file("folder.dll"));
    // Cleared so that finding it set afterwards shows the refusing entry really ran and code 20
    // did not come from an earlier failure.
    unsetenv("ZIVO_TEST_FAILMOD_STARTED");
    struct Case {
        const char* label;
        // Owns its text: the names built by dir.file and test_module are temporaries, and a plain
        // pointer to one would dangle before the loop.
        std::string name;
        HINSTANCE want;
    } cases[] = {
        {"missing file", dir.file("gaugewin.dll"), 2},
        {"missing bare name", "zivo-no-such-module.dll", 2},
        {"empty name", "", 2},
        {"missing directory", dir.file("nodir/gaugewin.dll"), 3},
        {"not a shared object", dir.file("junk.dll"), 11},
        {"a directory", dir.file("folder.dll"), 11},
        {"declares no module", test_module("plain.so"), 14},
        {"start-up entry refuses", test_module("failmod.dll"), 20},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadLibrary(c.name.c_str()), c.want) << c.label;
    EXPECT_EQ(LoadLibrary(nullptr), 2);
    EXPECT_NE(getenv("ZIVO_TEST_FAILMOD_STARTED"), nullptr);
    EXPECT_EQ(GetModuleHandle("failmod.dll"), 0);  // not left loaded
}

TEST(Modules, BareNameIsSearchedLikeOpenFile) {
    TempDir dir;
    std::filesystem::copy_file(test_module("testmod.dll"), dir.file("gaugewin.dll"));
    // Declared after the TempDir, so it is destroyed first and the process leaves the directory
    // before it is removed.
    ScopedCwd cwd(dir.path());
    HINSTANCE module = LoadLibrary("gaugewin");  // ".dll" is added to a name without extension
    ASSERT_GT(module, 32);
    char name[512];
    GetModuleFileName(module, name, sizeof name);
    EXPECT_EQ(std::string(name), std::filesystem::canonical(dir.file("gaugewin.dll")).string());
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Modules, ProgramInstanceExistsBeforeMain) {
    EXPECT_GT(instance_before_main, 32);
    EXPECT_EQ(zivo_program_instance(), instance_before_main);
    EXPECT_EQ(GetModuleHandle(nullptr), instance_before_main);
    char name[512];
    int n = GetModuleFileName(instance_before_main, name, sizeof name);
    EXPECT_EQ(std::string(name, n), std::filesystem::read_symlink("/proc/self/exe").string());
    EXPECT_FALSE(FreeLibrary(instance_before_main));
    EXPECT_EQ(GetModuleFileName(0, name, sizeof name), 0);
}

TEST(Modules, LinkedLibraryStartsOnceAfterItsConstructors) {
    EXPECT_EQ(linked_starts_before_main, 0);
    HMODULE linked = GetModuleHandle("LINKEDMOD");
    ASSERT_GT(linked, 32);
    EXPECT_EQ(linked_module_start_count(), 1);  // started at the first lookup
    // The lookup above already started the library, so this call must not start it a second time.
    zivo_start_modules();
    EXPECT_EQ(linked_module_start_count(), 1);
    auto answer = reinterpret_cast<CountProc>(GetProcAddress(linked, "Linked_Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    // LoadLibrary of a linked library adds a user; FreeLibrary cannot take away the link's.
    EXPECT_EQ(LoadLibrary("libkernel_linked.so"), linked);
    // Releases the user added by LoadLibrary; the next call finds only the link's own use and is
    // refused, so the exit entry stays unrun.
    EXPECT_TRUE(FreeLibrary(linked));
    EXPECT_FALSE(FreeLibrary(linked));
    EXPECT_EQ(linked_module_wep_count(), 0);
    EXPECT_EQ(GetModuleHandle("LINKEDMOD"), linked);
}

TEST(Modules, StartModulesRunsPendingStarts) {
    EXPECT_EQ(linked_module_start_count(), 0);
    zivo_start_modules();
    EXPECT_EQ(linked_module_start_count(), 1);
}

}  // namespace
