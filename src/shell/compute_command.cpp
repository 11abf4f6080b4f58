/*
 * Computes one month's payroll for one employee and prints the numbered result items. The numbers
 * and the date on the command line are checked before any data file is read; then the employee
 * record leads to the fund, and both go with the month and the typed inputs into computePayroll,
 * which works on the item list printed afterwards. Failures are thrown where they occur and become
 * a message and an exit status at the end of runComputeCommand: 2 for the command line, 1 for the
 * data or the computation.
 */
#include "shell/compute_command.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <string>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "shell/command_options.h"
#include "shell/dates.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

constexpr const char* commandName = "vendrax compute";

// The month cannot be computed; the message is German, in UTF-8.
struct ComputeError {
  std::string message;
};

// A value as typed, in code page 437.
std::optional<std::string> typed(const CommandOptions& options, const std::string& name) {
  const auto text = options.text(name);
  if (!text) return std::nullopt;
  return utf8ToCp437(*text);
}

}  // namespace

int runComputeCommand(const CommandArgs& args, std::ostream& out, std::ostream& err) {
  try {
    const CommandOptions options(args, {"--data", "--client", "--employee", "--month", "--hours",
                                        "--overtime", "--one-off", "--date"});
    const int clientNo = options.integer("--client", 1, 99);
    const int employeeNo = options.integer("--employee", 1, 99);
    const int month = options.integer("--month", 1, 12);
    if (const auto date = options.text("--date"); date && !parseDateText(*date)) {
      throw UsageError{"ungültiges Datum (TT.MM.JJJJ): " + *date};
    }
    if (const auto dir = options.text("--data")) {
      if (dir->empty()) throw UsageError{"leeres Verzeichnis für --data"};
      setDataDirectory(*dir);
    }

    const EmployeeRecord employee = readEmployee(clientNo, employeeNo);
    if (employee.isFree()) {
      throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) + " von Mandant " +
                         std::to_string(clientNo) + " ist nicht angelegt."};
    }
    // The fund number is stored as text; a value from 0 to just below 1 floors to 0 and counts as
    // no fund entered.
    const double fundValue = std::floor(readNumber(employee.fundNo()));
    if (fundValue == 0) {
      throw ComputeError{"Für Arbeitnehmer " + std::to_string(employeeNo) +
                         " ist keine Krankenkasse eingetragen."};
    }
    const std::string fundName = trimRight(cp437ToUtf8(employee.fundNo()));
    // The range is tested on the double before the cast, because converting a value that does not
    // fit an int is undefined. A number outside 1 to fundCount becomes 0 and ends in the error
    // below instead of reaching readFund.
    int fundNo = (fundValue >= 1 && fundValue <= fundCount) ? static_cast<int>(fundValue) : 0;
    FundRecord fund;
    if (fundNo != 0) fund = readFund(fundNo);
    if (fundNo == 0) {
      throw ComputeError{"Die Krankenkasse " + fundName + " von Arbeitnehmer " +
                         std::to_string(employeeNo) + " ist nicht angelegt."};
    }

    ResultItems items;
    const auto hours = typed(options, "--hours");
    // An explicit --hours wins for monthly pay too; without it a monthly-paid employee gets "1"
    // and any other the input form of an empty text.
    if (hours) {
      items[resultitem::hoursWorked] = payrollInputText(*hours, hoursInputWidth);
    } else {
      items[resultitem::hoursWorked] =
          isMonthlyPay(employee) ? "1" : payrollInputText("", hoursInputWidth);
    }
    items[resultitem::overtimeHours] =
        payrollInputText(typed(options, "--overtime").value_or(""), overtimeInputWidth);
    items[resultitem::oneOffAllowance] =
        payrollInputText(typed(options, "--one-off").value_or(""), oneOffInputWidth);

    // A bad contribution group is caught here, where the employee number is at hand for the
    // message, and goes on as ComputeError to exit status 1.
    try {
      computePayroll(employee, fund, month, items);
    } catch (const InvalidContributionGroup& e) {
      throw ComputeError{"Arbeitnehmer " + std::to_string(employeeNo) +
                         " hat keine gültige Beitragsgruppe (G, H oder F), sondern \"" +
                         trimRight(cp437ToUtf8(e.group())) + "\"."};
    }
    setEmployeeTextItems(employee, items);

    // Item numbers are padded to two digits, so item 7 starts with "07 ". Printing begins only
    // after the computation, so a failed one leaves out untouched.
    for (int k = 1; k <= resultitem::childAllowancesText; ++k) {
      std::string line = (k < 10 ? "0" : "") + std::to_string(k) + " " + items[k];
      out << cp437ToUtf8(trimRight(line)) << '\n';
    }
    return 0;
  } catch (const UsageError& e) {
    err << commandName << ": " << e.message << '\n';
    return 2;
  } catch (const ComputeError& e) {
    err << commandName << ": " << e.message << '\n';
    return 1;
  } catch (const ProcessingError& e) {
    err << commandName << ": Verarbeitungsfehler " << e.code() << " (" << e.what() << ")\n";
    return 1;
  }
}

int runComputeCommand(const CommandArgs& args) {
  return runComputeCommand(args, std::cout, std::cerr);
}

}  // namespace vendrax
