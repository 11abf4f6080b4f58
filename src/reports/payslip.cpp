#include "reports/payslip.h"

#include <array>
#include <cctype>
#include <vector>

#include "data/client_file.h"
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

void earnings(PrintJob& p, const EmployeeRecord& e, const ResultItems& items) {
  namespace ri = resultitem;
  // The computation treats 200.00 and more as a monthly wage; so does the slip.
  if (isMonthlyPay(e)) {
    p.text(" Lohn/Gehalt ");
    p.number("######.## DM", items[ri::basePay]);
  } else {
    p.text(" Stundenlohn:");
    p.number("###.## DM", e.payRate());
    p.text(" x ");
    p.number("####.## Stunden =", items[ri::hoursWorked]);
  }
  p.tab(55);
  p.number("######.## DM", items[ri::basePay]);
  p.newLine();
  if (nonZero(items[ri::overtimeHours])) {
    p.text(" Überstunden Anzahl:"_cp);
    p.number("####.## ", items[ri::overtimeHours]);
    p.text(" x ");
    p.number("####.## DM", e.overtimeRate());
    p.newLine();
    p.text("              davon ");
    p.number("###.## %", e.overtimeTaxablePercent());
    p.text(" zu versteuern =");
    p.tab(55);
    p.number("######.## DM", items[ri::overtimeTaxable]);
    p.newLine();
  }
  const struct {
    std::string label;
    int item;
  } taxable[] = {
      {" Einmalige Zulage     ", ri::oneOffAllowance},
      {" VWL AG 10 %          ", ri::vwlEmployerPay10},
      {" VWL AG 20 %          ", ri::vwlEmployerPay20},
      {" " + e.taxableText1(), ri::taxableSupplement1},
      {" " + e.taxableText2(), ri::taxableSupplement2},
  };
  for (const auto& t : taxable) {
    if (nonZero(items[t.item])) amountLine(p, t.label, items[t.item]);
  }
  p.newLine();
  const struct {
    std::string_view label;
    int item;
  } taxFree[] = {
      {" Steuerfrei Überstunden"_cp, ri::overtimeTaxFree},
      {" VWL AN 10 %          ", ri::vwlSaving10},
      {" VWL AN 20 %          ", ri::vwlSaving20},
  };
  for (const auto& t : taxFree) {
    if (nonZero(items[t.item])) amountLine(p, t.label, items[t.item]);
  }
  const std::pair<std::string, std::string> pairs[] = {
      {e.taxFreeText1(), e.taxFreeAmount1()}, {e.taxFreeText2(), e.taxFreeAmount2()},
      {e.taxFreeText3(), e.taxFreeAmount3()}, {e.adjustText1(), e.adjustAmount1()},
      {e.adjustText2(), e.adjustAmount2()},
  };
  for (const auto& [text, amount] : pairs) {
    if (nonZero(amount)) amountLine(p, " " + text, amount);
  }
  p.newLine();
  if (nonZero(items[ri::taxCardAllowance])) {
    amountLine(p, " Freibetrag lt.Lohnsteuerkarte", items[ri::taxCardAllowance]);
  }
}

void deductions(PrintJob& p, const EmployeeRecord& e, const FundRecord& f,
                const ResultItems& items) {
  namespace ri = resultitem;
  p.line(singleRule);
  p.line("       Lohnst.  Kirchenst.  Sondersteuer  Krankenk.   Arbeitsl.  Rentenvers. ");
  p.line("       Klasse   Satz        Satz          Gruppe/Satz Satz       Satz");
  p.text(std::string(8, ' '));
  p.number("##", e.taxClass());
  p.text("/");
  p.text(e.childAllowances());
  p.tab(20);
  p.number("##.## %", e.churchTaxRate());
  p.tab(33);
  p.number("##.## %", e.surchargeRate());
  p.tab(43);
  p.text(e.contributionGroup());
  p.text("=");
  p.unformatted(healthRate(e, f));
  p.text("%");
  p.tab(56);
  p.number("##.## %", f.unemploymentRate());
  p.tab(70);
  p.number("##.## %", f.pensionRate());
  p.newLine();
  p.newLine();
  p.text("DM");
  const std::pair<int, int> columns[] = {
      {8, ri::wageTaxAmount},   {18, ri::churchTaxAmount},      {30, ri::specialTaxAmount},
      {42, ri::healthEmployee}, {53, ri::unemploymentEmployee}, {67, ri::pensionEmployee},
  };
  for (const auto& [col, item] : columns) {
    p.tab(col);
    p.number("#####.##", items[item]);
  }
  p.newLine();
  p.line(singleRule);
  p.line("   Gesamt-Brutto   Sozial-Brutto  Steuer-Brutto     ges.Abzüge  Auszuzahlen"_cp);
  const std::pair<int, int> totals[] = {
      {4, ri::totalGross},           {20, ri::socialGross}, {35, ri::taxGross},
      {50, ri::statutoryDeductions}, {63, ri::payout},
  };
  for (const auto& [col, item] : totals) {
    p.tab(col);
    p.number("######,.## DM", items[item]);
  }
  p.newLine();
  p.line(repeat("─"_cp, 65) + repeat("═"_cp, 15));
  p.newLine();
}

