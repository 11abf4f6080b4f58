// The payslip ("Lohnabrechnung") of one employee's computed month: the copies
// dialog, the printer check, the printout and the question whether it is in
// order. The caller stores the month when the answer is "J".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/year_results.h"

namespace vendrax {

// One copy as the raw print stream: code page 437 lines ended by CR LF, with
// code 18 at the start, code 14 before the title and code 12 at the end.
// Reads ownerName, activeClient, monthName and the year of today.
std::string payslipStream(const EmployeeRecord& employee, const FundRecord& fund,
                          const ResultItems& items, int month);

// How a printout reaches the printer.
struct PrinterAccess {
  // The printer check before the first line: true when ready, false when
  // the user gave up.
  std::function<bool()> check;
  // Hands a finished print job (the whole stream) to its destination.
  std::function<void(const std::string& stream)> deliver;
};

// Asks for the number of copies (0 to 4); with copies above 0 checks the
// printer (a refusal returns false at once) and delivers one job of that
// many copies before the confirmation; then asks "Ausdruck in Ordnung ?"
// until "J" or "N". True for "J". The notice box stays on the screen.
bool printPayslip(const EmployeeRecord& employee, const FundRecord& fund, const ResultItems& items,
                  int month, const PrinterAccess& printer);

}  // namespace vendrax
