// Resources: FindResource, LoadResource, LockResource, FreeResource, SizeofResource, and the
// registration of the resource tables that zivo_add_resources generates for each module.
//
// A found resource gets a handle into a table that points at the module's constant data; a
// loaded resource is a global memory block holding a copy, so it stays valid (and writable)
// even after its module is unloaded. Loading the same resource again while it is loaded gives
// the same block with one more user, as Windows does.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "kernel_internal.h"
#include "module_registry.h"
#include "platform/kernel.h"

namespace zivo {
namespace {

struct FoundResource {
    HINSTANCE module;
    const ZIVO_RESOURCE* entry;
    HGLOBAL loaded = 0;  // the block of the current load, 0 when not loaded
};

struct Resources {
    HandleTable<FoundResource, 11> found;  // 2047 found resources
    std::map<const ZIVO_RESOURCE*, HRSRC> by_entry;
    // Users of each loaded block; kept apart from `found` so that a block loaded from a module
    // that has gone can still be freed.
    std::map<HGLOBAL, unsigned> loaded_users;
};

Resources& resources() {
    static Resources* instance = new Resources;
    return *instance;
}

// A resource type or name: an integer id (MAKEINTRESOURCE or "#123") or a string compared
// without regard to case.
bool same_id(LPCSTR stored, LPCSTR wanted) {
    auto as_number = [](LPCSTR id, long& number) {
        if (IS_INTRESOURCE(id)) {
            number = long(uintptr_t(id));
            return true;
        }
        if (id[0] != '#' || !id[1]) return false;
        char* end;
        number = std::strtol(id + 1, &end, 10);
        return *end == '\0';
    };
    if (!stored || !wanted) return false;
    long a = 0, b = 0;
    bool a_number = as_number(stored, a), b_number = as_number(wanted, b);
    if (a_number || b_number) return a_number && b_number && a == b;
    return lstrcmpi(stored, wanted) == 0;
}

}  // namespace

void forget_module_resources(HINSTANCE module) {
    Resources& res = resources();
    for (auto it = res.by_entry.begin(); it != res.by_entry.end();) {
        FoundResource* f = res.found.find(it->second);
        if (f && f->module == module) {
            res.found.remove(it->second);
            it = res.by_entry.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace zivo

using zivo::FoundResource;

extern "C" void zivo_register_resources(const ZIVO_RESOURCE* table, unsigned count,
                                        const void* anchor) {
    if (!table || count == 0) return;
    auto& r = zivo::module_registry();
    std::lock_guard guard(r.lock);
    if (zivo::ModuleRecord* m = r.modules.find(zivo::module_for_address(anchor))) {
        m->resources.push_back({table, count});
    }
}

// Finds a resource of the module by name and type (each a string, letter case ignored, or an
// integer id); 0 when there is none or the handle is not a module.
extern "C" HRSRC FindResource(HINSTANCE module, LPCSTR name, LPCSTR type) {
    auto& r = zivo::module_registry();
    std::lock_guard guard(r.lock);
    zivo::ModuleRecord* m = zivo::find_module(module);
    if (!m || !name || !type) return 0;
    for (const zivo::ResourceTable& table : m->resources) {
        for (unsigned i = 0; i < table.count; ++i) {
            const ZIVO_RESOURCE& entry = table.entries[i];
            if (!zivo::same_id(entry.type, type) || !zivo::same_id(entry.name, name)) continue;
            auto& res = zivo::resources();
            auto known = res.by_entry.find(&entry);
            if (known != res.by_entry.end()) return known->second;
            HRSRC handle = HRSRC(res.found.add(FoundResource{module, &entry}));
            if (handle) res.by_entry[&entry] = handle;
            return handle;
        }
    }
    return 0;
}

// A global block holding the resource's bytes (GlobalSize gives the resource's size); 0 for a
// handle that FindResource did not give for this module, or when memory runs out.
extern "C" HGLOBAL LoadResource(HINSTANCE module, HRSRC resource) {
    auto& r = zivo::module_registry();
    std::lock_guard guard(r.lock);
    auto& res = zivo::resources();
    FoundResource* f = res.found.find(resource);
    if (!f || f->module != module) return 0;
    auto users = res.loaded_users.find(f->loaded);
    if (f->loaded && users != res.loaded_users.end() &&
        !(GlobalFlags(f->loaded) & GMEM_INVALID_HANDLE)) {
        ++users->second;
        return f->loaded;
    }
    if (users != res.loaded_users.end()) res.loaded_users.erase(users);  // freed behind our back
    f->loaded = zivo::global_alloc_copy(GMEM_MOVEABLE, f->entry->data, f->entry->size);
    if (f->loaded) res.loaded_users[f->loaded] = 1;
    return f->loaded;
}

// The address of a loaded resource (it is locked as GlobalLock would).
extern "C" void* LockResource(HGLOBAL resource) {
    return GlobalLock(resource);
}

// Drops one user of a loaded resource; the last frees its block. As in Windows, FALSE means
// success and TRUE that the handle was not a loaded resource.
extern "C" BOOL FreeResource(HGLOBAL resource) {
    auto& r = zivo::module_registry();
    std::lock_guard guard(r.lock);
    auto& res = zivo::resources();
    auto users = res.loaded_users.find(resource);
    if (!resource || users == res.loaded_users.end()) return TRUE;
    if (--users->second > 0) return FALSE;
    res.loaded_users.erase(users);
    GlobalFree(resource);
    res.found.for_each([&](unsigned, FoundResource& f) {
        if (f.loaded == resource) f.loaded = 0;
    });
    return FALSE;
}

// The size in bytes of a found resource; 0 for a bad handle.
extern "C" DWORD SizeofResource(HINSTANCE module, HRSRC resource) {
    auto& r = zivo::module_registry();
    std::lock_guard guard(r.lock);
    FoundResource* f = zivo::resources().found.find(resource);
    return f && f->module == module ? f->entry->size : 0;
}
