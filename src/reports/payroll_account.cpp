/*
 * Collects one year's stored payroll results of a client's employees and turns them into printed
 * account sheets. printPayrollAccounts takes the user's choice, has it confirmed and narrows it to
 * a range of employee numbers. computePayrollAccounts then reads the records and result files into
 * a PayrollAccounts value, and payrollAccountsJob writes that value into one print job without
 * reading further files. The printer check reaches the collecting step as a callback, so
 * computePayrollAccounts itself draws nothing. sheetFund is the one place that decides who gets a
 * sheet.
 */
#include "reports/payroll_account.h"

#include <array>
#include <cmath>
#include <vector>

#include "data/file_names.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "data/record_range.h"
#include "platform/cp437.h"
#include "platform/keys.h"
#include "print/print_destination.h"
#include "print/printer_check.h"
#include "session/main_screen.h"
#include "session/run_state.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr char doubleLine = static_cast<char>(0xCD);  // ═
constexpr char singleLine = static_cast<char>(0xC4);  // ─
// Items 1 to 43 are added up over the year. Items 44 to 46 are codes such as the tax class, for
// which a sum has no meaning, so they are printed by a loop of their own.
constexpr int lastAmountItem = 43;
constexpr int lastCodeItem = 46;

// The table is indexed by the item number itself, so entry 0 is only a filler. An all-blank entry
// marks an item whose row printAccountSheet leaves out. The conversion to code page 437 is done
// once, on the first call; it also makes an umlaut one byte, which keeps every caption at ten
// bytes.
const std::array<std::string, lastCodeItem + 1>& captions() {
  static const std::array<std::string, lastCodeItem + 1> table = [] {
    const char* const utf8[lastCodeItem + 1] = {
        "",           "A.Stunden ", "Ü.Stunden ", "Einmalzul.", "Gehalt    ", "Üst.verst.",
        "          ", "VWL AG 10 ", "VWL AG 20 ", "Zul.vst.1 ", "Zul.vst.2 ", "Freibetrag",
        "Steuerbr. ", "          ", "Üst.Stfrei", "VWL AN 10 ", "VWL AN 20 ", "zul.Stfr.1",
        "zul.Stfr.2", "zul.Stfr.3", "Abz./Zul. ", "Abz.Zul.  ", "          ", "Uml. U1   ",
        "Uml. U2   ", "          ", "          ", "          ", "          ", "          ",
        "Lohnsteuer", "Kirchenst.", "Sonderst. ", "KK   AN   ", "Arb. AN   ", "Rent.AN   ",
        "Brutto G. ", "Ges.Abzüg.", "Steuerbru.", "Sozialbru.", "Auszuzahl.", "KK    AG  ",
        "Arb.  AG  ", "Rente AG  ", "Kz.Kasse  ", "St.Klasse ", "Zahl Kfb  ",
    };
    std::array<std::string, lastCodeItem + 1> t;
    for (std::size_t i = 0; i <= lastCodeItem; ++i) t[i] = utf8ToCp437(utf8[i]);
    return t;
  }();
  return table;
}

// The column where a centred name starts: 40 − L / 2 with halves going to
// the even neighbour.
int centredColumn(int length) {
  // Only an odd length whose half was rounded down to an odd number is moved up. Length 5 gives
  // half 2 and column 38; length 7 gives 3, raised to 4, and column 36; length 6 is exact with 3
  // and column 37.
  int half = length / 2;
  if (length % 2 == 1 && half % 2 == 1) ++half;
  return 40 - half;
}

bool confirmAll() {
  const std::vector<std::string> lines = {
      std::string(33, ' '),
      std::string(" Sie drucken jetzt Kontenblätter"_cp),
      std::string(" für alle Arbeitnehmer.Drücken"_cp),
      " Sie eine beliebige Taste um den",
      " Ausdruck zu starten.",
      " ===============================",
      std::string("      Esc = zurück zum Menü"_cp),
  };
  return messageBox(" Achtung ", lines) != keyEsc;
}

// Shows the first 75 characters of the record as three lines of 25. The text must hold at least 50
// characters, because substr raises out_of_range when its start lies behind the end.
bool confirmOne(const EmployeeRecord& employee) {
  const std::string& t = employee.text();
  const std::vector<std::string> lines = {
      std::string(" Ich drucke jetzt das Lohnkonto für"_cp),
      std::string(35, ' '),
      std::string(7, ' ') + t.substr(0, 25),
      std::string(7, ' ') + t.substr(25, 25),
      std::string(7, ' ') + t.substr(50, 25),
      std::string(38, ' '),
      std::string("    Drücken Sie eine beliebige Taste"_cp),
      std::string("       Esc = zurück zum Menü"_cp),
  };
  return messageBox(" Achtung ", lines) != keyEsc;
}

}  // namespace

