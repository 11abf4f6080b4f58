// "vendrax view": a raw print file (the "file" destination's .prn, or one
// of another program) shown in the print viewer on the terminal.
//   vendrax view FILE.prn
// Exit status 0 after Esc, 1 when the file cannot be read or is larger
// than the viewer takes, 2 for a malformed command line.
#pragma once

#include <cstddef>
#include <ostream>

#include "commands/commands.h"

namespace vendrax {

// The largest print file the viewer lays out (some thousand pages); larger
// ones go through "vendrax print".
inline constexpr std::size_t maxViewedFileSize = 16 * 1024 * 1024;

// Messages go to err; the viewer itself draws on the terminal.
int runViewCommand(const CommandArgs& args, std::ostream& err);

}  // namespace vendrax
