// A run that writes nothing into the data directory: asked for with
// --read-only, or chosen at start when the directory cannot be written (a
// read-only medium or mount, no write permission). The data functions then
// refuse every write there (whether the run is read-only is kept with the
// data directory, data_directory.h), the lock is the flock alone, the log
// goes to the user's state folder, and printouts and scratch files go
// elsewhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/data_directory.h"

namespace vendrax {

// Why the folder cannot be written, in German ("das Datenverzeichnis liegt
// auf einem schreibgeschützten Datenträger"); empty when it can, or when it
// does not exist.
std::string unwritableReason(const std::filesystem::path& dir);

// The reason of a directory on a read-only medium or mount.
inline constexpr const char* readOnlyMediumReason =
    "das Datenverzeichnis liegt auf einem schreibgeschützten Datenträger";

// The reason of the command line's --read-only.
inline constexpr const char* readOnlyOptionReason = "Vendrax wurde mit --read-only gestartet";

// True when path lies in the data directory (or is it) in a read-only run:
// what the data functions refuse to write.
bool isReadOnlyPath(const std::filesystem::path& path);

// Refuses a write of path in a read-only run with a ProcessingError
// (permission denied) whose advice begins "Nur lesen: ".
void refuseReadOnlyWrite(const std::filesystem::path& path);

// refuseReadOnlyWrite of the file a data file's name (relative to the data
// directory) stands for.
void refuseReadOnlyName(std::string_view name);

// Where the log of a read-only run goes: $XDG_STATE_HOME/vendrax, else
// ~/.local/state/vendrax; empty when neither is known.
std::filesystem::path stateFolder();

// The print folder of a read-only run when none is given: ~/vendrax-druck
// (empty when there is no home folder).
std::filesystem::path defaultReadOnlyPrintFolder();

}  // namespace vendrax
