/*
 * Builds a payslip for one employee's month, prints it and, for a new month, asks whether the
 * printout is in order. computePayslip gathers the texts and amounts from the employee, fund and
 * result data into a Payslip; writePayslip lays out that value without going back to the records.
 * printPayslip and reprintPayslip run the dialogs around this and reach the printer through a
 * PrinterAccess, so another destination can be passed in. Amounts come from the month's result
 * items, while most rates and descriptive texts come from the records as they are passed.
 */
#include "reports/payslip.h"

#include <array>
#include <cctype>
#include <vector>

#include "data/client_file.h"
#include "data/file_names.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "print/print_destination.h"
#include "print/print_viewer.h"
#include "print/printer_check.h"
#include "session/main_screen.h"
#include "session/run_state.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

std::string repeat(std::string_view unit, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += unit;
  return out;
}

const std::string doubleRule = repeat("═"_cp, 80);
const std::string singleRule = repeat("─"_cp, 80);

// Decides by the value and not by the characters, so a text such as "0.00" counts as zero.
bool nonZero(std::string_view text) {
  return readNumber(text) != 0;
}

// An amount line: the text, and the amount at column 55.
void amountLine(PrintJob& p, std::string_view label, std::string_view value) {
  p.text(label);
  p.tab(55);
  p.number("######.## DM", value);
  p.newLine();
}

// The lines of the list that are not zero.
void addNonZero(std::vector<PayslipAmount>& lines, std::string label, std::string_view amount) {
  if (nonZero(amount)) lines.push_back({std::move(label), std::string(amount)});
}

// Fills the upper part of the slip. The order of the addNonZero calls is the order of the printed
// lines, and the two lists stay apart because the slip prints them as separate blocks.
void computeEarnings(Payslip& s, const EmployeeRecord& e, const ResultItems& items) {
  namespace ri = resultitem;
  // The computation treats 200.00 and more as a monthly wage; so does the slip.
  s.monthlyPay = isMonthlyPay(e);
  s.payRate = e.payRate();
  s.hoursWorked = items[ri::hoursWorked];
  s.basePay = items[ri::basePay];
  // Hangs on the overtime hours, not on an amount, so the overtime lines appear even when the
  // taxable part is 0.
  s.overtime = nonZero(items[ri::overtimeHours]);
  s.overtimeHours = items[ri::overtimeHours];
  s.overtimeRate = e.overtimeRate();
  s.overtimeTaxablePercent = e.overtimeTaxablePercent();
  s.overtimeTaxable = items[ri::overtimeTaxable];
  addNonZero(s.taxable, " Einmalige Zulage     ", items[ri::oneOffAllowance]);
  addNonZero(s.taxable, " VWL AG 10 %          ", items[ri::vwlEmployerPay10]);
  addNonZero(s.taxable, " VWL AG 20 %          ", items[ri::vwlEmployerPay20]);
  addNonZero(s.taxable, " " + e.taxableText1(), items[ri::taxableSupplement1]);
  addNonZero(s.taxable, " " + e.taxableText2(), items[ri::taxableSupplement2]);
  addNonZero(s.taxFree, std::string(" Steuerfrei Überstunden"_cp), items[ri::overtimeTaxFree]);
  addNonZero(s.taxFree, " VWL AN 10 %          ", items[ri::vwlSaving10]);
  addNonZero(s.taxFree, " VWL AN 20 %          ", items[ri::vwlSaving20]);
  // The amounts as the month holds them (the computation copied them from
  // the record), so that a reprint shows what was paid; the texts are the
  // record's.
  addNonZero(s.taxFree, " " + e.taxFreeText1(), items[ri::taxFreeSupplement1]);
  addNonZero(s.taxFree, " " + e.taxFreeText2(), items[ri::taxFreeSupplement2]);
  addNonZero(s.taxFree, " " + e.taxFreeText3(), items[ri::taxFreeSupplement3]);
  addNonZero(s.taxFree, " " + e.adjustText1(), items[ri::adjustment1]);
  addNonZero(s.taxFree, " " + e.adjustText2(), items[ri::adjustment2]);
  // Left without a value when the allowance is zero, which makes earnings drop the whole line.
  if (nonZero(items[ri::taxCardAllowance])) s.taxCardAllowance = items[ri::taxCardAllowance];
}

