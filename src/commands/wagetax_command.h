// "vendrax wagetax": the wage tax of one period without the screen, for
// scripts and for checking results.
//   vendrax wagetax --period 1|2|year|month --wage PFENNIG [--allowance PFENNIG]
//                   --class 0..6 [--children N] [--church PROZENT]
//                   [--one-off PFENNIG]
// Amounts typed are whole Pfennig. Prints "name: value" lines, values as
// number texts without the leading blank: wageTax, churchTax and
// wageAfterAllowances in Pfennig, churchTaxBase, stepLower and stepUpper in
// DM. With --one-off, --wage and --allowance are the regular wage and
// tax-card allowance of the period (the month when --period is not given);
// the regular tax is printed as without it, then the extra tax of the
// one-off amount in DM.
#pragma once

#include <ostream>

#include "commands/commands.h"

namespace vendrax {

int runWagetaxCommand(const CommandArgs& args, std::ostream& out, std::ostream& err);

}  // namespace vendrax
