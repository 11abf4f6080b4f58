#pragma once

#include "shell/commands.h"

namespace vendrax {

// vendrax restore ARCHIVE [--data DIR]
// Puts the data files of a backup archive back into a data directory;
// refused while a run of the program holds that directory.
int runRestoreCommand(const CommandArgs& args);

}  // namespace vendrax
