// Modules and exports: LoadLibrary, FreeLibrary, GetProcAddress, GetModuleHandle,
// GetModuleFileName, the program's instance and the registration of modules.
//
// A module is the program or a shared object that declares a ZIVO_MODULE (exports and start-up
// and exit entries) or resources. Each loaded object is known by its load bias, which both a
// code address inside it (dl_iterate_phdr) and its dlopen handle (dlinfo) lead to.
//
// When start-up entries run: a library loaded by LoadLibrary has its lib_main called before
// LoadLibrary returns. A library linked to the program is started by zivo_start_modules(),
// which the program's entry calls before WinMain, or else at the first lookup on it
// (GetProcAddress, GetModuleHandle, GetModuleFileName, FindResource, LoadLibrary). It is never
// started from inside its own static constructors, where its other statics may not exist yet.
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "kernel_internal.h"
#include "module_registry.h"
#include "platform/kernel.h"

namespace zivo {

ModuleRegistry& module_registry() {
    static ModuleRegistry* registry = new ModuleRegistry;  // lives until the process ends
    return *registry;
}

namespace {

struct LoadedObject {
    uintptr_t bias = 0;
    std::string name;  // as the dynamic linker has it; empty for the program
    bool is_program = false;
    bool found = false;
};

// The loaded object whose segments contain `address`.
LoadedObject object_containing(const void* address) {
    struct Search {
        uintptr_t address;
        LoadedObject result;
        int index = 0;
    } search{uintptr_t(address), {}};
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            bool first = s->index++ == 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD) continue;
                uintptr_t start = info->dlpi_addr + ph.p_vaddr;
                if (s->address >= start && s->address < start + ph.p_memsz) {
                    s->result = {info->dlpi_addr, info->dlpi_name ? info->dlpi_name : "", first,
                                 true};
                    return 1;
                }
            }
            return 0;
        },
        &search);
    return search.result;
}

// The load biases of every object loaded now.
std::set<uintptr_t> loaded_biases() {
    std::set<uintptr_t> biases;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            static_cast<std::set<uintptr_t>*>(data)->insert(info->dlpi_addr);
            return 0;
        },
        &biases);
    return biases;
}

std::string real_file(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved)) return resolved;
    return absolute_path(path);
}

// The handle of the record with this load bias, or 0.
HINSTANCE find_by_bias(ModuleRegistry& r, uintptr_t bias) {
    HINSTANCE found = 0;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (!found && m.load_bias == bias) found = HINSTANCE(handle);
    });
    return found;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string strip_extension(const std::string& name) {
    size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// The module whose module name, file name or file name without extension is `name` (letter
// case ignored, as Windows compares module names), or 0.
HINSTANCE find_by_name(ModuleRegistry& r, const std::string& name) {
    HINSTANCE found = 0;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (found) return;
        std::string file = base_name(m.file);
        bool match =
            lstrcmpi(file.c_str(), name.c_str()) == 0 ||
            lstrcmpi(strip_extension(file).c_str(), name.c_str()) == 0 ||
            (m.descriptor && m.descriptor->name && lstrcmpi(m.descriptor->name, name.c_str()) == 0);
        if (match) found = HINSTANCE(handle);
    });
    return found;
}

HINSTANCE find_by_file(ModuleRegistry& r, const std::string& file) {
    HINSTANCE found = 0;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (!found && m.file == file) found = HINSTANCE(handle);
    });
    return found;
}

// Runs the module's start-up entry once; false when it reports failure.
bool start(HINSTANCE handle, ModuleRecord& m) {
    if (m.started || m.is_program) return true;
    // Without its declaration yet (resources may register first), the module cannot start; it
    // starts at the next lookup once the declaration is there.
    if (!m.descriptor) return true;
    m.started = true;
    if (!m.descriptor->lib_main) return true;
    static char empty_command_line[] = "";
    return m.descriptor->lib_main(handle, WORD(handle), 0, empty_command_line) != 0;
}

