/*
 * Produces payroll reports from the command line by turning one request into print jobs, client by
 * client. parseRequest checks the command line, useDestination sets the printer setting for the
 * process, and ReportRun::run then calls client() for each selected client, which computes the
 * documents and passes them to deliver(). The order matters: the data directory must be set before
 * the settings are loaded, and the destination and the year must be settled before the run starts.
 * Progress, warnings and the closing line go to the error stream, and a run that delivers no
 * document ends with status 1.
 */
#include "commands/report_command.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/command_options.h"
#include "data/calendar_date.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/record_range.h"
#include "payroll/payroll_computation.h"
#include "platform/cp437.h"
#include "platform/dos_files.h"
#include "platform/errors.h"
#include "platform/read_only.h"
#include "print/print_destination.h"
#include "reports/contribution_statement.h"
#include "reports/master_data_lists.h"
#include "reports/payroll_account.h"
#include "reports/payslip.h"
#include "session/run_state.h"
#include "shell/program.h"
#include "shell/settings.h"
#include "ui/directory.h"
#include "ui/strings.h"

namespace vendrax {

namespace {

namespace fs = std::filesystem;

constexpr const char* commandName = "vendrax report";
constexpr const char* reportUsage =
    "Aufruf: vendrax report statement --month M [--year JJJJ] [--client N|all]\n"
    "        vendrax report account [--employee E|all] [--year JJJJ] [--client N|all]\n"
    "        vendrax report payslip --employee E|all --month M|all [--year JJJJ]\n"
    "                               [--client N|all]\n"
    "        vendrax report employees [--cards] [--client N|all]\n"
    "        vendrax report funds\n"
    "        jeweils mit [--output DIR] [--data DIR]\n";
constexpr int highestNumber = 99;
constexpr int lastMonth = 12;
// "all" of a selection.
constexpr int everyOne = 0;
constexpr const char* ellipsis = " \xE2\x80\xA6";  // " …"

enum class ReportKind { statement, account, payslip, employees, funds };

// The selection as parsed. Employee and month stay at everyOne for reports that do not take them,
// and year 0 is replaced by the year of the run day before ReportRun sees the request.
struct ReportRequest {
  ReportKind kind = ReportKind::funds;
  int client = 1;  // everyOne: every client in use
  int employee = everyOne;
  int month = everyOne;
  int year = 0;
  bool cards = false;
  std::optional<fs::path> output;
};

// A number from 1 to high, or "all" (everyOne).
int numberOrAll(const CommandOptions& options, const std::string& name, int high,
                std::optional<int> fallback) {
  // Tested first, because "all" is not a number and must not reach the integer check. The result 0
  // cannot clash with a real choice, as those start at 1.
  if (options.text(name) == "all") return everyOne;
  return options.integer(name, 1, high, fallback);
}

// The options every report takes, and those of its kind.
CommandOptions reportOptions(const CommandArgs& rest, ReportKind kind) {
  // Each kind lists only its own options, so "--month" is not among those accepted for account.
  // Funds leaves the switch and takes the short list at the end.
  switch (kind) {
    case ReportKind::statement:
      return CommandOptions(rest, {"--month", "--year", "--client", "--output", "--data"});
    case ReportKind::account:
      return CommandOptions(rest, {"--employee", "--year", "--client", "--output", "--data"});
    case ReportKind::payslip:
      return CommandOptions(rest,
                            {"--employee", "--month", "--year", "--client", "--output", "--data"});
    case ReportKind::employees:
      return CommandOptions(rest, {"--client", "--output", "--data"}, {"--cards"});
    case ReportKind::funds:
      break;
  }
  return CommandOptions(rest, {"--output", "--data"});
}

ReportRequest parseRequest(const CommandArgs& args) {
  static const std::string_view knownOptions[] = {"--month",  "--year", "--client", "--employee",
                                                  "--output", "--data", "--cards"};
  // An unknown option in first place is named as such: "--foo" is reported as unknown, while
  // "--year" passes this test and gets the message that the report is missing.
  if (!args.empty() && args[0].starts_with("-") &&
      std::find(std::begin(knownOptions), std::end(knownOptions), args[0]) ==
          std::end(knownOptions)) {
    throw UsageError{"unbekannte Option: " + args[0]};
  }
  if (args.empty() || args[0].starts_with("-")) {
    throw UsageError{"der Bericht fehlt (statement, account, payslip, employees oder funds)"};
  }
  static const std::pair<std::string_view, ReportKind> kinds[] = {
      {"statement", ReportKind::statement}, {"account", ReportKind::account},
      {"payslip", ReportKind::payslip},     {"employees", ReportKind::employees},
      {"funds", ReportKind::funds},
  };
  ReportRequest r;
  bool known = false;
  for (const auto& [name, kind] : kinds) {
    if (args[0] == name) {
      r.kind = kind;
      known = true;
    }
  }
  if (!known) throw UsageError{"unbekannter Bericht „" + args[0] + "“"};
  // The report's name is dropped, so only the options are left to parse.
  const CommandOptions options = reportOptions(CommandArgs(args.begin() + 1, args.end()), r.kind);
  // The year is checked before the day of the run is known: 0 stands for it.
  if (options.has("--year")) r.year = options.integer("--year", 1900, 2099);
  if (options.has("--client")) r.client = numberOrAll(options, "--client", highestNumber, {});
  if (r.kind == ReportKind::statement) r.month = options.integer("--month", 1, lastMonth);
  if (r.kind == ReportKind::account) {
    r.employee = numberOrAll(options, "--employee", highestNumber, everyOne);
  }
  if (r.kind == ReportKind::payslip) {
    // Unlike account, which falls back to all employees, payslip passes no fallback for the
    // employee or the month.
    r.employee = numberOrAll(options, "--employee", highestNumber, {});
    r.month = numberOrAll(options, "--month", lastMonth, {});
  }
  r.cards = options.has("--cards");
  if (const auto dir = options.text("--output")) {
    if (dir->empty()) throw UsageError{"--output braucht einen Ordner"};
    r.output = *dir;
  }
  // Made absolute so that the directory does not depend on the working directory later on. It has
  // to be set before the read-only choice, which asks for it.
  if (const auto dir = options.dataDirectory()) setDataDirectory(fs::absolute(*dir));
  chooseReadOnlyRun(dataDirectory());
  return r;
}

// A private folder for the statement's accumulator files, removed with
// everything in it at the end.
class PrivateFolder {
 public:
  // mkdtemp replaces the X characters inside the string itself, so afterwards pattern holds the
  // real path. It creates the folder with access for the owner only. If it fails, the exception
  // leaves the constructor, the destructor does not run and there is nothing to remove.
  PrivateFolder() {
    std::string pattern = (fs::temp_directory_path() / "vendrax-report-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      throw ProcessingError::fromErrno(errno, "Anlegen von", pattern);
    }
    path_ = pattern;
  }
  // Uses the form with an error code, since an exception must not leave a destructor; a folder
  // that cannot be removed is left behind silently.
  ~PrivateFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, possibly while the other object still uses
  // it.
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The run of one request: where the documents go and how many went.
class ReportRun {
 public:
  // Keeps references only: the request, the state and the stream must outlive the run, and the
  // request must be complete by now.
  ReportRun(const ReportRequest& request, RunState& state, std::ostream& err)
      : r_(request), state_(state), err_(err) {}

