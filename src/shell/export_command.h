// "vendrax export": the stored months of a year for a spreadsheet or a
// program; it reads only and takes no lock.
//   vendrax export --year JJJJ [--client C] [--data DIR] [--format csv|json]
//                  [--output DATEI]
// One record per employee and stored month (a month whose hours slot reads
// as a number other than 0), of the client or of every client: client,
// employee number and name, fund number, month, then the 46 result items by
// their names (those of "compute --format json"; "item6" and the like for
// the items without a name). The amounts are the stored texts written out
// exactly as decimals, never recomputed. csv: ";" between fields, decimal
// comma, UTF-8 with a header row, lines ended by CR LF, a field holding
// ";", a quote or a line break in quotes with its quotes doubled. json: an
// array of objects, the items as numbers (null when empty). Without
// --output the export goes to the standard output, otherwise to the file,
// all or nothing. Exit status 0, 1 when nothing is stored for the year (or
// the files cannot be read), 2 for a malformed command line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "shell/commands.h"

namespace vendrax {

int runExportCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
