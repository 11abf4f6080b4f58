// The composition of the program: which operation runs behind each item of
// the main menu and behind F8 on the main screen.
#pragma once

#include "payrun/payroll_run.h"

namespace vendrax {

// What the payroll run of the menu calls: the pick list, the payslip's
// printer, the index card (F5) and the notes pad (F8).
PayrollRunServices payrollServices();

// Plugs every built operation into the main loop's menu table. Items
// without an operation show the "not available yet" notice.
void installMenuActions();

}  // namespace vendrax
