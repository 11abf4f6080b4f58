// "vendrax report": the printouts of the menus without the screen, from
// stored data, through the same computation and layout as the menu items.
//   vendrax report statement --month M [--year JJJJ] [--client N|all] ...
//   vendrax report account   [--employee E|all] [--year JJJJ] [--client N|all] ...
//   vendrax report payslip   --employee E|all --month M|all [--year JJJJ] ...
//   vendrax report employees [--cards] [--client N|all] ...
//   vendrax report funds ...
// each with [--output DIR] [--data DIR]. One document per report and
// client as the menu item prints it (a payslip is a document of its own);
// the year is that of the day of the run unless given, the client 1 unless
// given, "all" every client in use. Documents go where the settings say,
// or with --output into DIR (made if missing, owner only) in the settings'
// file form (PDF, or raw for the raw destinations), named as in "Druck",
// never over a file. A payslip is the stored month re-issued with today's
// employee and fund records and the line "Nachdruck vom TT.MM.JJJJ";
// nothing is computed again or stored. The statement's accumulator files
// live in a private temporary folder, so that a statement of the running
// program is never disturbed. Progress goes to the standard error, then a
// line with the folder and the count of documents. Exit status 0 when
// something was printed, 1 when nothing is stored for the selection (or
// the files cannot be read), 2 for a malformed command line.
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runReportCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
