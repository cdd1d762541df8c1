// The extension rules every file name handed to the library must pass: at most 79 characters,
// a full stop in the last path component that is not its first character, and at least three
// characters after that full stop. Only the first three characters of an extension count.
#pragma once

namespace zj {

constexpr int max_name_length = 79;

// The text after the last full stop of the name's last path component, or null when the name
// breaks the extension rules.
const char* checked_extension(const char* name);

// True when the first three characters of `extension` are `three` (upper case), in any case.
bool extension_is(const char* extension, const char* three);

}  // namespace zj