// A code of the record as the month holds it (the run copies the tax class
// and the child allowances into items 45 and 46), cut to the field's width,
// so that a reprint shows the month's own; the record's when it is empty.
std::string monthCode(const std::string& item, const std::string& field) {
  // Blanks alone count as empty. With a field two characters wide, the item "3   " becomes "3 "; a
  // blank item gives the record's code unchanged.
  if (item.find_first_not_of(' ') == std::string::npos) return field;
  return item.substr(0, field.size());
}

void computeDeductions(Payslip& s, const EmployeeRecord& e, const FundRecord& f,
                       const ResultItems& items) {
  namespace ri = resultitem;
  s.taxClass = monthCode(items[ri::taxClassText], e.taxClass());
  s.childAllowances = monthCode(items[ri::childAllowancesText], e.childAllowances());
  // These rates are read from the records and not from the month. If a record has changed since, a
  // reprint shows the new rate beside the amount stored at the time.
  s.churchTaxRate = e.churchTaxRate();
  s.surchargeRate = e.surchargeRate();
  s.contributionGroup = e.contributionGroup();
  s.healthRate = healthRate(e, f);
  s.unemploymentRate = f.unemploymentRate();
  s.pensionRate = f.pensionRate();
  // The order must match the printed column heads and deductionColumns in deductions(), since the
  // values are paired by position alone. The list needs as many entries as s.deductions, whose
  // size drives the loop.
  const int deductions[] = {ri::wageTaxAmount,  ri::churchTaxAmount,      ri::specialTaxAmount,
                            ri::healthEmployee, ri::unemploymentEmployee, ri::pensionEmployee};
  for (std::size_t i = 0; i < s.deductions.size(); ++i) s.deductions[i] = items[deductions[i]];
  // Paired by position in the same way, here with totalColumns and the heading of the totals.
  // Swapping two entries would print an amount under the wrong head.
  const int totals[] = {ri::totalGross, ri::socialGross, ri::taxGross, ri::statutoryDeductions,
                        ri::payout};
  for (std::size_t i = 0; i < s.totals.size(); ++i) s.totals[i] = items[totals[i]];
}

void computePayment(Payslip& s, const EmployeeRecord& e) {
  // Read as a number: a blank method is 0, cash.
  const float method = readNumber(e.paymentMethod());
  // The comparison is exact, so a value other than 0, 1 or 2 gives none, and payment() then prints
  // nothing.
  s.payment = method == 0   ? PayslipPayment::cash
              : method == 1 ? PayslipPayment::cheque
              : method == 2 ? PayslipPayment::transfer
                            : PayslipPayment::none;
  // Filled for every payment method, but printed only for a transfer.
  s.bankName = e.bankName();
  s.bankCode = e.bankCode();
  s.accountNo = e.accountNo();
}

void earnings(PrintJob& p, const Payslip& s) {
  // The amount at column 55 is the month's stored base pay in both cases. For hourly pay the rate
  // and the hours are shown as its explanation and are not multiplied here, so the slip cannot
  // differ from the stored result by rounding.
  if (s.monthlyPay) {
    p.text(" Lohn/Gehalt ");
    p.number("######.## DM", s.basePay);
  } else {
    p.text(" Stundenlohn:");
    p.number("###.## DM", s.payRate);
    p.text(" x ");
    p.number("####.## Stunden =", s.hoursWorked);
  }
  p.tab(55);
  p.number("######.## DM", s.basePay);
  p.newLine();
  if (s.overtime) {
    p.text(" Überstunden Anzahl:"_cp);
    p.number("####.## ", s.overtimeHours);
    p.text(" x ");
    p.number("####.## DM", s.overtimeRate);
    p.newLine();
    // Only the taxable share of the overtime gets an amount here. The tax-free share is an entry
    // of the tax-free list and follows further down.
    p.text("              davon ");
    p.number("###.## %", s.overtimeTaxablePercent);
    p.text(" zu versteuern =");
    p.tab(55);
    p.number("######.## DM", s.overtimeTaxable);
    p.newLine();
  }
  for (const auto& t : s.taxable) amountLine(p, t.label, t.amount);
  // The blank line is printed even when the list before it is empty, which keeps the blocks apart
  // on every slip.
  p.newLine();
  for (const auto& t : s.taxFree) amountLine(p, t.label, t.amount);
  p.newLine();
  if (s.taxCardAllowance) amountLine(p, " Freibetrag lt.Lohnsteuerkarte", *s.taxCardAllowance);
}

