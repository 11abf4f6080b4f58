#include "reports/contribution_statement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "data/client_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_picture.h"
#include "data/number_text.h"
#include "data/record_range.h"
#include "data/year_results.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/keys.h"
#include "print/print_destination.h"
#include "print/printer_check.h"
#include "session/main_screen.h"
#include "ui/charsets.h"
#include "ui/directory.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/windows.h"

namespace vendrax {

namespace {

constexpr std::string_view accumulatorMask = "*.kkm";

std::string twoDigits(int n) {
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// old + a + b formed exactly and rounded to single precision once.
float addExactly(float old, float a, float b = 0) {
  return static_cast<float>(static_cast<double>(old) + static_cast<double>(a) +
                            static_cast<double>(b));
}

// The health group of a contribution group letter: 1 G, 2 H, 3 F. Small
// letters count as their capitals; anything else as the general group G,
// so that a share is never left out of the statement.
int healthGroup(std::string_view group) {
  const char c = group.empty() ? ' ' : group[0];
  if (c == 'H' || c == 'h') return 2;
  if (c == 'F' || c == 'f') return 3;
  return 1;
}

// The accumulator file name in folder (empty: the data directory).
std::string inFolder(const std::filesystem::path& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return (folder / std::string(name)).string();
}

// Removes the accumulator files when the run ends in any way, a
// processing error included, so that none is left for the backup.
class AccumulatorCleanup {
 public:
  explicit AccumulatorCleanup(std::filesystem::path folder) : folder_(std::move(folder)) {
    removeAccumulatorFiles(folder_);
  }
  ~AccumulatorCleanup() {
    try {
      removeAccumulatorFiles(folder_);
    } catch (...) {
      // The run's own failure is what the handler reports.
    }
  }
  AccumulatorCleanup(const AccumulatorCleanup&) = delete;
  AccumulatorCleanup& operator=(const AccumulatorCleanup&) = delete;

 private:
  std::filesystem::path folder_;
};

// The month of the statements, 1 to 12; 0 when the user goes back (Esc or
// 0). Other numbers ask again.
int askStatementMonth(const Date& today) {
  const std::vector<std::string> lines = {
      std::string("   Für welchen Monat möchten Sie"_cp),
      " die Krankenkassenmeldungen drucken ?",
      std::string(35, ' '),
      std::string("    0 = zurück"_cp),
  };
  std::string text = today.monthText();
  for (;;) {
    const std::string key = inputDialog(" Drucken Kassenmeldungen ", lines, "     Monat:", text, 2,
                                        2, charsNumeric, keyEsc + keyEnter);
    if (key == keyEsc) return 0;
    const float value = readNumber(text);
    if (value == 0) return 0;
    if (value >= 1 && value <= 12 && value == std::floor(value)) return static_cast<int>(value);
    console().tone(500, 55);
  }
}

void showPleaseWait() {
  drawWindow(20, 10, 40, 8, " Hinweis ", 23, 112, 4, 1);
  printAt(27, 13, "Ich drucke Ihre Meldungen.", 112);
  printAt(27, 15, "     Bitte warten ...     ", 112);
}

void noStatementsNotice() {
  const std::vector<std::string> lines = {
      std::string(50, ' '),
      std::string("      Es sind für diesen Monat und für diesen     "_cp),
      "      Mandanten keine Lohnabrechnungen vorhanden. ",
      std::string(50, ' '),
      std::string("         Drücken Sie eine beliebige Taste."_cp),
  };
  messageBox(" Hinweis ", lines);
}

void levyNotAssignedNotice() {
  const std::vector<std::string> lines = {
      std::string(50, ' '),
      "      Die Umlagen U1 und U2 konnten keiner Kasse  ",
      std::string("      zugeordnet werden: Kasse 1 ist nicht erfaßt."_cp),
      std::string(50, ' '),
      std::string("         Drücken Sie eine beliebige Taste."_cp),
  };
  messageBox(" Hinweis ", lines);
}

}  // namespace

std::string accumulatorFileName(int fundNo, int clientNo, int monthNo) {
  return "KK" + twoDigits(fundNo) + twoDigits(clientNo) + twoDigits(monthNo) + ".kkm";
}

namespace {

// The totals as the accumulator file holds them: one number text a line.
std::string accumulatorText(const ContributionTotals& totals) {
  std::string text;
  for (std::size_t i = 1; i <= 15; ++i) text += unformattedNumber(totals.total[i]) + "\r\n";
  return text;
}

ContributionTotals parseAccumulator(std::string_view text) {
  ContributionTotals totals;
  // One number per line; the number reader stops at the line end.
  std::size_t pos = 0;
  for (std::size_t i = 1; i <= 15 && pos < text.size(); ++i) {
    totals.total[i] = readNumber(text.substr(pos));
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return totals;
}

// One employee's month added to the totals of its fund.
void addContributions(ContributionTotals& totals, const EmployeeRecord& employee,
                      const ResultItems& items) {
  namespace ri = resultitem;
  auto& t = totals.total;
  const auto value = [&](int k) { return readNumber(items[k]); };

  const auto g = static_cast<std::size_t>(healthGroup(employee.contributionGroup()));
  t[g] = addExactly(t[g], value(ri::healthEmployee), value(ri::healthEmployer));
  // A worker type of 2 is salaried, every other value a worker.
  const bool salaried = readNumber(employee.workerType()) == 2;
  if (value(ri::pensionEmployee) != 0) {
    const std::size_t k = salaried ? 5 : 4;
    t[k] = addExactly(t[k], value(ri::pensionEmployee), value(ri::pensionEmployer));
  }
  if (value(ri::unemploymentEmployee) != 0) {
    t[6] = addExactly(t[6], value(ri::unemploymentEmployee), value(ri::unemploymentEmployer));
  }
  if (value(ri::pensionEmployee) == 0) {
    const std::size_t k = salaried ? 8 : 7;
    t[k] = addExactly(t[k], value(ri::pensionEmployer));
  }
  if (value(ri::unemploymentEmployee) == 0 && value(ri::unemploymentEmployer) != 0) {
    t[9] = addExactly(t[9], value(ri::unemploymentEmployer));
  }
  t[10] = 0;
  t[11] = 0;
  // Between employees the totals pass through the file's number texts.
  totals = parseAccumulator(accumulatorText(totals));
}

}  // namespace

ContributionTotals readAccumulator(std::string_view fileName) {
  const auto text = readWholeFile(fileName);
  if (!text) return ContributionTotals{};
  return parseAccumulator(*text);
}

void writeAccumulator(std::string_view fileName, const ContributionTotals& totals) {
  writeScratchFile(fileName, accumulatorText(totals));
}

void accumulateContributions(int clientNo, int monthNo, int fundNo, const EmployeeRecord& employee,
                             const ResultItems& items) {
  const std::string name = accumulatorFileName(fundNo, clientNo, monthNo);
  ContributionTotals totals = readAccumulator(name);
  addContributions(totals, employee, items);
  writeAccumulator(name, totals);
}

void removeAccumulatorFiles(const std::filesystem::path& folder) {
  for (const auto& entry : findDosFiles(inFolder(folder, accumulatorMask))) removeDosFile(entry);
}

void printStatement(PrintJob& job, const StatementHeader& header, const ContributionTotals& totals,
                    StatementLevies levies, float levyU1, float levyU2) {
  const auto empty = [&](int n) {
    for (int i = 0; i < n; ++i) job.newLine();
  };
  const auto cut = [](const std::string& s, std::size_t n) { return s.substr(0, n); };
  empty(8);
  job.text("   Arbeitgeber:" + header.company);
  job.tab(50);
  job.line("Betriebsnr.:" + header.companyNo);
  job.line("              :" + header.postcodeTown);
  empty(4);
  job.tab(10);
  job.line(cut(header.fundName, 29));
  job.tab(10);
  job.line(cut(header.fundStreet, 29));
  empty(1);
  job.tab(10);
  job.line(cut(header.fundPostcodeTown, 29));
  empty(2);
  job.tab(50);
  job.line("Zeitraum = Monat:" + header.period);
  empty(1);
  job.tab(50);
  job.line("Kennzeichen     :D");
  empty(3);
  job.tab(2);
  job.doubleWidth();
  job.line("Beitragsnachweis");
  job.tab(55);
  job.line("Beitragsgruppe   Betrag");

  static const char* const groups[9] = {
      " Beiträge zur Krankenversicherung - allgemeiner Beitrag-  G   100",
      "          zur Krankenversicherung - erhöhter Beitrag   -  H   200",
      "          zur Krankenversicherung - ermäßigter Beitrag -  F   300",
      "          zur Rentenversicherung der Arbeiter             K   010",
      "          zur Rentenversicherung der Angestellten         L   020",
      "          zur Bundesanstalt für Arbeit                    M   001",
      "          zur Rentenversicherung der Arbeiter AG-Anteil 1/2 K 030",
      "          zur Rentenversicherung der Angest.  AG-Anteil 1/2 L 040",
      "          zur Bundesanstalt für Arbeit        AG-Anteil 1/2 M 002",
  };
  // The sum is formed one single-precision addition at a time.
  float sum = 0;
  for (std::size_t i = 1; i <= 9; ++i) {
    job.text(utf8ToCp437(groups[i - 1]));
    job.number("#########.##", totals.total[i]);
    job.newLine();
    sum += totals.total[i];
  }
  if (levies == StatementLevies::printed) {
    job.text(" Umlage nach dem Lohnfortzahl.-Gesetz -Krankheit-       U1  000  ");
    job.number("#########.##", levyU1);
    job.newLine();
    job.text(" Umlage nach dem Lohnfortzahl.-Gesetz -Mutterschaft-    U2  009  ");
    job.number("#########.##", levyU2);
    job.newLine();
    sum += levyU1;
    sum += levyU2;
  } else {
    empty(4);
  }
  empty(1);
  job.text("   Gesamtsumme");
  job.tab(64);
  job.number("########,.## DM", sum);
  job.newLine();
  job.tab(64);
  job.line("================");
  job.line(std::string(80, static_cast<char>(0xCD)));
  empty(3);
  job.line(std::string(
      " Es wird bestätigt,daß die Angaben mit denen der Lohn-und Gehaltsunterlagen"_cp));
  job.line(std::string(" übereinstimmen und in diesen sämtliche Entgelte enthalten sind."_cp));
  empty(2);
  job.line(" ____________________________________________________");
  job.line("  (Datum,Unterschrift)");
  job.formFeed();
}

namespace {

// What the collection of one client's month gathers.
struct Collection {
  std::map<int, ContributionTotals> written;  // by fund, as its file holds them
  float levyU1 = 0;
  float levyU2 = 0;
  std::vector<FundRecord> funds;
};

// The totals of fund f's employees, or nothing when none has the month.
std::optional<ContributionTotals> collectFund(int f, int clientNo, int year, int month,
                                              const std::vector<EmployeeRecord>& employees,
                                              Collection& c) {
  std::optional<ContributionTotals> totals;
  for (int e = 1; e <= static_cast<int>(employees.size()); ++e) {
    const EmployeeRecord& employee = employees[static_cast<std::size_t>(e) - 1];
    if (readNumber(employee.fundNo()) != static_cast<float>(f)) continue;
    const std::optional<ResultItems> items =
        readStoredResultMonth(yearResultFileName(year, clientNo, e), month);
    if (!items) continue;
    c.levyU1 += readNumber((*items)[resultitem::levyU1]);
    c.levyU2 += readNumber((*items)[resultitem::levyU2]);
    if (!totals) totals = ContributionTotals{};
    addContributions(*totals, employee, *items);
  }
  return totals;
}

// Every fund's employees into the fund's accumulator file, from fund 99
// down; the employee and fund records are read once.
Collection collectFunds(int clientNo, int year, int month, const std::filesystem::path& folder,
                        int employeeCount) {
  Collection c;
  std::vector<EmployeeRecord> employees;
  if (countFiles(employeeFileName(clientNo)) > 0) {
    employees = readEmployees(clientNo, 1, employeeCount);
  }
  if (employees.empty()) return c;
  c.funds = readFunds(1, 99);
  for (int f = 99; f >= 1; --f) {
    const FundRecord& fund = c.funds[static_cast<std::size_t>(f) - 1];
    if (readNumber(fund.text().substr(0, 3)) == 0) continue;
    // The fund's accumulator starts at zero with its first employee (every
    // accumulator file went at the start) and is written when its last one
    // is added: the same file as one read and write per employee leaves.
    const std::optional<ContributionTotals> totals =
        collectFund(f, clientNo, year, month, employees, c);
    if (!totals) continue;
    writeAccumulator(inFolder(folder, accumulatorFileName(f, clientNo, month)), *totals);
    c.written[f] = *totals;
  }
  return c;
}

std::string yearDigits(int year) {
  return year > 0 ? std::to_string(year) : std::string();
}

}  // namespace

std::string statementDocumentName(int month) {
  return "Kassenmeldung-" + twoDigits(month);
}

ContributionStatements computeContributionStatements(int clientNo, int year, int month,
                                                     const std::filesystem::path& folder,
                                                     int employeeCount) {
  const DirectoryIndexScope lookups;
  const AccumulatorCleanup cleanup(folder);
  Collection c = collectFunds(clientNo, year, month, folder, employeeCount);
  ContributionStatements result;
  result.levyU1 = c.levyU1;
  result.levyU2 = c.levyU2;

  // The levies are owed to fund 1 whether or not one of its employees has
  // the month: its statement then shows zero groups and the levies.
  const std::string fund1File = inFolder(folder, accumulatorFileName(1, clientNo, month));
  if ((c.levyU1 != 0 || c.levyU2 != 0) && countFiles(fund1File) == 0) {
    int n = 1;
    readFund(n);
    if (n == 1) {
      writeAccumulator(fund1File, ContributionTotals{});
      c.written[1] = ContributionTotals{};
    } else {
      result.leviesUnassigned = true;
    }
  }
  // The accumulator files, in descending fund order: the order in which
  // they were made.
  std::vector<std::pair<int, std::string>> files;
  for (const auto& entry : findDosFiles(inFolder(folder, accumulatorMask))) {
    files.emplace_back(static_cast<int>(readNumber(entry.name.substr(2, 2))),
                       inFolder(folder, entry.name));
  }
  if (files.empty()) return result;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a > b; });

