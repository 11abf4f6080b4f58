// "vendrax compute": one employee's month computed without the screen; no
// file is created or changed.
//   vendrax compute [--data DIR] --client C --employee E --month M
//                   [--hours H] [--overtime O] [--one-off Z] [--date DD.MM.YYYY]
//                   [--format items|table|json]
// Reads the employee and the employee's fund, fills items 1 to 3 as the
// payroll form does (hours and overtime hours, one-off allowance in DM, as
// typed into the form), computes and sets items 44 to 46. Output formats:
// items (46 lines "NN text": item number, blank, the item's text as stored,
// trailing blanks removed), table (the items with a caption of the payroll
// account sheet, hours and DM amounts with two decimals, codes as stored),
// json (every item by number, name, caption, text and value). Exit status 1
// when the month cannot be computed (free employee, no or missing fund,
// invalid contribution group, unreadable files), 2 for a malformed command
// line. An hourly-paid employee without --hours is computed with 0 hours,
// with a notice on the error stream; --hours other than 1 for a monthly wage
// is refused with status 2 (the form puts 1 there).
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runComputeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