void deductions(PrintJob& p, const Payslip& s) {
  p.line(singleRule);
  p.line("       Lohnst.  Kirchenst.  Sondersteuer  Krankenk.   Arbeitsl.  Rentenvers. ");
  p.line("       Klasse   Satz        Satz          Gruppe/Satz Satz       Satz");
  p.text(std::string(8, ' '));
  p.number("##", s.taxClass);
  p.text("/");
  p.text(s.childAllowances);
  p.tab(20);
  p.number("##.## %", s.churchTaxRate);
  p.tab(33);
  p.number("##.## %", s.surchargeRate);
  p.tab(43);
  p.text(s.contributionGroup);
  p.text("=");
  // The health rate is the one rate held as a float instead of a number text, and it is printed
  // without a layout.
  p.unformatted(s.healthRate);
  p.text("%");
  p.tab(56);
  p.number("##.## %", s.unemploymentRate);
  p.tab(70);
  p.number("##.## %", s.pensionRate);
  p.newLine();
  p.newLine();
  p.text("DM");
  // One start column for each entry of s.deductions, in the order set by computeDeductions.
  const int deductionColumns[] = {8, 18, 30, 42, 53, 67};
  for (std::size_t i = 0; i < s.deductions.size(); ++i) {
    p.tab(deductionColumns[i]);
    p.number("#####.##", s.deductions[i]);
  }
  p.newLine();
  p.line(singleRule);
  p.line("   Gesamt-Brutto   Sozial-Brutto  Steuer-Brutto     ges.Abzüge  Auszuzahlen"_cp);
  const int totalColumns[] = {4, 20, 35, 50, 63};
  for (std::size_t i = 0; i < s.totals.size(); ++i) {
    p.tab(totalColumns[i]);
    p.number("######,.## DM", s.totals[i]);
  }
  p.newLine();
  // 65 single and 15 double characters fill the 80 columns; the double part falls at the right
  // end, where the payout stands.
  p.line(repeat("─"_cp, 65) + repeat("═"_cp, 15));
  p.newLine();
}

void payment(PrintJob& p, const Payslip& s) {
  switch (s.payment) {
    case PayslipPayment::cash:
      p.line(" Betrag erhalten (Bar)    am ____________       _____________________________");
      p.line("                               (Datum)             (Unterschrift)");
      break;
    case PayslipPayment::cheque:
      p.line(" Betrag erhalten (Scheck) am ____________       _____________________________");
      p.line("                                (Datum)             (Unterschrift)");
      break;
    case PayslipPayment::transfer:
      p.line(std::string(" Betrag wurde überwiesen an :"_cp) + s.bankName);
      p.line("                        Blz.:" + s.bankCode);
      p.line("                Konto-Nummer:" + s.accountNo);
      break;
    case PayslipPayment::none:
      break;
  }
}

// The notice box of the printout (also drawn empty afterwards).
void noticeBox(bool printing) {
  // Drawing the window again without its text is what clears the notice after the printing.
  drawWindow(47, 15, 31, 9, " Hinweis ", 23, 112, 4, 0);
  if (!printing) return;
  const std::string lines[] = {
      std::string(21, ' '), repeat("═"_cp, 29), "     Ich drucke !       ", std::string(26, ' '),
      std::string(23, ' '), repeat("═"_cp, 29), std::string(13, ' '),
  };
  // The box starts at row 15 and is 9 rows high, so its seven inner rows are 16 to 22, one for
  // each line of the notice.
  for (int i = 0; i < 7; ++i) printAt(48, 16 + i, lines[i], 112);
}

// One copy after its code 18: the layout at width 80.
void writePayslip(PrintJob& p, const Payslip& s) {
  p.line(doubleRule);
  p.doubleWidth();
  p.line(s.title);
  p.line(singleRule);
  p.line("Diese Lohnabrechnung wurde ausgestellt von " + s.issuer);
  p.line(s.employer);
  p.line(doubleRule);
  p.text("Arbeitnehmer:");
  p.tab(40);
  p.line("Krankenkasse:");
  // Eight employee rows, the first four with a fund field beside them. The arrays count from 0 and
  // the field numbers from 1, hence the k - 1.
  for (int k = 1; k <= 8; ++k) {
    p.text(employeeFieldLabel(k));
    p.tab(13);
    p.text(":" + s.employeeFields[static_cast<std::size_t>(k) - 1]);
    if (k <= 4) {
      p.tab(40);
      p.text(s.fundFields[static_cast<std::size_t>(k) - 1]);
    }
    p.newLine();
  }
  p.line(singleRule);
  earnings(p, s);
  deductions(p, s);
  payment(p, s);
  // Stands below the payment block and is present only when the issue carried a reprint date.
  if (!s.reprintLine.empty()) p.line(s.reprintLine);
  // Ends the page, so that each copy starts on a sheet of its own.
  p.formFeed();
}