  const ClientRecord client = readClient(clientNo);
  const CompanyNumberRecord companyNumbers = readCompanyNumbers(clientNo);
  if (c.funds.empty()) c.funds = readFunds(1, 99);
  for (const auto& [f, file] : files) {
    int n = f;
    const FundRecord fund =
        f >= 1 && f <= 99 ? c.funds[static_cast<std::size_t>(f) - 1] : readFund(n);
    FundStatement statement;
    statement.fundNo = f;
    statement.header.company = client.company();
    statement.header.postcodeTown = client.postcodeTown();
    statement.header.companyNo = companyNumbers.companyNo(f);
    statement.header.fundName = fund.name();
    statement.header.fundStreet = fund.street();
    statement.header.fundPostcodeTown = fund.postcodeTown();
    statement.header.period = twoDigits(month) + "." + yearDigits(year);
    // The totals the file holds: those just written, or the file's own.
    const auto kept = c.written.find(f);
    statement.totals = kept != c.written.end() ? kept->second : readAccumulator(file);
    for (std::size_t i = 11; i <= 15; ++i) statement.totals.total[i] = 0;
    statement.levies = f == 1 ? StatementLevies::printed : StatementLevies::omitted;
    result.statements.push_back(std::move(statement));
  }
  return result;
}

PrintJob contributionStatementsJob(const ContributionStatements& statements) {
  PrintJob job;
  for (const FundStatement& s : statements.statements) {
    printStatement(job, s.header, s.totals, s.levies, statements.levyU1, statements.levyU2);
  }
  return job;
}

std::optional<Delivery> printContributionStatements(RunState& run) {
  if (!checkPrinter("LPT1").ready) return std::nullopt;
  const int month = askStatementMonth(run.today);
  if (month == 0) return std::nullopt;
  showPleaseWait();
  const ContributionStatements statements = computeContributionStatements(
      run.client.number, run.today.year, month, run.scratchFolder, run.settings.maxEmployees);
  if (statements.leviesUnassigned) levyNotAssignedNotice();
  if (statements.statements.empty()) {
    noStatementsNotice();
    return std::nullopt;
  }
  run.client.record = readClient(run.client.number);
  return deliverPrintJob(contributionStatementsJob(statements), statementDocumentName(month));
}

}  // namespace vendrax
