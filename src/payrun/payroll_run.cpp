/*
 * Runs the payroll of one employee and month, from the selection to the stored result. runPayroll
 * first turns away unusable records, then asks for the month and branches to the reprint warning
 * if that month is already stored; otherwise it loops over form, computation and choice box. Typed
 * and computed values live in run.results, which outlasts a round, so a correction starts from the
 * last inputs. storeMonthResults writes them to the year file once the printed payslip has been
 * confirmed.
 */
#include "payrun/payroll_run.h"

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/number_text.h"
#include "payroll/payroll_computation.h"
#include "payrun/payroll_form.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "print/print_viewer.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window_stack.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr char escChar = '\x1b';

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

void notice(const std::vector<std::string>& lines) {
  messageBox(" Hinweis ", lines);
}

// The fund of the employee, or false after a notice when the fund record is
// free or the contribution group cannot be computed.
bool readEmployeeFund(const EmployeeRecord& employee, int employeeNo, double fundValue,
                      FundRecord& fund) {
  // The range is tested on the double, before the cast, because converting a double that does not
  // fit an int is undefined. A number outside 1 to fundCount leaves n at 0 and ends in the notice.
  int n = fundValue >= 1 && fundValue <= fundCount ? static_cast<int>(fundValue) : 0;
  if (n != 0) fund = readFund(n);
  if (n == 0) {
    const std::string fundText = employee.fundNo();
    // The substr below needs a character other than a blank; runPayroll has already returned for a
    // fund number that reads as 0.
    const auto first = fundText.find_first_not_of(' ');
    notice({" Die Krankenkasse " + trimRight(fundText.substr(first)) + " des Arbeitnehmers " +
                std::to_string(employeeNo) + std::string(" ist nicht erfaßt. "_cp),
            std::string(" Die Lohnabrechnung ist nicht möglich."_cp),
            std::string(" Drücken Sie eine beliebige Taste"_cp)});
    return false;
  }
  try {
    // Called for its exception alone: the rate is dropped, but a bad group shows up here and not
    // in the middle of drawing the form.
    healthRate(employee, fund);
  } catch (const InvalidContributionGroup& e) {
    notice({" Die Beitragsgruppe \"" + e.group() + "\" des Arbeitnehmers " +
                std::to_string(employeeNo) + std::string(" ist ungültig. "_cp),
            " Erlaubt sind G, H und F.", std::string(" Drücken Sie eine beliebige Taste"_cp)});
    return false;
  }
  return true;
}

// The month dialog until a month 1 to 12 is given; 0 for Esc.
int askMonth(const EmployeeRecord& employee, const FundRecord& fund, const Date& today) {
  const std::vector<std::string> lines = {
      std::string(37, ' '),
      std::string(" Geben Sie den gewünschten Abrechnungs-Monat ein ."_cp),
      std::string(19, ' '),
      repeat("═"_cp, 50),
      "     Verlassen mit der Taste >Esc<",
  };
  for (;;) {
    drawWindow(5, 4, 70, 8, " Hinweis ", 27, 112, 1, 0);
    printAt(7, 5, std::string("             Sie führen die Lohnabrechnung durch für :"_cp), 112);
    const std::string left[] = {employee.name(), employee.street(), employee.postcodeTown(),
                                employee.phone(), employee.birthDate()};
    for (int i = 0; i < 5; ++i) printAt(7, 6 + i, left[i], 112);
    const std::string right[] = {fund.name(), fund.street(), fund.postcodeTown(), fund.phone()};
    for (int i = 0; i < 4; ++i) printAt(40, 6 + i, right[i], 112);
    std::string text = today.monthText();
    const std::string key = inputDialog(" Eingabe ", lines, "Abrechnungs-Monat:", text, 2, 2,
                                        charsNumeric, keyEsc + keyEnter);
    if (key == keyEsc) return 0;
    // A fraction is cut, so 7.9 means month 7 and 0.5 becomes 0. Values such as 0 or 13 bring the
    // dialog back with the current month preset.
    const double month = std::floor(readNumber(text));
    if (month >= 1 && month <= 12) return static_cast<int>(month);
  }
}

