#include "formats/file_name_rules.h"

#include <cctype>
#include <cstring>

namespace zj {

// Directories may contain full stops on POSIX, so the full stop is looked for in the last path
// component only; its first character is where the rule "not in first place" applies.
const char* checked_extension(const char* name) {
    if (!name) return nullptr;
    size_t length = std::strlen(name);
    if (length == 0 || length > size_t(max_name_length)) return nullptr;
    const char* component = std::strrchr(name, '/');
    component = component ? component + 1 : name;
    const char* stop = std::strrchr(component, '.');
    if (!stop || stop == component) return nullptr;
    const char* extension = stop + 1;
    if (std::strlen(extension) < 3) return nullptr;
    return extension;
}

bool extension_is(const char* extension, const char* three) {
    for (int i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(extension[i])) != three[i]) return false;
    }
    return true;
}

}  // namespace zj
