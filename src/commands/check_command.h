// "vendrax check": reads every data file of a directory (one brought from a
// DOS installation, say) and reports what the program would trip over, one
// line a finding with file, record and field; it never writes, and never
// opens anything but a regular file (a FIFO is never waited on).
//   vendrax check [--data DIR]
// Findings: a data file the program cannot use (a folder, a FIFO, a device,
// a dangling link, a link to anything but a regular file or out of the
// directory, a file it may not read); a file whose length is not a whole
// number of records, or that holds fewer records than the program keeps
// (the missing ones count as free); a record that is neither free ("@")
// nor a filled record without control bytes; a number field that does not
// read as a number; an employee whose fund is free or missing; a year file
// of an employee that does not exist, whose size is not 50 x 240, or whose
// slots hold control bytes or, where the program reads a number, none (one
// finding a file, naming the first such slot and counting the others);
// company numbers of a client that does not exist; file names that differ
// only in case. Exit status 0 (nothing found), 1 (findings), 2 (the
// directory cannot be read, or a malformed command line).
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runCheckCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
