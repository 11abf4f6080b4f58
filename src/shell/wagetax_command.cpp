/*
 * Turns the options into one input record, computes the wage tax and writes the results to out as
 * lines of "name: value". All options are read before the first line is printed, so a usage error
 * leaves out empty and goes to err. With --one-off a second calculation follows, which reuses the
 * same input and adds two lines.
 */
#include "shell/wagetax_command.h"

#include <optional>
#include <ostream>
#include <string>

#include "data/number_text.h"
#include "payroll/wage_tax.h"
#include "platform/errors.h"
#include "shell/command_options.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax wagetax";
constexpr const char* wagetaxUsage =
    "Aufruf: vendrax wagetax --period 1|2|year|month --wage PFENNIG [--allowance PFENNIG]\n"
    "                        --class 0..6 [--children N] [--church PROZENT] [--one-off PFENNIG]\n";

void printValue(std::ostream& out, const char* name, float value) {
  out << name << ": " << trimmedNumberText(value) << '\n';
}

}  // namespace

int runWagetaxCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--period", "--wage", "--allowance", "--class",
                                        "--children", "--church", "--one-off"});
    // Tests only whether the option is there; the amount is read further down. "--wage 300000
    // --one-off 50000" therefore takes 300000 as a month's wage, while an explicit --period still
    // decides.
    const bool oneOff = options.has("--one-off");
    WageTaxInput in;
    // With --one-off and no --period the wage is the month's.
    in.periodCode = oneOff && !options.has("--period")
                        ? periodMonth
                        : options.choice("--period", {{"1", periodYear},
                                                      {"2", periodMonth},
                                                      {"year", periodYear},
                                                      {"month", periodMonth}});
    // The second argument is the value for a missing option: nullopt gives none, as the wage has
    // no sensible default, while the allowance falls back to 0.
    in.taxableWage = options.pfennig("--wage", std::nullopt);
    in.periodAllowance = options.pfennig("--allowance", 0.0f);
    in.taxClass = options.integer("--class", 0, 6);
    in.childAllowances = options.fieldValue(
        "--children", 5, 99999, "eine Zahl ab 0 mit höchstens 5 Zeichen, z. B. 1.5", 0.0f);
    in.churchRate = options.fieldValue(
        "--church", 3, 99, "Prozent von 0 bis 99 mit höchstens 3 Zeichen, z. B. 9 oder 8.5", 0.0f);
    // Read before anything is computed or printed, so that a wrong amount does not appear after
    // half of the output.
    const float amount = oneOff ? options.pfennig("--one-off", std::nullopt) : 0.0f;
    const WageTaxResult r = computeWageTax(in);
    printValue(out, "wageTax", r.wageTax);
    printValue(out, "churchTax", r.churchTax);
    printValue(out, "churchTaxBase", r.churchTaxBase);
    printValue(out, "wageAfterAllowances", r.wageAfterAllowances);
    printValue(out, "stepLower", r.stepLower);
    printValue(out, "stepUpper", r.stepUpper);
    // The function must fit the period, because the wage and the allowance are passed on as given,
    // without conversion between month and year.
    if (oneOff) {
      // The annual-difference method on the wage of the period given.
      const OneOffTax extra =
          in.periodCode == periodYear
              ? oneOffWageTaxOnYear(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                                    in.childAllowances, in.churchRate)
              : oneOffWageTax(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                              in.childAllowances, in.churchRate);
      printValue(out, "oneOffWageTax", extra.wageTax);
      printValue(out, "oneOffChurchTax", extra.churchTax);
    }
    return 0;
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, wagetaxUsage);
  } catch (const ProcessingError& e) {
    // If the second calculation throws, the six lines above are already in out; the status 1 tells
    // the caller that the output is incomplete.
    err << commandName << ": " << processingErrorText(e) << '\n';
    return 1;
  }
}

}  // namespace vendrax
