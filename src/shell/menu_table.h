// The composition of the program: the main menu with the operation behind
// each item and behind F8 on the main screen.
#pragma once

#include "payrun/payroll_run.h"
#include "session/run_state.h"
#include "shell/main_loop.h"

namespace vendrax {

// What the payroll run of the menu calls: the pick list, the payslip's
// printer, the index card (F5) and the notes pad (F8), on the run's state.
PayrollRunServices payrollServices(RunState& run);

// The main menu: every item's label, operation and rules in one table.
MainMenu mainMenu();

}  // namespace vendrax
