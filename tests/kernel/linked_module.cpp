// A module linked to the test program (not loaded with LoadLibrary), as libzivojpeg.so is linked
// to the viewer: its start-up entry must run once, outside its static constructors.
#include "platform/kernel.h"

namespace {

int start_count = 0;
int wep_count = 0;

int lib_main(HINSTANCE, WORD, WORD, LPSTR) {
    return ++start_count, 1;
}
int wep(int) {
    return ++wep_count, 1;
}

extern "C" int LINKED_ANSWER(void) {
    return 42;
}

const ZIVO_EXPORT exports[] = {{"LINKED_ANSWER", 1, FARPROC(LINKED_ANSWER)}};
const ZIVO_MODULE module = {"LINKEDMOD", exports, 1, lib_main, wep};

}  // namespace

extern "C" int linked_module_start_count(void) {
    return start_count;
}
extern "C" int linked_module_wep_count(void) {
    return wep_count;
}

ZIVO_DECLARE_MODULE(module)
