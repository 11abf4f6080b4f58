/*
 * Puts the main menu together as a table that ties each item to the operation behind it. The
 * actions in the table capture nothing and get the RunState when they are called, so the menu can
 * be built before there is a run. Print actions pass their optional delivery through passOn, which
 * leaves the notice in the run; employee pages go through the pick list first and open the entry
 * for the employee chosen. The flags and refusal texts are only data here: nothing in this code
 * checks them before an action runs.
 */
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
#include "session/run_state.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

// The employee pages: the employee is picked first, the item is the page.
void employeePageAction(RunState& run, int page) {
  // The page goes to the pick list as well as to the entry. A result of 0 or less means no
  // employee, and the action ends without opening the entry.
  const int n = selectEmployee(run, page);
  if (n > 0) {
    // The callback uses the client and employee numbers the entry hands it, not those of this
    // call. It holds run by reference, which outlives the entry because the entry runs inside this
    // call.
    employeeEntry(run.client.number, page, n, [&run](int clientNo, int employeeNo) {
      showIndexCard(run.editor, clientNo, employeeNo);
    });
  }
}

// Selecting and entering clients share this one dialog, told apart by mode. The limit on clients
// comes from the run's settings.
void clientDialogAction(RunState& run, ClientDialogMode mode) {
  clientDialog(mode, run.settings.maxClients, run.client, [&run] { showNotesPad(run.editor); });
}

// The bottom row's notice of where a printout went.
void passOn(RunState& run, const std::optional<Delivery>& delivery) {
  // Without a delivery the notice stays as it was, so an operation that printed nothing does not
  // blank it.
  if (delivery) run.actionNotice = deliveryNotice(*delivery);
}

// What the employee pages change, for a read-only run's refusal.
constexpr const char* employeesChange = "Die Erfassung der Arbeitnehmer ändert Daten";

// A pull-down's separator line.
MenuItem separator() {
  // The label alone makes the separator, since isSeparator() tests nothing else; the name stays
  // empty and the action unset.
  return {.label = "-"};
}

}  // namespace

PayrollRunServices payrollServices(RunState& run) {
  // The callbacks keep a reference to run, so the services must not be used after the run has
  // ended.
  PayrollRunServices services;
  services.selectEmployee = [&run] { return selectEmployee(run, 1); };
  services.printer = standardPrinter();
  // The client number is read when the card is opened, not when the services are built.
  services.showIndexCard = [&run](int n) { showIndexCard(run.editor, run.client.number, n); };
  services.showNotesPad = [&run] { showNotesPad(run.editor); };
  return services;
}

MainMenu mainMenu() {
  MainMenu menu;
  // The designated initialisers must keep the order in which MenuItem declares its fields. Labels
  // are code page 437, so those with umlauts go through _cp, while the writes texts stay UTF-8. A
  // new item shifts the numbers of the items below it in its pull-down; a separator does not, as
  // item() leaves separators out of its count. Items of the fund, client and service menus leave
  // needsClient unset and so also run while the active client is free.
  menu.menus = {
      {"    Lohnabrechnung",
       {
           {.label = "Lohnabrechnung drucken     ",
            .name = "payroll",
            .action = [](RunState& run) { passOn(run, runPayroll(run, payrollServices(run))); },
            .needsClient = true,
            .writes = "Die Lohnabrechnung speichert den Monat"},
           {.label = "Kassenmeldung drucken ",
            .name = "contributionStatement",
            .action = [](RunState& run) { passOn(run, printContributionStatements(run)); },
            .needsClient = true,
            // Writes only its accumulator files, which a read-only run keeps
            // in a private folder: no refusal.
            .noticeFirst = true},
           separator(),
           {.label = "Lohnkonto drucken ",
            .name = "payrollAccount",
            .action =
                [](RunState& run) {
                  // The pick list is handed over as a callback, so the printing decides whether
                  // and when an employee is asked for.
                  passOn(run, printPayrollAccounts(run, [&run] { return selectEmployee(run, 3); }));
                },
            .needsClient = true},
       }},
      {"    Arbeitnehmer",
       {
           {.label = std::string("Persönliche Daten "_cp),
            .name = "employeePersonal",
            .action = [](RunState& run) { employeePageAction(run, 1); },
            .needsClient = true,
            .writes = employeesChange},
           {.label = std::string("Zugehörigkeit Kasse "_cp),
            .name = "employeeFund",
            .action = [](RunState& run) { employeePageAction(run, 2); },
            .needsClient = true,
            .writes = employeesChange},
           {.label = "Berechnungs-Grundlagen",
            .name = "employeeBasis",
            .action = [](RunState& run) { employeePageAction(run, 3); },
            .needsClient = true,
            .writes = employeesChange},
           {.label = std::string("sonstige Zulagen/Abzüge"_cp),
            .name = "employeeExtras",
            .action = [](RunState& run) { employeePageAction(run, 4); },
            .needsClient = true,
            .writes = employeesChange},
           separator(),
           {.label = "Liste Arbeitnehmer drucken",
            .name = "employeeList",
            .action = [](RunState& run) { passOn(run, printEmployeeList(run)); },
            .needsClient = true},
       }},
      {"    Krankenkasse",
       {
           {.label = std::string("Erfassen/Ändern Daten    "_cp),
            .name = "fundEntry",
            .action = [](RunState& run) { fundEntry(run.client.record); },
            .writes = "Die Erfassung der Krankenkassen ändert Daten"},
           separator(),
           {.label = "Liste Kassen drucken",
            .name = "fundList",
            .action = [](RunState& run) { passOn(run, printFundList(run)); }},
       }},
      {"     Mandant",
       {
           {.label = std::string("Auswählen "_cp),
            .name = "clientSelect",
            .action = [](RunState& run) { clientDialogAction(run, ClientDialogMode::select); }},
           {.label = std::string("Erfassen/ändern "_cp),
            .name = "clientEntry",
            .action = [](RunState& run) { clientDialogAction(run, ClientDialogMode::enter); },
            .writes = "Die Erfassung der Mandanten ändert Daten"},
       }},
      {"  Dienste",
       {
           {.label = "Sichern",
            .name = "backup",
            .action = [](RunState& run) { run.actionNotice = backupData(run.settings); }},
           {.label = std::string("Jahr löschen"_cp),
            .name = "yearDeletion",
            .action = [](RunState& run) { deleteResults(run); },
            .writes = "\"Jahr löschen\" ändert Daten"},
       }},
  };
  // F8 has no line in a pull-down and so no name; its operation stands beside the menus.
  menu.notesPad = [](RunState& run) { showNotesPad(run.editor); };
  return menu;
}

}  // namespace vendrax
