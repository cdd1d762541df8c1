// The output file of an expansion to a file. The library writes a new file under a temporary
// name in the destination's directory, with the destination's extension (so that it chooses the
// same output format); only a finished expansion renames it over the destination. A failed or
// cancelled expansion removes the new file and leaves an existing destination as it was.
#pragma once

#include <string>

namespace qzk {

class expansion_output {
  public:
    // Chooses a free temporary name beside `destination` (beside the file a symbolic link
    // points to, so that the link stays).
    explicit expansion_output(const char* destination);
    // Removes the temporary file unless it was committed.
    ~expansion_output();
    expansion_output(const expansion_output&) = delete;
    expansion_output& operator=(const expansion_output&) = delete;

    // The full path the library is to write.
    const char* temporary_path() const { return temporary_.c_str(); }
    // Renames the finished file over the destination, keeping an existing destination's
    // permissions; false (the new file removed) when that fails.
    bool commit();

  private:
    std::string target_;     // the file that is replaced
    std::string temporary_;  // the new file
    bool committed_ = false;
};

}  // namespace qzk
