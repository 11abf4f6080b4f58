#pragma once

#include "shell/commands.h"

namespace vendrax {

// vendrax setup [--data DIR] [--owner NAME] [--password-stdin | --no-password]
//               [--printer VALUE]
//               [--drive-a FOLDER] [--drive-b FOLDER]
// Sets the installation settings of a data directory.
int runSetupCommand(const CommandArgs& args);

}  // namespace vendrax