// Letters and digits of a name, umlauts as two letters, every other run of
// characters as one "-".
std::string dosSafeName(std::string_view cp437) {
  static const std::pair<char, const char*> umlauts[] = {
      {'\x84', "ae"}, {'\x94', "oe"}, {'\x81', "ue"}, {'\x8E', "Ae"},
      {'\x99', "Oe"}, {'\x9A', "Ue"}, {'\xE1', "ss"},
  };
  std::string out;
  // A separator is only remembered here and written when another usable character follows.
  // Separators at the start are dropped because the result is still empty, and those at the end
  // are never written: " Beispiel, Karl " becomes "Beispiel-Karl", with the comma and the blank
  // giving one "-".
  bool gap = false;
  for (const char c : cp437) {
    std::string piece;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      piece = std::string(1, c);
    }
    for (const auto& [code, letters] : umlauts) {
      if (c == code) piece = letters;
    }
    if (piece.empty()) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '-';
    gap = false;
    out += piece;
  }
  // The length is cut after the umlauts have been spelled out, since they make the name longer.
  // The cut can fall right behind a "-", which is then taken off so that the name does not end
  // with one.
  if (out.size() > maxDocumentNamePart) out.resize(maxDocumentNamePart);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace

// The reprint date stays empty, and that is what marks the slip as the run's own and not a
// reprint.
PayslipIssue runPayslipIssue(const RunState& run) {
  PayslipIssue issue;
  issue.owner = run.settings.ownerName;
  issue.client = run.client.record;
  issue.year = run.today.year;
  return issue;
}

Payslip computePayslip(const EmployeeRecord& employee, const FundRecord& fund,
                       const ResultItems& items, int month, const PayslipIssue& issue) {
  Payslip s;
  // monthName counts from 1, as the month does. at() raises out_of_range for a number outside the
  // table. A year of 0 or less leaves the title ending after the month and a blank.
  s.title = std::string("Lohnabrechnung für Monat "_cp) +
            monthName.at(static_cast<std::size_t>(month)) + " " +
            (issue.year > 0 ? std::to_string(issue.year) : std::string());
  s.issuer = issue.owner;
  s.employer = issue.client.company() + " " + issue.client.postcodeTown();
  for (int k = 1; k <= 8; ++k)
    s.employeeFields[static_cast<std::size_t>(k) - 1] = employee.field(k);
  for (int k = 1; k <= 4; ++k) s.fundFields[static_cast<std::size_t>(k) - 1] = fund.field(k);
  // The three steps fill separate fields and do not read each other's results. An exception from
  // one of them leaves no half-filled slip behind, because the slip is still local.
  computeEarnings(s, employee, items);
  computeDeductions(s, employee, fund, items);
  computePayment(s, employee);
  if (!issue.reprintDate.empty()) s.reprintLine = "Nachdruck vom " + issue.reprintDate;
  return s;
}

PrintJob payslipJob(const Payslip& payslip, int copies) {
  PrintJob job;
  for (int i = 0; i < copies; ++i) {
    // Normal print is set again between copies and not before the first: with 3 copies it happens
    // twice, for i = 1 and i = 2. With 0 copies no slip is written into the job.
    if (i > 0) job.normalPrint();
    writePayslip(job, payslip);
  }
  return job;
}

PrintJob payslipJob(const RunState& run, const EmployeeRecord& employee, const FundRecord& fund,
                    const ResultItems& items, int month, int copies) {
  return payslipJob(computePayslip(employee, fund, items, month, runPayslipIssue(run)), copies);
}

std::string payslipStream(const RunState& run, const EmployeeRecord& employee,
                          const FundRecord& fund, const ResultItems& items, int month) {
  return payslipJob(run, employee, fund, items, month, 1).bytes();
}

// Gives nothing both when the month cannot be read and when its hours are 0. The hours serve as
// the mark of a stored month, so other amounts in the same slots do not count without them.
std::optional<ResultItems> storedPayslipItems(int year, int clientNo, int employeeNo, int month) {
  std::optional<ResultItems> items =
      readStoredResultMonth(yearResultFileName(year, clientNo, employeeNo), month);
  if (!items || readNumber((*items)[resultitem::hoursWorked]) == 0) return std::nullopt;
  return items;
}

