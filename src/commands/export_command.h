// "vendrax export": the stored months of a year for a spreadsheet or a
// program; it reads only and takes no lock.
//   vendrax export --year JJJJ [--client C] [--data DIR] [--format csv|json]
//                  [--output DATEI]
// One record per employee and stored month (a month whose hours slot reads
// as a number other than 0), of the client or of every client: client,
// employee number and name, fund number, month, then the 46 result items.
// The amounts are the stored texts written out exactly as decimals, never
// recomputed. csv: UTF-8 after a byte order mark, a header row of the
// payroll account's captions ("Posten 6" and the like for the items the
// sheet does not print), ";" between fields, decimal comma, lines ended by
// CR LF, a field holding ";", a quote or a line break in quotes with its
// quotes doubled. json: an array of objects keyed by the items' names (those
// of "compute --format json", "item6" and the like for the items without
// one), the items as numbers (null when empty). Rows are written as they are
// read, under one listing of the directory. A stored text that is no number
// (an empty cell) and the months of a free employee record (not written) are
// warned about on the standard error. Without --output the export goes to the
// standard output, otherwise to the file, all or nothing. Exit status 0, 1
// when nothing is stored for the year (or the files cannot be read), 2 for a
// malformed command line or a data directory that is missing, no folder or
// unreadable.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "commands/commands.h"

namespace vendrax {

int runExportCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
