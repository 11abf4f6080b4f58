// The payslip ("Lohnabrechnung") of one employee's computed month: the copies
// dialog, the printer check, the printout and the question whether it is in
// order. The caller stores the month when the answer is "J".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/year_results.h"
#include "print/print_destination.h"
#include "print/print_job.h"
#include "session/run_state.h"

namespace vendrax {

// The print job of the payslip in copies copies, each starting with code 18
// and ending with code 12 (code 14 before the title), with the run's owner,
// active client and the year of its date.
PrintJob payslipJob(const RunState& run, const EmployeeRecord& employee, const FundRecord& fund,
                    const ResultItems& items, int month, int copies);
// The raw print stream of one copy.
std::string payslipStream(const RunState& run, const EmployeeRecord& employee,
                          const FundRecord& fund, const ResultItems& items, int month);

// How a printout reaches the printer.
struct PrinterAccess {
  // The printer check before the first line: true when ready, false when
  // the user gave up.
  std::function<bool()> check;
  // Hands a finished print job to its destination; where it went.
  std::function<Delivery(const PrintJob& job)> deliver;
};

// checkPrinter with "LPT1" and the destination of the run.
PrinterAccess standardPrinter();

struct PayslipAnswer {
  bool confirmed = false;            // "J"
  std::optional<Delivery> delivery;  // where the job went, renamed when rejected
};

// Asks for the number of copies (0 to 4); with copies above 0 checks the
// printer (a refusal returns at once, not confirmed) and delivers one job
// of that many copies before the confirmation; then asks "Ausdruck in
// Ordnung ?" until "J" or "N", while F3 (named on the status line) shows
// the job on the screen. On "N" the delivered document is marked as
// rejected (rejectDelivery). The notice box stays on the screen.
PayslipAnswer printPayslip(const RunState& run, const EmployeeRecord& employee,
                           const FundRecord& fund, const ResultItems& items, int month,
                           const PrinterAccess& printer);

}  // namespace vendrax