// The month always takes two digits: 3 gives "03", and 12 gives 12 / 10 = 1 and 12 % 10 = 2. A
// name without a usable letter or digit leaves out the "_" as well, so the result is just
// "Lohnabrechnung_12".
std::string payslipDocumentName(int month, const EmployeeRecord& employee) {
  std::string name = "Lohnabrechnung_";
  name += static_cast<char>('0' + month / 10 % 10);
  name += static_cast<char>('0' + month % 10);
  const std::string person = dosSafeName(employee.name());
  if (!person.empty()) name += "_" + person;
  return name;
}

// Neither function captures anything, so the returned object can be copied and kept without
// depending on a run or a job.
PrinterAccess standardPrinter() {
  return {[] { return checkPrinter("LPT1").ready; },
          [](const PrintJob& job, std::string_view document) {
            return deliverPrintJob(job, document);
          }};
}

namespace {

// "Ausdruck in Ordnung ?" until "J" or "N"; F3 shows the job, when there is
// one, with "F3=Ansicht" on the status line while the box is up.
bool askPrintoutInOrder(const PrintJob* job) {
  std::array<Cell, 80> statusRow;
  // Keeps the status row, because the F3 hint overwrites it; it is put back after the answer.
  copyRect(1, 24, 80, 1, statusRow.data(), RectCopy::screenToBuffer);
  if (job) writeStatusLine(" F3=Ansicht");
  const std::vector<std::string> question = {std::string(29, ' '), " Ausdruck in Ordnung ?       ",
                                             std::string(" Bestätigen mit >J< oder >N< "_cp)};
  bool inOrder = false;
  for (;;) {
    std::string key = messageBox(" Eingabe ", question);
    // After the view has been closed the key matches neither answer, so the loop shows the
    // question again. Without a job F3 is just another key that repeats the question.
    if (key == keyF[3] && job) viewPrintStream(job->bytes(), "Lohnabrechnung");
    // Lets "j" and "n" count as answers. Only one-character keys are changed; longer key strings
    // stay as they are.
    if (key.size() == 1)
      key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    if (key == "J" || key == "N") {
      inOrder = key == "J";
      break;
    }
  }
  copyRect(1, 24, 80, 1, statusRow.data(), RectCopy::bufferToScreen);
  return inOrder;
}

}  // namespace

namespace {

// The copies dialog: 0 to 4 copies.
int askCopies() {
  const std::vector<std::string> copyLines = {
      std::string(35, ' '), "Geben Sie Anzahl der Ausdrucke ein ", std::string(35, ' ')};
  std::string copiesText = "1";
  // One character from 0 to 4, preset to 1. The text is turned into a number afterwards, and 0
  // means that nothing is printed.
  inputDialog(" Eingabe ", copyLines, "Anzahl Ausdrucke:", copiesText, 1, 1, "01234", keyEnter);
  return static_cast<int>(readNumber(copiesText));
}

}  // namespace

PayslipAnswer printPayslip(const RunState& run, const EmployeeRecord& employee,
                           const FundRecord& fund, const ResultItems& items, int month,
                           const PrinterAccess& printer) {
  const int copies = askCopies();
  // With 0 copies the printer is not checked and the question still follows, so a month can be
  // confirmed without a printout. A refused check skips the question and returns an answer that is
  // not confirmed and has no delivery.
  if (copies > 0 && !printer.check()) return {};

  PayslipAnswer answer;
  // Kept beyond the delivery, because both the F3 view and rejectDelivery need the job again.
  std::optional<PrintJob> job;
  noticeBox(true);
  if (copies > 0) {
    job = payslipJob(run, employee, fund, items, month, copies);
    answer.delivery = printer.deliver(*job, payslipDocumentName(month, employee));
  }
  noticeBox(false);

  answer.confirmed = askPrintoutInOrder(job ? &*job : nullptr);
  // A delivery exists only if a job was made, so *job is valid here. After 0 copies an "N" has
  // nothing to mark.
  if (!answer.confirmed && answer.delivery) {
    answer.delivery = rejectDelivery(*answer.delivery, *job);
  }
  return answer;
}

// Takes a finished Payslip, so the caller decides through its issue whether the reprint line
// appears; the employee is needed only for the document name. 0 copies and a refused printer check
// both give no delivery.
std::optional<Delivery> reprintPayslip(const Payslip& payslip, const EmployeeRecord& employee,
                                       int month, const PrinterAccess& printer) {
  const int copies = askCopies();
  if (copies <= 0 || !printer.check()) return std::nullopt;
  noticeBox(true);
  const Delivery delivery =
      printer.deliver(payslipJob(payslip, copies), payslipDocumentName(month, employee));
  noticeBox(false);
  return delivery;
}

}  // namespace vendrax