// A number outside 1 to 46 gives ten blanks, which the row loop treats like an unused item. Both
// results are static strings, so the returned reference stays valid.
const std::string& accountRowCaption(int item) {
  static const std::string none(10, ' ');
  if (item < 1 || item > lastCodeItem) return none;
  return captions()[static_cast<std::size_t>(item)];
}

void printAccountSheet(PrintJob& job, const EmployeeRecord& employee, const FundRecord& fund,
                       const ClientRecord& client, const YearResults& year,
                       const std::string& yearText, std::string_view ownerText) {
  // The sheet sets its own print mode at the start and goes back to normal print at the end, so
  // sheets can follow one another in a job without depending on what came before.
  job.normalPrint();
  const std::string owner = trimRight(ownerText);
  job.tab(centredColumn(static_cast<int>(owner.size())));
  job.line(owner);
  job.line(std::string(80, doubleLine));
  job.doubleWidth();
  job.line(" Lohnkonto " + yearText);
  job.line(std::string(80, doubleLine));
  job.text("Arbeitnehmer ");
  job.tab(40);
  job.line("Aktuelle Krankenkasse ");
  for (int k = 1; k <= 8; ++k) {
    job.text(employeeFieldLabel(k));
    job.tab(13);
    job.text(":" + employee.field(k));
    // The fund has only its first four fields on the sheet; they stand to the right of the
    // employee's first four.
    if (k <= 4) {
      job.tab(40);
      job.text(fund.field(k));
    }
    job.newLine();
  }
  job.line(std::string(79, singleLine));
  // Three parts of at most 26 characters and two blanks come to 80 characters at most, the width
  // of the page in normal print.
  job.line(client.company().substr(0, 26) + " " + client.street().substr(0, 26) + " " +
           client.postcodeTown().substr(0, 26));
  job.line(std::string(79, singleLine));

  // The layouts of the amounts, each after its blank, taken apart once.
  static const NumberPicture amount(" #####.##");
  static const NumberPicture yearSum(" #######.##");
  static const NumberPicture half(" ######.#");
  static const NumberPicture whole(" ########");
  // A table row has 10 characters of caption, twelve columns of 9 and a sum of 11, together 129.
  // That does not fit into 80 columns, hence the condensed print.
  job.condensedPrint();
  job.text(" Art        ");
  for (std::size_t m = 1; m <= 12; ++m) job.text(" " + padRight(monthName[m].substr(0, 8), 8));
  job.line("   Summen");
  for (int k = 1; k <= lastAmountItem; ++k) {
    const std::string& caption = accountRowCaption(k);
    if (caption.find_first_not_of(' ') == std::string::npos) continue;
    job.text(caption);
    // The sum is kept in single precision, month by month.
    float sum = 0;
    for (int m = 1; m <= 12; ++m) {
      const std::string_view value = year.slot(k, m);
      const float v = readNumber(value);
      // The dashes are as wide as the amount layout, nine characters with the blank, so an empty
      // month does not shift the columns after it.
      if (v == 0) {
        job.text(" --------");
      } else {
        job.number(amount, value);
      }
      sum += v;
    }
    job.number(yearSum, sum);
    job.newLine();
  }
  // These rows end after December without a sum. The layout is chosen for each month by its value:
  // 2 is printed with the whole layout, 2.5 with the one that has a decimal place. Both are nine
  // characters wide, like the dashes.
  for (int k = lastAmountItem + 1; k <= lastCodeItem; ++k) {
    job.text(accountRowCaption(k));
    for (int m = 1; m <= 12; ++m) {
      const std::string_view value = year.slot(k, m);
      const float v = readNumber(value);
      if (v == 0) {
        job.text(" --------");
      } else if (v != std::floor(v)) {
        // Half child allowances keep their fraction.
        job.number(half, value);
      } else {
        job.number(whole, value);
      }
    }
    job.newLine();
  }
  job.normalPrint();
  job.line(std::string(80, doubleLine));
  job.formFeed();
}

