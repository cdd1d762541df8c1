// File names of any length for the library, whose names are limited to 79 characters: a longer
// name is handed over relative to the directory that holds the file. For the time of one request
// the tool works in the directory of the first long name; a file in another directory is reached
// through that directory opened by the tool (/proc/self/fd/N/NAME). The library's own limit
// still applies to what is left: a file name (its last component) it cannot take is refused by
// the library as before.
#pragma once

#include <string>
#include <vector>

class library_names {
  public:
    // The names to hand over for `paths` (as the user gave them), and the working directory
    // they need; the previous working directory comes back when this goes.
    explicit library_names(const std::vector<std::string>& paths);
    ~library_names();
    library_names(const library_names&) = delete;
    library_names& operator=(const library_names&) = delete;

    // The name of paths[i] for the library.
    const char* operator[](size_t i) const { return names_[i].c_str(); }

    // `message` (the library's) with the names handed over replaced by the paths they stand for.
    std::string in_user_terms(const std::string& message) const;

    // Messages are to call paths[i] `shown` (the tool's own file for a standard stream).
    void show_as(size_t i, const std::string& shown) { shown_[i] = shown; }

  private:
    std::vector<std::string> paths_, names_, shown_;
    std::vector<int> directories_;  // descriptors opened for the aliases
    int previous_directory_ = -1;   // the working directory to return to, or -1
};
