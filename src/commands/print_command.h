// "vendrax print": a raw print stream made elsewhere (a .prn file of the
// "file" destination, or of the DOS program printing to a file) rendered
// to PDF as the program renders its own jobs.
//   vendrax print FILE.prn [--output FILE.pdf] [--margin MM]
// Without --output the PDF goes beside the input with the extension .pdf;
// --margin is the left binding margin in millimetres (8 to 100, default
// 20). The file is read and the PDF written page by page, so memory stays
// bounded whatever the file's size.
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runPrintCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
