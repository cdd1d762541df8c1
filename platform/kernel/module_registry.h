// The table of modules: the program and every shared object that registered a module
// declaration or resources. Shared by modules.cpp (loading, exports) and resources.cpp.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "handle_table.h"
#include "platform/kernel.h"

namespace zivo {

struct ResourceTable {
    const ZIVO_RESOURCE* entries;
    unsigned count;
};

struct ModuleRecord {
    uintptr_t load_bias = 0;  // identifies the loaded object (as the dynamic linker knows it)
    bool is_program = false;
    bool linked = false;  // loaded with the program, not by LoadLibrary
    std::string file;     // fully qualified file name
    const ZIVO_MODULE* descriptor = nullptr;
    std::vector<ResourceTable> resources;
    // Users: 1 for the program and for a library linked at start-up, plus one per LoadLibrary.
    unsigned usage = 0;
    void* dl_handle = nullptr;  // from the first LoadLibrary's dlopen
    bool started = false;       // lib_main has run
};

// 255 modules; handles are at least 256, so never mistaken for LoadLibrary's error codes.
using ModuleTable = HandleTable<ModuleRecord, 8>;

struct ModuleRegistry {
    std::recursive_mutex lock;  // start-up entries may call back into the layer
    ModuleTable modules;
    int loading = 0;  // > 0 while LoadLibrary runs dlopen
};

ModuleRegistry& module_registry();

// The record of the loaded object that contains `address`, created if needed; its handle.
HINSTANCE module_for_address(const void* address);

// The record of a live module handle, or null; runs a pending start-up entry first.
ModuleRecord* find_module(HINSTANCE module);

// Removes the records of objects that are no longer loaded, and their resource handles.
void forget_unloaded_modules();

// Drops the resource handles of a module that goes away (resources.cpp).
void forget_module_resources(HINSTANCE module);

}  // namespace zivo
