// "vendrax demo [--data DIR]": a small sample installation for a first
// look: settings with a sample owner, client 1, three funds with rates and
// limits of 1993 and the company numbers, and five employees that show the
// rules (an hourly worker with overtime, a salaried employee in class III
// with two children and church tax, a low earner, a marginal employee and an
// apprentice), and drive A of the backup set to the folder "sicherung" in
// the data directory. Writes only into an empty (or new) folder, where
// the lock file or the log of an earlier start may lie; a folder holding the
// demo's own installation is left as it is (status 0); a folder holding
// anything else, or a file in place of the folder, is refused with status 2
// before anything is written.
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runDemoCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

// The folder in the data directory that the demo makes drive A.
inline constexpr const char* demoBackupFolder = "sicherung";

// Writes the sample files into the data directory of the run (which must
// hold none of them yet) and makes the backup folder (an existing one is
// kept).
void writeDemoInstallation();

}  // namespace vendrax