// True when the month's hours slot of the year file reads as a number other
// than 0; the file is only read.
bool monthStored(const RunState& run, int employeeNo, int month) {
  // The year is that of the run's date, here and in storeMonthResults, so both use the same file.
  // The hours slot can serve as the mark for a monthly wage too, since enterPayrollInputs presets
  // it to 1.
  const std::string file = yearResultFileName(run.today.shortYear(), run.client.number, employeeNo);
  return readNumber(readResultSlot(file, resultitem::hoursWorked, month)) != 0;
}

// The warning of a stored month, with its reprint and its view.
void drawStoredMonthWarning() {
  drawWindow(20, 10, 40, 9, " A C H T U N G ", 202, 112, 4, 1);
  const std::string lines[] = {
      std::string("Für diesen Mandant/Arbeitnehmer/Monat "_cp),
      "wurde schon eine Lohnabrechnung durch-",
      std::string("geführt.Wenn Sie diese korrigieren    "_cp),
      std::string("möchten, müßen Sie zuerst diesen Man- "_cp),
      std::string("dant/Arbeitnehmer/Monat löschen.      "_cp),
      "     D = Nachdruck  F3 = Ansicht      ",
      std::string("   Drücken Sie eine beliebige Taste   "_cp),
  };
  for (int i = 0; i < 7; ++i) printAt(21, 11 + i, lines[i], 112);
}

// The warning until a key other than F3 is pressed: "D" reprints the stored
// payslip, F3 shows it. Where a reprint went.
std::optional<Delivery> storedMonthWarning(const RunState& run, const EmployeeRecord& employee,
                                           const FundRecord& fund, int employeeNo, int month,
                                           const PrinterAccess& printer) {
  // Computes the payslip again from the stored items, but with the employee and fund records
  // passed in, so it follows their present contents. A month without stored items is computed from
  // empty ones.
  const auto storedPayslip = [&] {
    PayslipIssue issue = runPayslipIssue(run);
    issue.reprintDate = run.today.text();
    const std::optional<ResultItems> items =
        storedPayslipItems(issue.year, run.client.number, employeeNo, month);
    return computePayslip(employee, fund, items.value_or(ResultItems{}), month, issue);
  };
  for (;;) {
    drawStoredMonthWarning();
    const std::string key = waitKey();
    if (key == "D" || key == "d") return reprintPayslip(storedPayslip(), employee, month, printer);
    if (key != keyF[3]) return std::nullopt;
    // After the view the loop returns to the warning, so a reprint with D can still follow.
    viewPrintStream(payslipJob(storedPayslip(), 1).bytes(), "Lohnabrechnung");
  }
}

void showHeader(const EmployeeRecord& employee, int month) {
  // The name is padded to 80 columns to wipe the old row. The title, exactly 40 wide, then
  // overwrites columns 40 to 79, so it must come second.
  printAt(1, 1, padRight(employee.name(), 80), 112);
  // The month number indexes monthName directly, without subtracting 1, and at() throws outside
  // the table.
  std::string title =
      std::string("Lohnabrechnung für Monat :"_cp) + monthName.at(static_cast<std::size_t>(month));
  title.resize(40, ' ');
  printAt(40, 1, title, 112);
}

// The choice box: 'D', 'V', 'A' or the Esc character.
char askChoice(int employeeNo, const PayrollRunServices& services) {
  saveRect(47, 15, 31, 9);
  drawWindow(47, 15, 31, 9, " Auswahl ", 106, 112, 4, 0);
  const std::string lines[] = {
      std::string(22, ' '),
      repeat("═"_cp, 29),
      "  D = Abrechnung drucken",
      "  V = Abrechnung vergessen",
      std::string("  A = Abrechnung ändern"_cp),
      repeat("═"_cp, 29),
      "   Ihre Wahl:",
  };
  for (int i = 0; i < 7; ++i) printAt(48, 16 + i, lines[i], 112);
  const std::string allowed = std::string("DVAdva") + escChar;
  const std::string exitKeys = keyEsc + keyF[5] + keyF[8] + keyEnter;
  char choice = 0;
  while (choice == 0) {
    std::string text = " ";
    FieldState state;
    const std::string key = inputField(text, 61, 22, 1, 1, state, allowed, exitKeys, 74);
    const char c =
        text.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    // The keys are tested before the letter, so a D already typed is not taken as the choice when
    // F5 or F8 opens a page; choice stays 0 and the box asks again.
    if (key == keyF[5]) {
      if (services.showIndexCard) services.showIndexCard(employeeNo);
    } else if (key == keyF[8]) {
      if (services.showNotesPad) services.showNotesPad();
    } else if (key == keyEsc || c == escChar) {
      choice = escChar;
    } else if (c == 'D' || c == 'V' || c == 'A') {
      choice = c;
    }
  }
  restoreRect(47, 15, 31, 9);
  return choice;
}

}  // namespace

