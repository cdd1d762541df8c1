// A module for the module tests: an export table, start-up and exit entries that leave traces
// the test can read, and (through zivo_add_resources) embedded resources. Built as testmod.dll,
// and as failmod.dll with ZIVO_TEST_FAIL_START, whose start-up entry refuses.
#include <stdlib.h>

#include "platform/kernel.h"

namespace {

int start_count = 0;
HINSTANCE started_as = 0;

extern "C" int ALPHAPROC(int x) {
    return x * 2;
}
extern "C" int beta_proc(int x) {
    return x + 1000;
}
extern "C" int START_COUNT(void) {
    return start_count;
}
extern "C" HINSTANCE STARTED_AS(void) {
    return started_as;
}

int lib_main(HINSTANCE instance, WORD, WORD, LPSTR) {
    ++start_count;
    started_as = instance;
#ifdef ZIVO_TEST_FAIL_START
    setenv("ZIVO_TEST_FAILMOD_STARTED", "1", 1);
    return 0;
#else
    return 1;
#endif
}

// The module is gone after its exit entry, so the trace goes into the environment.
int wep(int exit_code) {
    setenv("ZIVO_TEST_WEP", exit_code == 0 ? "0" : "other", 1);
    return 1;
}

const ZIVO_EXPORT exports[] = {
    {"WEP", 1, FARPROC(wep)},
    {"ALPHAPROC", 2, FARPROC(ALPHAPROC)},
    {"BETAPROC", 7, FARPROC(beta_proc)},
    {"START_COUNT", 8, FARPROC(START_COUNT)},
    {"STARTED_AS", 9, FARPROC(STARTED_AS)},
};

const ZIVO_MODULE module = {"TESTMOD", exports, sizeof exports / sizeof exports[0], lib_main, wep};

}  // namespace

ZIVO_DECLARE_MODULE(module)
