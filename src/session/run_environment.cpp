/*
 * Keeps one process-wide drive map, replaced by move and read by reference.
 */
#include "session/run_environment.h"

#include <utility>

namespace vendrax {

namespace {

DriveMap drives;

}  // namespace

void setDriveMap(DriveMap map) {
  drives = std::move(map);
}

const DriveMap& driveMap() {
  return drives;
}

}  // namespace vendrax
