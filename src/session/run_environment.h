// What the shell hands the screens at start-up besides the state: the drive
// map for DOS paths named in other programs' files.
#pragma once

#include "data/hours_import.h"

namespace vendrax {

void setDriveMap(DriveMap drives);
const DriveMap& driveMap();

}  // namespace vendrax
