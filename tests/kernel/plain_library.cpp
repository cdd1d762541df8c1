// A shared object that declares no module: LoadLibrary must refuse it.
extern "C" int plain_function(void) {
    return 1;
}
