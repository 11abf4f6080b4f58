// The payroll form of one employee and month: the labels, the employee's
// pay data, the three inputs (hours, overtime hours, one-off allowance) and
// the computed amounts. Rows 3 to 23; row 1 and the status line belong to
// the run.
#pragma once

#include <functional>
#include <string>

#include "data/calendar_date.h"
#include "data/employee_file.h"
#include "data/fund_file.h"
#include "data/hours_import.h"
#include "data/year_results.h"

namespace vendrax {

// Draws the labels; the pay line is the monthly one for a monthly wage.
void showPayrollForm(const EmployeeRecord& employee);

// The employee's and the fund's data in the form, brown on cyan. The
// contribution group must be valid (G, H or F).
void showEmployeeBasis(const EmployeeRecord& employee, const FundRecord& fund);

// What the inputs need besides the records.
struct PayrollInputs {
  // The active client's number and the date of the run (the hours import
  // reads the month of its year).
  int clientNo = 1;
  Date today;
  // Where the DOS drives of the time-recording configuration lie.
  DriveMap drives;
  int employeeNo = 0;
  int month = 1;
  // Runs the hours import before the fields are edited (first form of a
  // run only), when the time-recording configuration exists.
  bool importHours = false;
  std::function<void()> showIndexCard;
  std::function<void()> showNotesPad;
};

// Lets the user type items 1 to 3 and, when the first tax-free amount is
// set, change that text and amount for this month (saved to the employee
// file when the amount changed). Returns the last key; keyEsc ends the run.
std::string enterPayrollInputs(EmployeeRecord& employee, const FundRecord& fund, ResultItems& items,
                               const PayrollInputs& inputs);

// The computed items in the form.
void showPayrollResults(const ResultItems& items);

}  // namespace vendrax
