#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

// vendrax restore ARCHIVE [--data DIR] [--replace] [--settings]
// Puts the data files of a backup archive back into a data directory, all
// or none; refused while a run of the program holds that directory, and for
// a directory that holds data unless --replace is given (then a safety
// archive of the current files is written first). The current settings
// file stays unless --settings is given.
int runRestoreCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
