/*
 * Computes the wage tax of one case and prints it as name and value lines, or hands the same
 * calculation to a table run. Both routes meet in wagetaxCase: runWagetaxCommand calls it directly
 * with the command line, or passes it to runCaseTable as the function for a case. Usage and
 * processing errors travel as exceptions up to runWagetaxCommand, which turns them into a message
 * and an exit status.
 */
#include "commands/wagetax_command.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>

#include "commands/case_table.h"
#include "commands/command_options.h"
#include "data/number_text.h"
#include "payroll/wage_tax.h"
#include "platform/errors.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax wagetax";
constexpr const char* wagetaxUsage =
    "Aufruf: vendrax wagetax --period 1|2|year|month --wage PFENNIG [--allowance PFENNIG]\n"
    "                        --class 0..6 [--children N] [--church PROZENT] [--one-off PFENNIG]\n"
    "        vendrax wagetax --table DATEI|-\n";

void addValue(CaseResults& results, const char* name, float value) {
  results.emplace_back(name, trimmedNumberText(value));
}

// One case from its options: the names and values the command prints.
CaseResults wagetaxCase(const CommandArgs& args) {
  const CommandOptions options(args, {"--period", "--wage", "--allowance", "--class", "--children",
                                      "--church", "--one-off"});
  // Settled before the period is read, because a one-off amount is what makes --period optional.
  const bool oneOff = options.has("--one-off");
  WageTaxInput in;
  // With --one-off and no --period the wage is the month's.
  in.periodCode = oneOff && !options.has("--period")
                      ? periodMonth
                      : options.choice("--period", {{"1", periodYear},
                                                    {"2", periodMonth},
                                                    {"year", periodYear},
                                                    {"month", periodMonth}});
  // No fallback is passed for the wage, whereas a missing allowance counts as 0.
  in.taxableWage = options.pfennig("--wage", std::nullopt);
  in.periodAllowance = options.pfennig("--allowance", 0.0f);
  in.taxClass = options.integer("--class", 0, 6);
  in.childAllowances = options.fieldValue(
      "--children", 5, 99999, "eine Zahl ab 0 mit höchstens 5 Zeichen, z. B. 1.5", 0.0f);
  in.churchRate = options.fieldValue(
      "--church", 3, 99, "Prozent von 0 bis 99 mit höchstens 3 Zeichen, z. B. 9 oder 8.5", 0.0f);
  // The 0 is only a filler: without --one-off the block that uses the amount is skipped.
  const float amount = oneOff ? options.pfennig("--one-off", std::nullopt) : 0.0f;
  CaseResults results;
  const WageTaxResult r = computeWageTax(in);
  addValue(results, "wageTax", r.wageTax);
  addValue(results, "churchTax", r.churchTax);
  addValue(results, "churchTaxBase", r.churchTaxBase);
  addValue(results, "wageAfterAllowances", r.wageAfterAllowances);
  addValue(results, "stepLower", r.stepLower);
  addValue(results, "stepUpper", r.stepUpper);
  // The extra values follow the six regular ones, so a case with --one-off yields eight results.
  // The regular six come from the same input either way.
  if (oneOff) {
    // The annual-difference method on the wage of the period given.
    const OneOffTax extra =
        in.periodCode == periodYear
            ? oneOffWageTaxOnYear(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                                  in.childAllowances, in.churchRate)
            : oneOffWageTax(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                            in.childAllowances, in.churchRate);
    addValue(results, "oneOffWageTax", extra.wageTax);
    addValue(results, "oneOffChurchTax", extra.churchTax);
  }
  return results;
}

}  // namespace

int runWagetaxCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    // Looked for in the raw arguments first, since the option list of a single case does not
    // contain --table.
    if (std::find(args.begin(), args.end(), "--table") != args.end()) {
      const CommandOptions options(args, {"--table"});
      // The column names are the option names of wagetaxCase without their dashes; a new option
      // has to be added in both places.
      return runCaseTable(commandName, *options.text("--table"),
                          {"period", "wage", "allowance", "class", "children", "church", "one-off"},
                          wagetaxCase, std::cin, out, err);
    }
    // wagetaxCase has finished before the first line is written, so an exception from it leaves
    // out without partial results.
    for (const auto& [name, value] : wagetaxCase(args)) out << name << ": " << value << '\n';
    return 0;
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, wagetaxUsage);
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << '\n';
    return 1;
  }
}

}  // namespace vendrax
