#include "shell/menu_table.h"

#include <optional>
#include <string>
#include <vector>

#include "data/client_file.h"
#include "masterdata/client_dialog.h"
#include "masterdata/employee_entry.h"
#include "masterdata/employee_selection.h"
#include "masterdata/fund_entry.h"
#include "payrun/payroll_run.h"
#include "platform/cp437.h"
#include "reports/contribution_statement.h"
#include "reports/master_data_lists.h"
#include "reports/payroll_account.h"
#include "services/data_backup.h"
#include "services/notes_pad.h"
#include "services/result_deletion.h"
#include "session/state.h"
#include "shell/main_loop.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// The employee pages: the employee is picked first, the item is the page.
void employeePageAction(int item) {
  const int n = selectEmployee(item);
  if (n > 0) employeeEntry(item, n, showIndexCard);
}

void clientDialogAction(ClientDialogMode mode) {
  clientDialog(mode, maxClients, activeClientNo, activeClient, showNotesPad);
}

// The bottom row's notice of where a printout went.
void passOn(const std::optional<Delivery>& delivery) {
  if (delivery) setActionNotice(deliveryNotice(*delivery));
}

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
std::vector<MenuEntry> menuTable() {
  return {
      {1, 1, [] { passOn(runPayroll(resultItems, payrollServices())); }},
      {1, 2, [] { passOn(printContributionStatements()); }},
      {1, 3, [] { passOn(printPayrollAccounts([] { return selectEmployee(3); })); }},
      {2, 1, [] { employeePageAction(1); }},
      {2, 2, [] { employeePageAction(2); }},
      {2, 3, [] { employeePageAction(3); }},
      {2, 4, [] { employeePageAction(4); }},
      {2, 5, [] { passOn(printEmployeeList()); }},
      {3, 1, fundEntry},
      {3, 2, [] { passOn(printFundList()); }},
      {4, 1, [] { clientDialogAction(ClientDialogMode::select); }},
      {4, 2, [] { clientDialogAction(ClientDialogMode::enter); }},
      {5, 1, [] { setActionNotice(backupData()); }},
      {5, 2, [] { deleteResults(activeClientNo, ClientRecord(activeClient), maxEmployees); }},
  };
}

}  // namespace

PayrollRunServices payrollServices() {
  PayrollRunServices services;
  services.selectEmployee = [] { return selectEmployee(1); };
  services.printer = standardPrinter();
  services.showIndexCard = [](int n) { showIndexCard(activeClientNo, n); };
  services.showNotesPad = showNotesPad;
  return services;
}

void installMenuActions() {
  clearMenuActions();
  for (auto& entry : menuTable()) setMenuAction(entry.menu, entry.item, std::move(entry.action));
  setNotesPadAction(showNotesPad);
}

}  // namespace vendrax
