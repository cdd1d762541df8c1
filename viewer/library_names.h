// Names the JPEG library can hold. The library takes file names of at most 79 characters (its
// 80-byte name buffers), while the viewer holds paths of up to 259. A library_names scope gives
// the library a name for each path of a request: a path the library can hold as it stands is
// passed unchanged; otherwise the working directory becomes the deepest directory that holds
// every long path of the request, and those paths are passed relative to it. The viewer works
// from full paths, so the working directory is free for this; the scope puts the previous one
// back when it ends, so a scope opened inside another (a query from the meter's message pump)
// leaves the outer scope's relative names valid. A path that cannot be given in 79 characters
// this way is refused, never cut.
#pragma once

#include <cstdlib>

#include "platform/types.h"
#include "viewer_limits.h"

namespace qzk {

class library_names {
  public:
    // Prepares the library's names of `first` and, when not null, `second`; ready() tells
    // whether both could be given.
    explicit library_names(const char* first, const char* second = nullptr);
    // Puts the previous working directory back when this scope changed it.
    ~library_names();
    library_names(const library_names&) = delete;
    library_names& operator=(const library_names&) = delete;

    // True when every path has a name the library can hold.
    bool ready() const { return ready_; }
    // The library's name for path `index` (0 or 1) while the scope lasts; "" when not ready.
    const char* name(int index) const { return names_[index]; }
    // The path that could not be given, or null.
    const char* refused() const { return refused_; }
    // True when the refused path's directory could not be made the working directory.
    bool missing_directory() const { return missing_directory_; }

  private:
    static constexpr int kPaths = 2;
    char names_[kPaths][kLibraryNameLength + 1] = {};
    char* saved_directory_ = nullptr;  // the working directory to put back (from _getcwd)
    const char* refused_ = nullptr;
    bool missing_directory_ = false;
    bool changed_directory_ = false;
    bool ready_ = false;

    void refuse(const char* path);
};

// Shows why the refused path of `names` cannot be handed to the JPEG library.
void report_unusable_name(HWND owner, const library_names& names);

}  // namespace qzk