namespace {

// The fund number of an employee's sheet, 0 for none.
int sheetFund(const EmployeeRecord& employee) {
  // A record whose first character is "@" or a blank counts as not in use, whatever its fund field
  // holds. Otherwise the fund number is cut to a whole number, so 12.7 becomes 12, and the range
  // is tested before the conversion to int.
  const char c = employee.text()[0];
  if (c == '@' || c == ' ') return 0;
  const double fundValue = std::floor(readNumberDouble(employee.fundNo()));
  return fundValue >= 1 && fundValue <= 99 ? static_cast<int>(fundValue) : 0;
}

}  // namespace

bool getsAccountSheet(const EmployeeRecord& employee) {
  return sheetFund(employee) != 0;
}

PayrollAccounts computePayrollAccounts(int clientNo, const ClientRecord& client,
                                       const std::string& owner, int year, int first, int last,
                                       const BeforeSheet& beforeSheet) {
  PayrollAccounts accounts;
  accounts.owner = owner;
  accounts.client = client;
  accounts.yearText = year > 0 ? std::to_string(year) : std::string();
  // The vector starts with employee first, so employee e is at index e - first; with first = 5,
  // employee 7 is at index 2.
  const std::vector<EmployeeRecord> employees = readEmployees(clientNo, first, last - first + 1);
  std::vector<FundRecord> funds;
  for (int e = first; e <= last; ++e) {
    const EmployeeRecord& employee = employees[static_cast<std::size_t>(e - first)];
    // An employee without a fund number gets no sheet; the run goes on.
    const int fundNo = sheetFund(employee);
    if (fundNo == 0) continue;
    // The fund file is read when the first employee with a valid fund number turns up, and not at
    // all when there is none. Fund n is at index n - 1.
    if (funds.empty()) funds = readFunds(1, 99);
    // Comes after the fund test, so employees without a sheet cause no printer check. An empty
    // function means that nothing is asked.
    if (beforeSheet && !beforeSheet(e)) break;
    std::optional<YearResults> stored = readStoredResultYear(yearResultFileName(year, clientNo, e));
    // Without a result file the sheet is still made, with an empty year and stored left false.
    AccountSheet sheet{e, employee, funds[static_cast<std::size_t>(fundNo) - 1], {}, false};
    sheet.stored = stored.has_value();
    if (stored) sheet.year = std::move(*stored);
    accounts.sheets.push_back(std::move(sheet));
  }
  return accounts;
}

PrintJob payrollAccountsJob(const PayrollAccounts& accounts) {
  PrintJob job;
  // A sheet takes about 6,100 bytes.
  job.reserve(accounts.sheets.size() * 6200);
  for (const AccountSheet& sheet : accounts.sheets) {
    printAccountSheet(job, sheet.employee, sheet.fund, accounts.client, sheet.year,
                      accounts.yearText, accounts.owner);
  }
  return job;
}

std::optional<Delivery> printPayrollAccounts(const RunState& run,
                                             const std::function<int()>& pickEmployee) {
  const int clientNo = run.client.number;
  const int chosen = pickEmployee();
  if (chosen < 0) return std::nullopt;
  // The full range for the choice 0; a single employee narrows both ends to the chosen number.
  int first = 1;
  int last = 99;
  if (chosen == 0) {
    if (!confirmAll()) return std::nullopt;
  } else {
    const EmployeeRecord employee = readEmployee(clientNo, chosen);
    // A free record ends the report before the user is asked to confirm it.
    if (employee.isFree()) return std::nullopt;
    if (!confirmOne(employee)) return std::nullopt;
    first = last = chosen;
  }
  writeStatusLine("");
  // The printer is checked before each sheet, with the notice of the printing.
  const auto beforeSheet = [](int) {
    writeStatusLine("");
    if (!checkPrinter("LPT1").ready) return false;
    drawWindow(20, 10, 40, 6, std::string(" Kontenblätter drucken "_cp), 23, 112, 4, 1);
    printAt(24, 12, " Ich drucke.Bitte warten ...", 112);
    return true;
  };
  const PayrollAccounts accounts =
      computePayrollAccounts(clientNo, run.client.record, run.settings.ownerName, run.today.year,
                             first, last, beforeSheet);
  // Sheets printed before the user gave up at the printer check stay printed.
  if (accounts.sheets.empty()) return std::nullopt;
  // The collected sheets leave as one job after the last check. If the user gives up at the third
  // sheet, the first two are still delivered.
  return deliverPrintJob(payrollAccountsJob(accounts), accountDocumentName);
}

}  // namespace vendrax
