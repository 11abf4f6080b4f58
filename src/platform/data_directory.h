// The data directory of the run and the way a path in it is shown.
#pragma once

#include <filesystem>
#include <string>

namespace vendrax {

// The directory that holds the data files; the current directory until the
// start-up sets another.
void setDataDirectory(const std::filesystem::path& dir);
const std::filesystem::path& dataDirectory();

// A path as the user is shown it: from the data directory when it lies
// inside, else as given.
std::string shownPath(const std::filesystem::path& path);

}  // namespace vendrax