// LoadLibrary's failure codes (32 or less, as Windows reports them).
constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kPathNotFound = 3;
constexpr HINSTANCE kNotLoadable = 11;  // not a shared object, or its symbols do not resolve
constexpr HINSTANCE kNotAModule = 14;   // a shared object that declares no module
constexpr HINSTANCE kStartFailed = 20;  // the module's lib_main returned 0

// The file LoadLibrary loads for `name`: a name with a '/' as it is; a bare file name (".dll"
// added when it has no extension) from the working directory, the program's directory or PATH.
std::string library_file(const std::string& name) {
    if (name.find('/') != std::string::npos) return real_file(name);
    std::string file = name.find('.') == std::string::npos ? name + ".dll" : name;
    std::string found = search_standard_places(file);
    return found.empty() ? absolute_path(file) : real_file(found);
}

HINSTANCE missing_file_code(const std::string& file) {
    struct stat st;
    return ::stat(directory_of(file).c_str(), &st) == 0 ? kFileNotFound : kPathNotFound;
}

}  // namespace

HINSTANCE module_for_address(const void* address) {
    ModuleRegistry& r = module_registry();
    std::lock_guard guard(r.lock);
    LoadedObject object = object_containing(address);
    if (!object.found) return 0;
    if (HINSTANCE known = find_by_bias(r, object.bias)) return known;
    ModuleRecord m;
    m.load_bias = object.bias;
    m.is_program = object.is_program;
    m.file = object.is_program ? program_file_name() : real_file(object.name);
    m.linked = r.loading == 0 && !object.is_program;
    m.usage = r.loading > 0 ? 0 : 1;  // LoadLibrary counts its own use
    return HINSTANCE(r.modules.add(m));
}

ModuleRecord* find_module(HINSTANCE module) {
    ModuleRegistry& r = module_registry();
    std::lock_guard guard(r.lock);
    ModuleRecord* m = r.modules.find(module);
    if (m && !m->started && m->usage > 0) start(module, *m);
    return r.modules.find(module);  // the start-up entry may have changed the table
}

void forget_unloaded_modules() {
    ModuleRegistry& r = module_registry();
    std::lock_guard guard(r.lock);
    std::set<uintptr_t> live = loaded_biases();
    std::vector<unsigned> gone;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (!m.is_program && !live.count(m.load_bias)) gone.push_back(handle);
    });
    for (unsigned handle : gone) {
        forget_module_resources(HINSTANCE(handle));
        r.modules.remove(handle);
    }
}

}  // namespace zivo

using zivo::module_registry;
using zivo::ModuleRecord;

extern "C" void zivo_register_module(const ZIVO_MODULE* module, const void* anchor) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    ModuleRecord* m = r.modules.find(zivo::module_for_address(anchor));
    if (m) m->descriptor = module;
}

extern "C" HINSTANCE zivo_program_instance(void) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    HINSTANCE found = 0;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (!found && m.is_program) found = HINSTANCE(handle);
    });
    if (found) return found;
    ModuleRecord m;
    m.is_program = true;
    m.file = zivo::program_file_name();
    m.usage = 1;
    m.started = true;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) -> int {
            *static_cast<uintptr_t*>(data) = info->dlpi_addr;
            return 1;  // the first object is the program
        },
        &m.load_bias);
    return HINSTANCE(r.modules.add(m));
}

extern "C" void zivo_start_modules(void) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    std::vector<unsigned> pending;
    r.modules.for_each([&](unsigned handle, ModuleRecord& m) {
        if (!m.started && m.usage > 0) pending.push_back(handle);
    });
    for (unsigned handle : pending) zivo::find_module(HINSTANCE(handle));
}