  int run();

 private:
  void client(int clientNo);
  void statement(int clientNo);
  void accounts(int clientNo, const ClientRecord& client);
  void payslips(int clientNo, const ClientRecord& client);
  void payslipsOf(int clientNo, const ClientRecord& client, int e, const EmployeeRecord& employee);
  // Counts after the delivery, so a job that throws is not counted. The count decides the exit
  // status and the closing line.
  void deliver(const PrintJob& job, std::string_view document) {
    deliverPrintJob(job, document);
    ++documents_;
  }
  // Only reports; the run goes on with the next document or client, and the exit status is not
  // touched.
  void warn(int clientNo, const std::string& text) {
    err_ << commandName << ": Mandant " << clientNo << ": " << text << "\n";
  }
  std::string nothingText() const;

  const ReportRequest& r_;
  RunState& state_;
  std::ostream& err_;
  int documents_ = 0;
  // Made only for the statement report. One folder serves all clients of the run and goes away
  // with this object.
  std::optional<PrivateFolder> accumulators_;
};

// The clients in use: a client record that is neither free nor blank.
std::vector<int> clientsInUse() {
  std::vector<int> clients;
  if (countFiles(clientFileName) == 0) return clients;
  for (int c = 1; c <= highestNumber; ++c) {
    const ClientRecord client = readClient(c);
    // A record starting with a blank counts as never filled in; run() applies the same test to a
    // single client.
    const char first = client.text()[0];
    if (!client.isFree() && first != ' ') clients.push_back(c);
  }
  return clients;
}

// Where the documents went, for the last line.
std::string destinationText() {
  const PrinterSetting& s = printerSetting();
  switch (s.kind) {
    case PrinterKind::pdf:
    case PrinterKind::file: {
      // A relative folder is shown below the data directory; an absolute one, such as that of
      // --output, is shown as it is.
      const fs::path folder = s.folder;
      return "in " + (folder.is_absolute() ? folder : dataDirectory() / folder).string();
    }
    case PrinterKind::device:
      return "an " + s.device;
    case PrinterKind::command:
    case PrinterKind::commandRaw:
      break;
  }
  // Both command kinds are named by the first element of the command, without its arguments.
  return "an " + s.command[0];
}

// Ends in a blank because destinationText follows directly: "1 Dokument in ..." or "3 Dokumente an
// ...".
std::string documentsText(int n) {
  return std::to_string(n) + (n == 1 ? " Dokument " : " Dokumente ");
}

// Builds the list of clients first, then handles them in order. Without a client file the list
// stays empty, the loop does nothing and the run ends with the text from nothingText and status 1.
int ReportRun::run() {
  std::vector<int> clients;
  if (r_.kind == ReportKind::funds) {
    // The fund list belongs to no client; the 0 only makes the loop run once, and client() returns
    // before it would read a record for it.
    clients.push_back(0);
  } else if (r_.client == everyOne) {
    clients = clientsInUse();
  } else if (countFiles(clientFileName) > 0) {
    const ClientRecord client = readClient(r_.client);
    if (client.isFree() || client.text()[0] == ' ') {
      err_ << commandName << ": Mandant " << r_.client
           << " ist nicht erfasst; wählen Sie mit --client einen erfassten Mandanten.\n";
      return 1;
    }
    clients.push_back(r_.client);
  }
  if (r_.kind == ReportKind::statement) accumulators_.emplace();
  for (std::size_t i = 0; i < clients.size(); ++i) {
    if (clients.size() > 1) {
      // Shows the position in the list, not the client's number: with clients 3, 7 and 12, client
      // 7 is announced as "Mandant 2 von 3".
      err_ << "Mandant " << i + 1 << " von " << clients.size() << ellipsis << "\n";
    }
    client(clients[i]);
  }
  if (documents_ == 0) {
    err_ << commandName << ": " << nothingText() << "\n";
    return 1;
  }
  err_ << documentsText(documents_) << destinationText() << "\n";
  return 0;
}

// Names the period and the client that were searched. For the accounts of client 4 in 1993 it
// gives "Für 1993 ist bei Mandant 4 keine Lohnabrechnung gespeichert."; a chosen month stands
// before the year.
std::string ReportRun::nothingText() const {
  const bool all = r_.client == everyOne;
  const std::string client = "Mandant " + std::to_string(r_.client);
  switch (r_.kind) {
    case ReportKind::statement:
    case ReportKind::account:
    case ReportKind::payslip:
      break;
    case ReportKind::employees:
      return all ? "Bei keinem Mandanten ist ein Arbeitnehmer erfasst."
                 : "Bei " + client + " ist kein Arbeitnehmer erfasst.";
    case ReportKind::funds:
      return "Es ist keine Krankenkasse erfasst (kasse.dat fehlt).";
  }
  // monthName is indexed with the month itself, without subtracting 1. Its entries are padded
  // CP437 texts, so they are trimmed and converted before being joined with the UTF-8 text.
  const std::string period =
      (r_.month == everyOne
           ? std::string()
           : cp437ToUtf8(trimRight(monthName.at(static_cast<std::size_t>(r_.month)))) + " ") +
      std::to_string(r_.year);
  return "Für " + period +
         (all ? " ist bei keinem Mandanten eine Lohnabrechnung gespeichert."
              : " ist bei " + client + " keine Lohnabrechnung gespeichert.");
}

void ReportRun::client(int clientNo) {
  // The scope ends with this client, so a listing is not carried over to the next one.
  const DirectoryIndexScope lookups;
  if (r_.kind == ReportKind::funds) {
    if (countFiles(fundFileName) > 0) deliver(fundListJob(state_), fundListDocumentName);
    return;
  }
  const ClientRecord client = readClient(clientNo);
  // Must precede the reports: employeeListJob gets only the state and takes the client from there.
  state_.client.number = clientNo;
  state_.client.record = client;
  switch (r_.kind) {
    case ReportKind::statement:
      statement(clientNo);
      break;
    case ReportKind::account:
      accounts(clientNo, client);
      break;
    case ReportKind::payslip:
      payslips(clientNo, client);
      break;
    case ReportKind::employees:
      if (countFiles(employeeFileName(clientNo)) > 0) {
        const EmployeeList kind = r_.cards ? EmployeeList::indexCards : EmployeeList::shortList;
        deliver(employeeListJob(state_, kind), employeeListDocumentName(kind));
      }
      break;
    // Already handled above; the case is here to keep the switch complete.
    case ReportKind::funds:
      break;
  }
}

void ReportRun::statement(int clientNo) {
  const ContributionStatements statements =
      computeContributionStatements(clientNo, r_.year, r_.month, accumulators_->path());
  // Checked before the test for an empty result, so the warning appears even if there is no
  // statement to print.
  if (statements.leviesUnassigned) {
    warn(clientNo,
         "Die Umlagen U1 und U2 konnten keiner Kasse zugeordnet werden: Kasse 1 ist nicht "
         "erfasst.");
  }
  if (statements.statements.empty()) return;
  // All statements of the client go out as a single job and count as one document.
  deliver(contributionStatementsJob(statements), statementDocumentName(r_.month));
}

void ReportRun::accounts(int clientNo, const ClientRecord& client) {
  if (countFiles(employeeFileName(clientNo)) == 0) return;
  const int first = r_.employee == everyOne ? 1 : r_.employee;
  const int last = r_.employee == everyOne ? highestNumber : r_.employee;
  int total = 0;
  // Counted in advance only for the "von" figure of the progress lines. For employee 7 alone the
  // range is 7 to 7, one record; for all it is 1 to 99.
  for (const EmployeeRecord& e : readEmployees(clientNo, first, last - first + 1)) {
    if (getsAccountSheet(e)) ++total;
  }
  int done = 0;
  const PayrollAccounts accounts = computePayrollAccounts(
      clientNo, client, state_.settings.ownerName, r_.year, first, last, [&](int) {
        err_ << "Lohnkonto " << ++done << " von " << total << ellipsis << "\n";
        return true;
      });
  // One stored sheet is enough to deliver the whole set as one job, hence the return after the
  // first hit. If no sheet is stored, nothing is printed for this client.
  for (const AccountSheet& sheet : accounts.sheets) {
    if (sheet.stored) {
      deliver(payrollAccountsJob(accounts), accountDocumentName);
      return;
    }
  }
}

void ReportRun::payslips(int clientNo, const ClientRecord& client) {
  if (countFiles(employeeFileName(clientNo)) == 0) return;
  const int first = r_.employee == everyOne ? 1 : r_.employee;
  const int last = r_.employee == everyOne ? highestNumber : r_.employee;
  const std::vector<EmployeeRecord> employees = readEmployees(clientNo, first, last - first + 1);
  const auto inUse = [](const EmployeeRecord& e) { return !e.isFree() && e.text()[0] != ' '; };
  const auto total = std::count_if(employees.begin(), employees.end(), inUse);
  int done = 0;
  for (int e = first; e <= last; ++e) {
    // The vector starts at the first record read, not at employee 1: for employee 7 alone, first
    // is 7 and the index is 0.
    const EmployeeRecord& employee = employees[static_cast<std::size_t>(e - first)];
    if (!inUse(employee)) continue;
    if (r_.employee == everyOne) {
      err_ << "Arbeitnehmer " << ++done << " von " << total << ellipsis << "\n";
    }
    payslipsOf(clientNo, client, e, employee);
  }
}

// Delivers one job per stored month. The fund is looked up at the first stored month and reused
// for the rest, so an employee without stored months causes neither a read nor a warning.
void ReportRun::payslipsOf(int clientNo, const ClientRecord& client, int e,
                           const EmployeeRecord& employee) {
  PayslipIssue issue{state_.settings.ownerName, client, r_.year, state_.today.text()};
  std::optional<FundRecord> fund;
  const int firstMonth = r_.month == everyOne ? 1 : r_.month;
  const int lastOne = r_.month == everyOne ? lastMonth : r_.month;
  for (int m = firstMonth; m <= lastOne; ++m) {
    const std::optional<ResultItems> items = storedPayslipItems(r_.year, clientNo, e, m);
    if (!items) continue;
    if (!fund) {
      const double value = std::floor(readNumber(employee.fundNo()));
      // The range is tested on the double before the cast, so a value too large for an int is
      // never converted. A stored 3 gives fund 3, while 0 or 0.5 is rounded down to 0 and leads to
      // the warning below.
      int n = value >= 1 && value <= fundCount ? static_cast<int>(value) : 0;
      if (n != 0) fund = readFund(n);
      if (n == 0) {
        warn(clientNo, "Die Krankenkasse des Arbeitnehmers " + std::to_string(e) +
                           " ist nicht erfasst; seine Lohnabrechnungen fehlen.");
        return;
      }
    }
    try {
      deliver(payslipJob(computePayslip(employee, *fund, *items, m, issue), 1),
              payslipDocumentName(m, employee));
    } catch (const InvalidContributionGroup& bad) {
      warn(clientNo, "Die Beitragsgruppe \"" + cp437ToUtf8(bad.group()) + "\" des Arbeitnehmers " +
                         std::to_string(e) + " ist ungültig; seine Lohnabrechnungen fehlen.");
      // Leaves the employee instead of trying the next month, so the warning appears once and not
      // up to twelve times. Payslips delivered for earlier months stay delivered, and other
      // employees still follow.
      return;
    }
  }
}

// The folder of --output, made for the owner alone when it is missing;
// what is wrong with it, or nothing.
std::optional<std::string> outputFolderProblem(const fs::path& output) {
  const fs::path folder = fs::absolute(output);
  std::error_code ec;
  // The error code is not examined: a missing folder gives a status that is neither a directory
  // nor existing, and the code goes on to create it.
  const fs::file_status status = fs::status(folder, ec);
  if (fs::is_directory(status)) return std::nullopt;
  if (fs::exists(status)) return "ist kein Ordner";
  fs::create_directories(folder.parent_path(), ec);
  // The parents are made with the usual rights and only the last folder with 0700. If the parents
  // fail, mkdir is not called, so the reason comes from ec; otherwise it comes from errno. EEXIST
  // is accepted because the folder may have appeared since the check.
  if (ec || (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)) {
    const std::string reason = ec ? ec.message() : std::string(std::strerror(errno));
    return "kann nicht angelegt werden (" + reason + ")";
  }
  return std::nullopt;
}

// A folder of documents, made when missing (for its owner only).
void makeDocumentFolder(const fs::path& folder) {
  // An existing path is left untouched, including its rights. Failures leave as exceptions, which
  // runReportCommand turns into a message and status 1.
  if (fs::exists(folder)) return;
  fs::create_directories(folder.parent_path());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    throw ProcessingError::fromErrno(errno, "Anlegen von", folder.string());
  }
}

// The destination of the settings, or the folder of --output in the
// settings' file form; a read-only run without --output prints where the
// interactive one does, outside the data directory.
void useDestination(const Settings& settings, const std::optional<fs::path>& output) {
  PrinterSetting printer = parsePrinterSetting(settings.printer);
  printer.paper.leftMarginMm = settings.pdfMargin;
  if (output) {
    // --output changes the place but keeps the form of the data: a device or raw command setting
    // becomes raw print files, whereas a pdf or plain command setting becomes PDF files.
    const bool raw = printer.kind == PrinterKind::file || printer.kind == PrinterKind::device ||
                     printer.kind == PrinterKind::commandRaw;
    printer.kind = raw ? PrinterKind::file : PrinterKind::pdf;
    printer.folder = fs::absolute(*output).string();
  } else if (isReadOnlyRun() &&
             (printer.kind == PrinterKind::pdf || printer.kind == PrinterKind::file)) {
    // Set before chosenPrintFolder is asked, since that call is not handed this parsed value, and
    // set again at the end with the folder found. If the answer is empty or lies on a read-only
    // path, the configured folder stays.
    setPrinterSetting(printer);
    if (const fs::path folder = chosenPrintFolder({dataDirectory(), Date{}, settings});
        !folder.empty() && !isReadOnlyPath(folder)) {
      makeDocumentFolder(folder);
      printer.folder = folder.string();
    }
  }
  // The setting is multiplied by 1000 for both timeouts, so 30 becomes 30000; with 0 the timeouts
  // already in force are left alone.
  if (settings.printerTimeout > 0) {
    setPrinterCommandTimeout(settings.printerTimeout * 1000);
    setPrinterDeviceTimeout(settings.printerTimeout * 1000);
  }
  setPrinterSetting(printer);
}

}  // namespace

// The standard output stream is left unnamed because nothing is written to it here. Status 2 means
// a bad command line, data directory or output folder; errors caught after that all fall through
// to the final return of 1.
int runReportCommand(const CommandArgs& args, std::ostream&, std::ostream& err) {
  ReportRequest request;
  try {
    request = parseRequest(args);
  } catch (const UsageError& e) {
    return reportUsageError(err, commandName, e, reportUsage);
  }
  if (const auto refused = refuseDataDirectory(err, commandName, dataDirectory())) return *refused;
  // Checked before the settings are loaded, so an unusable folder is refused before any report is
  // computed.
  if (request.output) {
    if (const auto problem = outputFolderProblem(*request.output)) {
      err << commandName << ": --output " << fs::absolute(*request.output).string() << " "
          << *problem << "; geben Sie mit --output einen Ordner an, in den Sie schreiben dürfen.\n";
      return 2;
    }
  }
  try {
    const Settings settings = loadSettings();
    RunState state;
    state.settings.ownerName = settings.ownerName;
    state.today = parseDate(dayOfRun(std::nullopt, settings)).value_or(Date{});
    // Needs state.today from the line before; a year given with --year is at least 1900, so 0 can
    // only mean that none was given.
    if (request.year == 0) request.year = state.today.year;
    useDestination(settings, request.output);
    return ReportRun(request, state, err).run();
  } catch (const SettingsError& e) {
    err << commandName << ": " << e.what() << "\n";
  } catch (const PrinterSettingError& e) {
    err << commandName << ": Die Einstellung printer in vendrax.cfg ist falsch: " << e.what()
        << "\n";
  } catch (const ProcessingError& e) {
    err << commandName << ": " << processingErrorText(e) << "\n";
  } catch (const fs::filesystem_error& e) {
    err << commandName << ": " << e.path1().string()
        << " kann nicht verwendet werden; prüfen Sie den Ordner und seine Rechte (" << e.what()
        << ")\n";
  }
  return 1;
}

}  // namespace vendrax
