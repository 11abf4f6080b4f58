// The payroll run: employee and month, the stored-month check, the payroll
// form, the choice to print, forget or change, the payslip and the storing
// of a confirmed month in the employee's year result file.
#pragma once

#include <functional>
#include <optional>

#include "data/fund_file.h"
#include "data/year_results.h"
#include "reports/payslip.h"
#include "session/run_state.h"

namespace vendrax {

// The operations the run calls that live beside it.
struct PayrollRunServices {
  // The employee pick list: the chosen number, 0 or below for none.
  std::function<int()> selectEmployee;
  // The employee's index card (F5) and the notes pad (F8).
  std::function<void(int employeeNo)> showIndexCard;
  std::function<void()> showNotesPad;
  PrinterAccess printer;
};

// One payroll of the run's active client in the run's result table. Where
// the last payslip went (renamed when it was rejected), if one was printed.
std::optional<Delivery> runPayroll(RunState& run, const PayrollRunServices& services);

// Sets item 47 to the fund's marker and stores items 1 to 50 as the month's
// slots of the active client's employee's year result file of the year of
// the run's date (all or nothing; the file is created on the first month).
void storeMonthResults(const RunState& run, int employeeNo, const FundRecord& fund, int month,
                       ResultItems& items);

}  // namespace vendrax
