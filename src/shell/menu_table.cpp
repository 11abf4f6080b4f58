#include "shell/menu_table.h"

#include <vector>

#include "data/result_table.h"
#include "masterdata/employee_selection.h"
#include "payrun/payroll_run.h"
#include "shell/main_loop.h"

namespace vendrax {

namespace {

struct MenuEntry {
  int menu;
  int item;
  MenuAction action;
};

// Menu 1 Lohnabrechnung: 1 Lohnabrechnung drucken, 2 Kassenmeldung drucken,
// 3 Lohnkonto drucken. Menu 2 Arbeitnehmer: 1 to 4 the employee pages, 5 the
// employee list. Menu 3 Krankenkasse: 1 fund entry, 2 the fund list. Menu 4
// Mandant: 1 Auswählen, 2 Erfassen/ändern. Menu 5 Dienste: 1 Sichern,
// 2 Jahr löschen. Items count without separators.
// The payroll run with the pick list, the payslip's printer and, once they
// exist, the index card (F5) and the notes pad (F8).
PayrollRunServices payrollServices() {
  PayrollRunServices services;
  services.selectEmployee = [] { return selectEmployee(1); };
  services.printer = standardPrinter();
  return services;
}

std::vector<MenuEntry> menuTable() {
  return {
      {1, 1, [] { runPayroll(resultItems, payrollServices()); }},
  };
}

}  // namespace

void installMenuActions() {
  clearMenuActions();
  for (auto& entry : menuTable()) setMenuAction(entry.menu, entry.item, std::move(entry.action));
}

}  // namespace vendrax