// Loads a module (a path, or a bare file name searched like OpenFile's OF_SEARCH) and runs its
// start-up entry; a module already loaded gets one more user. Returns its handle, or 2 (file not
// found), 3 (path not found), 11 (not a loadable shared object, or its symbols do not resolve), 14
// (declares no module), 20 (its start-up entry failed).
extern "C" HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name || !*name) return zivo::kFileNotFound;
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    std::string given = name;
    std::string file = zivo::library_file(given);
    HINSTANCE handle = 0;
    if (given.find('/') == std::string::npos) handle = zivo::find_by_name(r, given);
    if (!handle) handle = zivo::find_by_file(r, file);
    ModuleRecord* m = handle ? r.modules.find(handle) : nullptr;
    if (!m || (!m->linked && !m->dl_handle)) {
        // Not loaded, or loaded only as another library's dependency: open it ourselves.
        struct stat st;
        if (::stat(file.c_str(), &st) != 0) return zivo::missing_file_code(file);
        if (S_ISDIR(st.st_mode)) return zivo::kNotLoadable;
        ++r.loading;
        void* dl = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        --r.loading;
        if (!dl) return zivo::kNotLoadable;
        struct link_map* map = nullptr;
        handle = 0;
        if (::dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map) {
            handle = zivo::find_by_bias(r, map->l_addr);
        }
        m = handle ? r.modules.find(handle) : nullptr;
        if (!m) {
            ::dlclose(dl);
            zivo::forget_unloaded_modules();
            return zivo::kNotAModule;
        }
        if (m->dl_handle || m->linked) {
            ::dlclose(dl);  // already held: one reference of ours is enough
        } else {
            m->dl_handle = dl;
        }
    }
    ++m->usage;
    if (zivo::start(handle, *m)) return handle;

    // The start-up entry refused: undo this load.
    m = r.modules.find(handle);
    if (m && --m->usage == 0) {
        m->started = false;
        if (void* dl = m->dl_handle) {
            m->dl_handle = nullptr;
            ::dlclose(dl);
            zivo::forget_unloaded_modules();
        }
    }
    return zivo::kStartFailed;
}

// Drops one user of a module loaded by LoadLibrary; the last one calls its exit entry (WEP)
// and unloads it, after which its handle is refused. FALSE for a handle that is not a module or
// has no LoadLibrary users left (a linked library or the program stays).
extern "C" BOOL FreeLibrary(HINSTANCE module) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    ModuleRecord* m = r.modules.find(module);
    if (!m || m->is_program || m->usage <= (m->linked ? 1u : 0u)) return FALSE;
    if (--m->usage > 0) return TRUE;
    if (m->started && m->descriptor && m->descriptor->wep) m->descriptor->wep(0);
    m = r.modules.find(module);
    if (m) m->started = false;  // a later load starts it again, even if it stayed mapped
    if (m && m->dl_handle) {
        void* dl = m->dl_handle;
        m->dl_handle = nullptr;
        ::dlclose(dl);
    }
    zivo::forget_unloaded_modules();
    return TRUE;
}

// An export of the module by name (letter case ignored) or by MAKEINTRESOURCE(ordinal); NULL
// when the module has no such export or the handle is not a module.
extern "C" FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    ModuleRecord* m = zivo::find_module(module);
    if (!m || !m->descriptor || !name) return nullptr;
    for (unsigned i = 0; i < m->descriptor->export_count; ++i) {
        const ZIVO_EXPORT& e = m->descriptor->exports[i];
        bool match = IS_INTRESOURCE(name) ? e.ordinal == WORD(uintptr_t(name))
                                          : (e.name && lstrcmpi(e.name, name) == 0);
        if (match) return e.proc;
    }
    return nullptr;
}

// The handle of a loaded module named by its module name or file name (path and case ignored),
// or 0. A null name gives the program's instance.
extern "C" HMODULE GetModuleHandle(LPCSTR name) {
    if (!name) return zivo_program_instance();
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    std::string given = zivo::base_name(name);
    HINSTANCE found = zivo::find_by_name(r, given);
    return found && zivo::find_module(found) ? found : 0;
}

// The fully qualified file name of the program or of a module, cut to the buffer; returns the
// characters copied, 0 for a handle that is not a module.
extern "C" int GetModuleFileName(HINSTANCE module, LPSTR buffer, int size) {
    auto& r = module_registry();
    std::lock_guard guard(r.lock);
    ModuleRecord* m = zivo::find_module(module);
    if (!m) return 0;
    return zivo::copy_cut(m->file, buffer, size);
}