void storeMonthResults(const RunState& run, int employeeNo, const FundRecord& fund, int month,
                       ResultItems& items) {
  // This changes the caller's items too: the fund marker has to be in place before the store to be
  // saved with the month.
  items[resultitem::fundMarkerText] = fund.fundMarker();
  storeResultMonth(yearResultFileName(run.today.shortYear(), run.client.number, employeeNo), month,
                   items);
}

std::optional<Delivery> runPayroll(RunState& run, const PayrollRunServices& services) {
  ResultItems& items = run.results;
  std::optional<Delivery> delivered;
  const int employeeNo = services.selectEmployee ? services.selectEmployee() : 0;
  if (employeeNo <= 0) return delivered;
  EmployeeRecord employee = readEmployee(run.client.number, employeeNo);
  if (employee.isFree()) return delivered;
  const double fundValue = std::floor(readNumber(employee.fundNo()));
  // A fund number that reads as 0 ends the run without a message, while other numbers out of range
  // get the notice of readEmployeeFund.
  if (fundValue == 0) return delivered;
  FundRecord fund;
  if (!readEmployeeFund(employee, employeeNo, fundValue, fund)) return delivered;
  writeStatusLine(std::string(" Esc = Menü                 "_cp));

  const int month = askMonth(employee, fund, run.today);
  if (month == 0) return delivered;
  for (int r = 3; r <= 23; ++r) printAt(1, r, std::string(80, ' '), 48);
  // A stored month ends in the warning and does not reach the computation, so its figures are not
  // overwritten from here.
  if (monthStored(run, employeeNo, month)) {
    return storedMonthWarning(run, employee, fund, employeeNo, month, services.printer);
  }
  showHeader(employee, month);

  PayrollInputs inputs;
  inputs.clientNo = run.client.number;
  inputs.today = run.today;
  inputs.drives = run.settings.drives;
  inputs.employeeNo = employeeNo;
  inputs.month = month;
  inputs.importHours = true;
  if (services.showIndexCard) {
    inputs.showIndexCard = [&] { services.showIndexCard(employeeNo); };
  }
  inputs.showNotesPad = services.showNotesPad;
  for (;;) {
    showPayrollForm(employee);
    showEmployeeBasis(employee, fund);
    if (enterPayrollInputs(employee, fund, items, inputs) == keyEsc) return delivered;
    // Only the first form of a run takes the imported hours; after "A" the
    // typed texts stay.
    inputs.importHours = false;
    computePayroll(employee, fund, month, items);
    showPayrollResults(items);
    // The text items are set after the inputs, because enterPayrollInputs may have changed the
    // first tax-free text in the record.
    setEmployeeTextItems(employee, items);

    char choice = 0;
    while (choice == 0) {
      choice = askChoice(employeeNo, services);
      if (choice != 'D') break;
      saveRect(47, 15, 31, 9);
      const PayslipAnswer answer =
          printPayslip(run, employee, fund, items, month, services.printer);
      restoreRect(47, 15, 31, 9);
      // An earlier delivery is kept when a later print yields none, and it is returned even if the
      // month is then dropped with V.
      if (answer.delivery) delivered = answer.delivery;
      if (answer.confirmed) {
        storeMonthResults(run, employeeNo, fund, month, items);
        return delivered;
      }
      // A payslip that was not confirmed is not stored; resetting the choice brings the box back
      // with the same figures.
      choice = 0;
    }
    // V and Esc leave the year file untouched, though a changed tax-free amount is already in the
    // employee file by then. A goes round again with the same items.
    if (choice != 'A') return delivered;
  }
}

}  // namespace vendrax