void payment(PrintJob& p, const EmployeeRecord& e) {
  // Read as a number: a blank method is 0, cash.
  const float method = readNumber(e.paymentMethod());
  if (method == 0) {
    p.line(" Betrag erhalten (Bar)    am ____________       _____________________________");
    p.line("                               (Datum)             (Unterschrift)");
  } else if (method == 1) {
    p.line(" Betrag erhalten (Scheck) am ____________       _____________________________");
    p.line("                                (Datum)             (Unterschrift)");
  } else if (method == 2) {
    p.line(std::string(" Betrag wurde überwiesen an :"_cp) + e.bankName());
    p.line("                        Blz.:" + e.bankCode());
    p.line("                Konto-Nummer:" + e.accountNo());
  }
}

// The notice box of the printout (also drawn empty afterwards).
void noticeBox(bool printing) {
  drawWindow(47, 15, 31, 9, " Hinweis ", 23, 112, 4, 0);
  if (!printing) return;
  const std::string lines[] = {
      std::string(21, ' '), repeat("═"_cp, 29), "     Ich drucke !       ", std::string(26, ' '),
      std::string(23, ' '), repeat("═"_cp, 29), std::string(13, ' '),
  };
  for (int i = 0; i < 7; ++i) printAt(48, 16 + i, lines[i], 112);
}

// One copy after its code 18: the layout at width 80.
void writePayslip(PrintJob& p, const RunState& run, const EmployeeRecord& employee,
                  const FundRecord& fund, const ResultItems& items, int month) {
  p.line(doubleRule);
  p.doubleWidth();
  p.line(std::string("Lohnabrechnung für Monat "_cp) +
         monthName.at(static_cast<std::size_t>(month)) + " " + run.today.yearText());
  p.line(singleRule);
  p.line("Diese Lohnabrechnung wurde ausgestellt von " + run.settings.ownerName);
  const ClientRecord& client = run.client.record;
  p.line(client.company() + " " + client.postcodeTown());
  p.line(doubleRule);
  p.text("Arbeitnehmer:");
  p.tab(40);
  p.line("Krankenkasse:");
  for (int k = 1; k <= 8; ++k) {
    p.text(employeeFieldLabel(k));
    p.tab(13);
    p.text(":" + employee.field(k));
    if (k <= 4) {
      p.tab(40);
      p.text(fund.field(k));
    }
    p.newLine();
  }
  p.line(singleRule);
  earnings(p, employee, items);
  deductions(p, employee, fund, items);
  payment(p, employee);
  p.formFeed();
}

}  // namespace

PrintJob payslipJob(const RunState& run, const EmployeeRecord& employee, const FundRecord& fund,
                    const ResultItems& items, int month, int copies) {
  PrintJob job;
  for (int i = 0; i < copies; ++i) {
    if (i > 0) job.normalPrint();
    writePayslip(job, run, employee, fund, items, month);
  }
  return job;
}

std::string payslipStream(const RunState& run, const EmployeeRecord& employee,
                          const FundRecord& fund, const ResultItems& items, int month) {
  return payslipJob(run, employee, fund, items, month, 1).bytes();
}

PrinterAccess standardPrinter() {
  return {[] { return checkPrinter("LPT1").ready; },
          [](const PrintJob& job) { return deliverPrintJob(job, "Lohnabrechnung"); }};
}

namespace {

// "Ausdruck in Ordnung ?" until "J" or "N"; F3 shows the job, when there is
// one, with "F3=Ansicht" on the status line while the box is up.
bool askPrintoutInOrder(const PrintJob* job) {
  std::array<Cell, 80> statusRow;
  copyRect(1, 24, 80, 1, statusRow.data(), RectCopy::screenToBuffer);
  if (job) writeStatusLine(" F3=Ansicht");
  const std::vector<std::string> question = {std::string(29, ' '), " Ausdruck in Ordnung ?       ",
                                             std::string(" Bestätigen mit >J< oder >N< "_cp)};
  bool inOrder = false;
  for (;;) {
    std::string key = messageBox(" Eingabe ", question);
    if (key == keyF[3] && job) viewPrintStream(job->bytes(), "Lohnabrechnung");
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

PayslipAnswer printPayslip(const RunState& run, const EmployeeRecord& employee,
                           const FundRecord& fund, const ResultItems& items, int month,
                           const PrinterAccess& printer) {
  const std::vector<std::string> copyLines = {
      std::string(35, ' '), "Geben Sie Anzahl der Ausdrucke ein ", std::string(35, ' ')};
  std::string copiesText = "1";
  inputDialog(" Eingabe ", copyLines, "Anzahl Ausdrucke:", copiesText, 1, 1, "01234", keyEnter);
  const int copies = static_cast<int>(readNumber(copiesText));
  if (copies > 0 && !printer.check()) return {};

  PayslipAnswer answer;
  std::optional<PrintJob> job;
  noticeBox(true);
  if (copies > 0) {
    job = payslipJob(run, employee, fund, items, month, copies);
    answer.delivery = printer.deliver(*job);
  }
  noticeBox(false);

  answer.confirmed = askPrintoutInOrder(job ? &*job : nullptr);
  if (!answer.confirmed && answer.delivery) answer.delivery = rejectDelivery(*answer.delivery);
  return answer;
}

}  // namespace vendrax
