// What the shell hands the screens at start-up besides the state: the drive
// map for DOS paths named in other programs' files, and the log of notes
// that need no box.
#pragma once

#include <filesystem>
#include <string_view>

#include "data/hours_import.h"

namespace vendrax {

void setDriveMap(DriveMap drives);
const DriveMap& driveMap();

// Where notes go ("" or never set: nowhere).
void setRunLogFile(const std::filesystem::path& file);
// Appends one dated line; a log that cannot be written is left alone.
void logNote(std::string_view text);

}  // namespace vendrax
