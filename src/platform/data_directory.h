// The data directory of the run, whether the run may write it, and the way
// a path in it is shown.
#pragma once

#include <filesystem>
#include <string>

namespace vendrax {

// The directory that holds the data files; the current directory until the
// start-up sets another.
void setDataDirectory(const std::filesystem::path& dir);
const std::filesystem::path& dataDirectory();

// Makes the run read-only, with the German reason users are told
// ("Vendrax wurde mit --read-only gestartet"); an empty reason makes it
// writable again (tests). read_only.h has what a read-only run refuses.
void setReadOnlyRun(std::string reason);
bool isReadOnlyRun();
const std::string& readOnlyReason();

// A path as the user is shown it: from the data directory when it lies
// inside, else as given.
std::string shownPath(const std::filesystem::path& path);

}  // namespace vendrax
