// "vendrax check": reads every data file of a directory (one brought from a
// DOS installation, say) and reports what the program would trip over, one
// line a finding with file, record and field; it never writes.
//   vendrax check [--data DIR]
// Findings: a file whose length is not a whole number of records, a record
// that is neither free ("@") nor a filled record without control bytes, a
// number field that does not read as a number, an employee whose fund is
// free or missing, a year file of an employee that does not exist or whose
// size is not 50 x 240, company numbers of a client that does not exist,
// file names that differ only in case. Exit status 0 (nothing found), 1
// (findings), 2 (the directory cannot be read, or a malformed command line).
#pragma once

#include <ostream>

#include "shell/commands.h"

namespace vendrax {

int runCheckCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
