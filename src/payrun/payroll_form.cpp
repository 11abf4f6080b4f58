/*
 * Draws the payroll form at fixed screen cells, edits its inputs and shows the computed amounts.
 * The functions share ResultItems, whose figures are held as text: enterPayrollInputs writes the
 * inputs there, the caller computes, and showPayrollResults reads the items back. Labels come
 * first, then the employee's data, the inputs and the results, because later output covers cells
 * of earlier output. Columns and rows are literals repeated in these functions, so a line of the
 * form can only be moved by changing them together.
 */
#include "payrun/payroll_form.h"

#include <array>
#include <vector>

#include "data/hours_import.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/program_log.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/directory.h"
#include "ui/form.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace vendrax {

namespace {

// An attribute is background × 16 + foreground, so 48 is black on cyan and 112 black on grey.
constexpr int labelAttr = 48;
constexpr int inputAttr = 112;
constexpr int basisAttr = 3 * 16 + 6;          // brown on cyan
constexpr int resultAttr = 7 * 16;             // black on grey
constexpr int deductionAttr = 7 * 16 + 4;      // red on grey
constexpr int employerTotalAttr = 4 * 16 + 7;  // grey on red

void formatAt(int col, int row, std::string_view picture, std::string_view value, int attr) {
  printAt(col, row, formatNumber(picture, value), attr);
}

void formatAt(int col, int row, std::string_view picture, float value, int attr) {
  printAt(col, row, formatNumber(picture, value), attr);
}

// The three input fields: item, column, row, width.
struct InputField {
  int item;
  int col;
  int row;
  int width;
};
// The order counts: the position here is also the index of the form field, and a monthly wage
// starts at index 1. The columns must meet the blanks in the labels, which start at column 2: the
// colon of the hours line is in column 13, the field in 14.
constexpr std::array<InputField, 3> inputFields = {{
    {resultitem::hoursWorked, 14, 3, hoursInputWidth},
    {resultitem::overtimeHours, 14, 4, overtimeInputWidth},
    {resultitem::oneOffAllowance, 23, 5, oneOffInputWidth},
}};

std::string withoutLeadingBlanks(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The month's value of the time-recording program into item 2.
void importOvertimeHours(ResultItems& items, const PayrollInputs& in) {
  if (countFiles(hoursImportConfigName) == 0) return;
  const std::string year = in.today.yearText();
  const HoursImport imported = importMonthHours(in.employeeNo, in.month, year, in.drives);
  if (!imported.note.empty()) appendLog(imported.note);
  // A note from the import is merely logged; the item is overwritten with the returned hours
  // either way.
  items[resultitem::overtimeHours] = numberText(imported.hours);
}

// The first tax-free text and amount, changed for this month.
void editTaxFreeItem(EmployeeRecord& employee, int clientNo, int employeeNo) {
  // Going up from the amount to the text starts a new pass with a fresh FieldState, so a change
  // made in an earlier pass is remembered here.
  bool amountChanged = false;
  for (;;) {
    std::string text = employee.taxFreeText1();
    FieldState textState;
    inputField(text, 2, 12, employeeFieldWidth(35), employeeFieldWidth(35), textState, charsAll,
               keyEnter, 74);
    employee.setTaxFreeText1(text);
    printAt(2, 12, employee.taxFreeText1(), 49);
    std::string amount = employee.taxFreeAmount1();
    FieldState amountState{.decimal = true};
    const std::string key =
        inputField(amount, 28, 12, 10, 10, amountState, charsNumeric, keyUp + keyEnter, 74);
    employee.setTaxFreeAmount1(amount);
    amountChanged = amountChanged || amountState.changed;
    if (key != keyUp) break;
  }
  // The input field covers columns 28 to 37, while the form's own amount ends at column 34, so the
  // cells are blanked to leave nothing behind.
  printAt(28, 12, std::string(10, ' '), labelAttr);
  // A changed text goes to the file along with a changed amount; by itself it stays in the
  // caller's record for this run.
  if (amountChanged) writeEmployee(clientNo, employeeNo, employee);
}

}  // namespace

// Row r takes rows[r - 3]. An empty entry prints no label: row 8 gets a full-width rule instead
// and row 16 is left alone. Entries must keep their positions, since showEmployeeBasis and
// showPayrollResults address the same rows by number.
void showPayrollForm(const EmployeeRecord& employee) {
  const std::string payLine =
      isMonthlyPay(employee)
          ? "Lohn/Gehalt:                     ------------------------------>   ______.__"
          : "Stunden    :___.__ x ______.__   ------------------------------>   ______.__";
  const std::array<std::string, 21> rows = {
      payLine,
      std::string(
          "Überstunden:___.__    x        -> ______.__ DM davon       %   =   ______.__"_cp),
      "Einmalige Zulage    :______.__   VWL AG 10% > ___.__ VWL AG 20% >     ___.__",
      "                                               Freibetrag      DM  ______.__",
      "                                               Steuer - Brutto DM  ______.__",
      "",
      std::string(
          "Steuerfr.Überstunden     _____.__    Gesamt - Brutto      _______.__  DM    "_cp),
      std::string(
          "VWL AN 1                 _____.__    gesetzl.Abzüge       _______.__  DM    "_cp),
      "VWL AN 2   .             _____.__    Steuer - Brutto      _______.__  DM    ",
      "                                     Sozial - Brutto      _______.__  DM    ",
      "                                     Auszuzahlen          _______.__  DM    ",
      "                                                         ===============    ",
      std::string(76, ' '),
      "",
      "Lohnsteuer Klasse __ /__ _____.__                                          ",
      "Kirchensteuer            _____.__  Anteil                                  ",
      "Sondersteuer             _____.__    AG                                    ",
      "Krankenkasse             _____.__  _____.__                                ",
      "Arbeitslosen             _____.__  _____.__                                ",
      "Rentenvers.              _____.__  _____.__                                ",
      std::string(76, ' '),
  };
  for (int r = 3; r <= 23; ++r) {
    const std::string& text = rows[static_cast<std::size_t>(r - 3)];
    if (r == 8) {
      std::string rule;
      for (int i = 0; i < 80; ++i) rule += "═"_cp;
      printAt(1, 8, rule, labelAttr);
    } else if (!text.empty()) {
      printAt(2, r, text, labelAttr);
    }
  }
}

void showEmployeeBasis(const EmployeeRecord& e, const FundRecord& fund) {
  const int a = basisAttr;
  formatAt(23, 3, "######.##", e.payRate(), a);
  formatAt(23, 4, "######.##", e.overtimeRate(), a);
  formatAt(56, 4, "###.#", e.overtimeTaxablePercent(), a);
  formatAt(48, 5, "###.##", e.vwlEmployer10(), a);
  formatAt(72, 5, "###.##", e.vwlEmployer20(), a);
  printAt(2, 6, e.taxableText1(), a);
  formatAt(29, 6, "#####.##", e.taxableAmount1(), a);
  formatAt(70, 6, "#####.##", e.taxAllowance(), a);
  printAt(2, 7, e.taxableText2(), a);
  formatAt(29, 7, "#####.##", e.taxableAmount2(), a);
  formatAt(27, 10, "#####.##", e.vwlEmployee10(), a);
  formatAt(27, 11, "#####.##", e.vwlEmployee20(), a);
  // These fill rows 12 to 16 in this order; the first pair is the one editTaxFreeItem edits in row
  // 12.
  const std::array<std::pair<std::string, std::string>, 5> lines = {{
      {e.taxFreeText1(), e.taxFreeAmount1()},
      {e.taxFreeText2(), e.taxFreeAmount2()},
      {e.taxFreeText3(), e.taxFreeAmount3()},
      {e.adjustText1(), e.adjustAmount1()},
      {e.adjustText2(), e.adjustAmount2()},
  }};
  for (int i = 0; i < 5; ++i) {
    const auto& [text, amount] = lines[static_cast<std::size_t>(i)];
    printAt(2, 12 + i, text, a);
    formatAt(27, 12 + i, "#####.##", amount, a);
  }
  formatAt(20, 17, "##", e.taxClass(), a);
  printAt(24, 17, e.childAllowances(), a);
  formatAt(17, 18, "##.# %", e.churchTaxRate(), a);
  formatAt(17, 19, "##.# %", e.surchargeRate(), a);
  // healthRate throws InvalidContributionGroup for a group it cannot use, so the group must be
  // tested before drawing, as readEmployeeFund does; otherwise the form stays half filled.
  formatAt(17, 20, "##.# %", healthRate(e, fund), a);
  printAt(24, 20, e.contributionGroup(), a);
  formatAt(17, 21, "##.# %", fund.unemploymentRate(), a);
  formatAt(17, 22, "##.# %", fund.pensionRate(), a);
}

std::string enterPayrollInputs(EmployeeRecord& employee, const FundRecord& fund, ResultItems& items,
                               const PayrollInputs& in) {
  printAt(2, 23, fund.name(), labelAttr);
  writeStatusLine(" F5=Karteikarte  F8=Notiz   ");
  std::size_t current = 0;
  // A monthly wage counts as one unit: the hours item becomes 1 and editing starts at the overtime
  // field. The 1 also marks the month as stored, because monthStored looks for a value other than
  // 0 in this item.
  if (isMonthlyPay(employee)) {
    items[resultitem::hoursWorked] = "1";
    current = 1;
  }
  // The import has to come before editing, because the enter hook copies the item into the field.
  if (in.importHours) importOvertimeHours(items, in);

  std::vector<FormField> fields;
  for (const InputField& f : inputFields) {
    FormField field;
    field.col = f.col;
    field.row = f.row;
    field.length = f.width;
    field.allowed = std::string(charsAll);
    field.attr = inputAttr;
    fields.push_back(field);
  }
  FormHooks hooks;
  // Each field starts from its item, without the number's leading blank.
  hooks.enter = [&](std::size_t i) {
    fields[i].text = withoutLeadingBlanks(items[inputFields[i].item]);
  };
  // The typed text becomes the item; F5 and F8 open their page and stay.
  hooks.leave = [&](std::size_t i, const std::string& key) {
    const InputField& f = inputFields[i];
    // The item is taken over before the key is looked at, so text typed before F5 or F8 is kept
    // while the page is open. The reprint shows the item as payrollInputText returned it, which
    // may differ from what was typed.
    items[f.item] = payrollInputText(fields[i].text, f.width);
    printAt(f.col, f.row, items[f.item], labelAttr);
    if (key == keyF[5]) {
      if (in.showIndexCard) in.showIndexCard();
      return false;
    }
    if (key == keyF[8]) {
      if (in.showNotesPad) in.showNotesPad();
      return false;
    }
    return true;
  };
  if (editForm(fields, current, keyF[5] + keyF[8] + keyEsc, hooks) == keyEsc) return keyEsc;
  if (readNumber(employee.taxFreeAmount1()) != 0)
    editTaxFreeItem(employee, in.clientNo, in.employeeNo);
  return keyEnter;
}

void showPayrollResults(const ResultItems& items) {
  namespace ri = resultitem;
  const auto v = [&](int k) { return readNumber(items[k]); };
  formatAt(69, 3, "######.##", items[ri::basePay], resultAttr);
  // One cell shows the whole overtime pay. The items are text, so both parts are turned into
  // numbers before they are added.
  formatAt(36, 4, "######.##", v(ri::overtimeTaxable) + v(ri::overtimeTaxFree), resultAttr);
  formatAt(69, 4, "######.##", items[ri::overtimeTaxable], resultAttr);
  formatAt(69, 7, "######.##", items[ri::taxableAfterAllowance], resultAttr);
  formatAt(26, 9, "######.##", items[ri::overtimeTaxFree], resultAttr);
  // The four loops turn item numbers into rows, so each range must stay contiguous and in the
  // order of the form; an item inserted within a range would push the rest down a line.
  for (int k = ri::vwlSaving10; k <= ri::adjustment2; ++k) {
    formatAt(26, 10 + k - ri::vwlSaving10, "######.##", items[k], resultAttr);
  }
  for (int k = ri::healthEmployer; k <= ri::pensionEmployer; ++k) {
    formatAt(36, 20 + k - ri::healthEmployer, "######,.##", items[k], resultAttr);
  }
  for (int k = ri::wageTaxAmount; k <= ri::pensionEmployee; ++k) {
    formatAt(26, 17 + k - ri::wageTaxAmount, "######.##", items[k], deductionAttr);
  }
  for (int k = ri::totalGross; k <= ri::payout; ++k) {
    formatAt(60, 9 + k - ri::totalGross, "#######,.##", items[k], deductionAttr);
  }
  printAt(32, 23, std::string(1, '\x11'), 74);
  // The employer's total adds the two levies to the three contributions, so it can exceed the sum
  // of the column above it.
  float employer = 0;
  for (int k : {ri::healthEmployer, ri::unemploymentEmployer, ri::pensionEmployer, ri::levyU1,
                ri::levyU2}) {
    employer += v(k);
  }
  formatAt(33, 23, "##########.##", employer, employerTotalAttr);
}

}  // namespace vendrax
