/*
 * Keeps two folders in one array, index 0 for A and 1 for B; both are empty paths until
 * setBackupDrives is called.
 */
#include "session/backup_drives.h"

#include <utility>

namespace vendrax {

namespace {

std::filesystem::path drives[2];

}  // namespace

void setBackupDrives(std::filesystem::path driveA, std::filesystem::path driveB) {
  drives[0] = std::move(driveA);
  drives[1] = std::move(driveB);
}

std::filesystem::path backupDrive(char letter) {
  if (letter == 'a' || letter == 'A') return drives[0];
  if (letter == 'b' || letter == 'B') return drives[1];
  return {};
}

}  // namespace vendrax
