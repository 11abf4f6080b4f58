// The folders that stand for the diskette drives A: and B: of the backup,
// set by the shell at start-up from the installation settings.
#pragma once

#include <filesystem>

namespace vendrax {

// Absolute paths (or empty: the drive is not set up).
void setBackupDrives(std::filesystem::path driveA, std::filesystem::path driveB);

// The folder of drive letter "a"/"A" or "b"/"B"; empty when it is not set
// up or for any other letter.
std::filesystem::path backupDrive(char letter);

}  // namespace vendrax
