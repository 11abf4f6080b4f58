#include "shell/wagetax_command.h"

#include <iostream>
#include <optional>
#include <string>

#include "data/number_text.h"
#include "payroll/wage_tax.h"
#include "platform/errors.h"
#include "shell/command_options.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax wagetax";

void printValue(std::ostream& out, const char* name, float value) {
  out << name << ": " << trimmedNumberText(value) << '\n';
}

}  // namespace

int runWagetaxCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--period", "--wage", "--allowance", "--class",
                                        "--children", "--church", "--one-off"});
    const bool oneOff = options.has("--one-off");
    WageTaxInput in;
    if (!oneOff || options.has("--period")) {
      in.periodCode = options.integer("--period", periodYear, periodMonth);
    }
    in.taxableWage = options.number("--wage", std::nullopt, true);
    in.periodAllowance = options.number("--allowance", 0.0f, true);
    in.taxClass = options.integer("--class", 0, 6);
    in.childAllowances = options.number("--children", 0.0f, false);
    in.churchRate = options.number("--church", 0.0f, false);
    if (oneOff) {
      const float amount = options.number("--one-off", std::nullopt, true);
      const OneOffTax extra = oneOffWageTax(in.taxableWage, amount, in.periodAllowance, in.taxClass,
                                            in.childAllowances, in.churchRate);
      printValue(out, "oneOffWageTax", extra.wageTax);
      printValue(out, "oneOffChurchTax", extra.churchTax);
      return 0;
    }
    const WageTaxResult r = computeWageTax(in);
    printValue(out, "wageTax", r.wageTax);
    printValue(out, "churchTax", r.churchTax);
    printValue(out, "churchTaxBase", r.churchTaxBase);
    printValue(out, "wageAfterAllowances", r.wageAfterAllowances);
    printValue(out, "stepLower", r.stepLower);
    printValue(out, "stepUpper", r.stepUpper);
    return 0;
  } catch (const UsageError& e) {
    err << commandName << ": " << e.message << '\n';
    return 2;
  } catch (const ProcessingError& e) {
    err << commandName << ": Verarbeitungsfehler " << e.code() << ": " << e.what() << '\n';
    return 1;
  }
}

int runWagetaxCommand(const CommandArgs& args) {
  return runWagetaxCommand(args, std::cout, std::cerr);
}

}  // namespace vendrax
