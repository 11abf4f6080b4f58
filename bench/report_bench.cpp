// The reports and actions over a full year of stored months of client 1
// (99 funds, 99 employees, 11 stored months each), first in a directory of
// that client's files alone (about 100 entries), then with 19,500 year files
// of other clients and years beside them (empty: only their names count).
// Measured, best of nine or more, against reading client 1's year files
// once:
//  - the contribution statement over 99 funds and the payroll accounts of 99
//    employees, raw printer stream (target: at most 3 times the reading, in
//    both directories);
//  - the payroll run of one employee to the computed month, and "Jahr
//    löschen" of one employee and month;
//  - the big directory no slower than the small one by more than 20 % for
//    each of the four.
// Also the floor of each report (what it cannot do without: the reading,
// the statement's accumulator files, the flushed document), the cost of the
// flush of a record written in place, and the PDF output of both reports
// once. Exits with status 1 when a target is missed.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands/print_command.h"
#include "commands/report_command.h"
#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "payrun/payroll_run.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "reports/contribution_statement.h"
#include "reports/payroll_account.h"
#include "services/result_deletion.h"
#include "session/run_state.h"
#include "shell/settings.h"
#include "support/sample_records.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace fs = std::filesystem;
using namespace vendrax;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(const Clock::time_point& start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The best of nine runs of one action (of more for an action under a
// millisecond, whose times a busy machine scatters most), each inside a
// scope as the main loop runs an action; also the directory listings of
// one run.
struct Timing {
  double best = 1e9;
  long listings = 0;
};

Timing measure(const std::function<void()>& action) {
  Timing t;
  for (int i = 0; i < 9 || (i < 41 && t.best < 1e-3); ++i) {
    const long before = directoryListings();
    const auto start = Clock::now();
    {
      const DirectoryIndexScope scope;
      action();
    }
    t.best = std::min(t.best, seconds(start));
    t.listings = directoryListings() - before;
  }
  return t;
}

// 99 funds, 99 employees (employee e in fund e), months 1 to lastMonth
// stored.
void writeYear(int lastMonth = 11) {
  createClientFile("Beispiel GmbH");
  createFundFile();
  createCompanyNumberFile();
  createEmployeeFile(1);
  for (int n = 1; n <= 99; ++n) {
    FundRecord f = test::fund1993();
    f.setNumber(std::to_string(n));
    f.setName("Kasse " + std::to_string(n));
    writeFund(n, f);
    EmployeeRecord e = test::employee3000();
    e.setName("Arbeitnehmer " + std::to_string(n));
    e.setPayRate("12.5");
    e.setFundNo(std::to_string(n));
    writeEmployee(1, n, e);
    ResultItems items;
    for (int m = 1; m <= lastMonth; ++m) {
      for (int k = 1; k <= 46; ++k) items[k] = numberText(static_cast<float>(k * 10 + m) / 4);
      storeResultMonth(yearResultFileName(1993, 1, n), m, items);
    }
  }
}

// 19,500 year files of clients 2 to 99 in the years 1993 back to 1991.
void writeOtherClients(const fs::path& dir) {
  int made = 0;
  for (int year = 1993; year >= 1991 && made < 19500; --year) {
    for (int client = 2; client <= 99 && made < 19500; ++client) {
      for (int employee = 1; employee <= 99 && made < 19500; ++employee, ++made) {
        std::ofstream(dir / yearResultFileName(year, client, employee));
      }
    }
  }
}

struct Figures {
  double readOnce = 0;
  Timing statement, accounts, payroll, deletion;
};

bool payrollRunOk = true;

Figures measureAll(RunState& run, const fs::path& dir, MemoryConsole& screen) {
  Figures f;
  f.readOnce = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    std::size_t bytes = 0;
    for (int n = 1; n <= 99; ++n) {
      std::ifstream in(dir / yearResultFileName(1993, 1, n), std::ios::binary);
      bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
    }
    f.readOnce = std::min(f.readOnce, seconds(start));
    if (bytes != 99 * yearResultFileLength) std::printf("year files incomplete: %zu\n", bytes);
  }
  PrinterSetting raw;
  raw.kind = PrinterKind::file;
  setPrinterSetting(raw);
  f.statement = measure([&] {
    screen.type("Enter");
    printContributionStatements(run);
  });
  f.accounts = measure([&] {
    screen.type("Enter");
    printPayrollAccounts(run, [] { return 0; });
  });
  f.payroll = measure([&] {
    // Employee 7, December (not stored): 160 hours, the computed month,
    // then "vergessen".
    screen.type("\"12\" Enter \"160\" Enter Enter Enter \"v\" Enter");
    PayrollRunServices services;
    services.selectEmployee = [] { return 7; };
    services.showIndexCard = [](int) {};
    services.showNotesPad = [] {};
    services.printer.check = [] { return true; };
    services.printer.deliver = [](const PrintJob&, std::string_view) { return Delivery{}; };
    run.results = ResultItems{};
    const ResultItems& items = run.results;
    try {
      runPayroll(run, services);
    } catch (const KeyScriptExhausted&) {
      payrollRunOk = false;
    }
    if (readNumber(items[resultitem::basePay]) != 2000) payrollRunOk = false;
  });
  f.deletion = measure([&] {
    // Year 1993, employee 5, March, confirmed.
    screen.type("Enter \"5\" Enter \"3\" Enter \"J\" Enter");
    deleteResults(run);
  });
  return f;
}

// Record writes in place as the entry screens make them: through the file
// layer (flushed), and the same bytes without the flush.
void measureRecordFlush(const fs::path& dir) {
  const EmployeeRecord e = readEmployee(1, 5);
  auto start = Clock::now();
  for (int i = 0; i < 99; ++i) writeEmployee(1, 5, e);
  const double flushed = seconds(start);
  const fs::path file = dir / employeeFileName(1);
  start = Clock::now();
  for (int i = 0; i < 99; ++i) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    const auto n =
        ::pwrite(fd, e.text().data(), e.text().size(), static_cast<off_t>(4 * e.text().size()));
    ::close(fd);
    if (n < 0) std::perror("pwrite");
  }
  const double unflushed = seconds(start);
  std::printf("record written in place: %.3f ms flushed, %.3f ms without the flush (each)\n",
              flushed * 1000 / 99, unflushed * 1000 / 99);
}

// What the reports cannot do without, on this file system: the
// statement's 99 accumulator files made and removed, and a document of a
// report's size written and flushed (the statement's is about 170 kB, the
// accounts' about 600 kB).
struct Floor {
  double accumulators = 1e9;
  double smallDocument = 1e9;
  double largeDocument = 1e9;
};

Floor measureFloor() {
  Floor floor;
  for (int i = 0; i < 9; ++i) {
    auto start = Clock::now();
    {
      const DirectoryIndexScope scope;
      for (int f = 1; f <= 99; ++f) writeScratchFile(accumulatorFileName(f, 1, 5), " 0 \r\n");
      removeAccumulatorFiles();
    }
    floor.accumulators = std::min(floor.accumulators, seconds(start));
    start = Clock::now();
    replaceFileAtomically("Probe.prn", std::string(170000, 'x'));
    floor.smallDocument = std::min(floor.smallDocument, seconds(start));
    start = Clock::now();
    replaceFileAtomically("Probe.prn", std::string(600000, 'x'));
    floor.largeDocument = std::min(floor.largeDocument, seconds(start));
  }
  removeDosFile({"PROBE.PRN", dataDirectory() / "Probe.prn", 0});
  return floor;
}

// "vendrax report" over 99 employees with 12 stored months each, in a
// directory of its own: the accounts (raw) against reading the year
// files, and the 1,188 payslips (PDF) against "vendrax print" of the same
// pages, document by document and as one file.
struct CommandFigures {
  double readOnce = 1e9;
  double accounts = 1e9;
  double payslips = 1e9;
  double printEach = 1e9;
  double printAll = 1e9;
  std::size_t payslipFiles = 0;
};

double bestOf(int runs, const std::function<void()>& before, const std::function<void()>& action) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    before();
    const auto start = Clock::now();
    action();
    best = std::min(best, seconds(start));
  }
  return best;
}

void usePrinter(const std::string& printer) {
  Settings settings;
  settings.ownerName = "Beispiel GmbH";
  settings.printer = printer;
  settings.date = "15.12.1993";
  saveSettings(settings);
}

void report(const CommandArgs& args) {
  std::ostringstream out, err;
  if (runReportCommand(args, out, err) != 0) std::printf("report failed: %s", err.str().c_str());
}

CommandFigures measureReportCommand(const fs::path& dir) {
  CommandFigures f;
  setDataDirectory(dir);
  writeYear(12);
  const std::string data = dir.string();
  const fs::path out = dir / "aus";
  const auto clear = [&] { fs::remove_all(out); };
  const auto noop = [] {};
  f.readOnce = bestOf(5, noop, [&] {
    std::size_t bytes = 0;
    for (int n = 1; n <= 99; ++n) {
      std::ifstream in(dir / yearResultFileName(1993, 1, n), std::ios::binary);
      bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
    }
    if (bytes != 99 * yearResultFileLength) std::printf("year files incomplete: %zu\n", bytes);
  });
  usePrinter("file");
  f.accounts = bestOf(9, clear, [&] {
    report({"account", "--employee", "all", "--output", out.string(), "--data", data});
  });
  // The same pages as raw files, for "vendrax print".
  clear();
  report(
      {"payslip", "--employee", "all", "--month", "all", "--output", out.string(), "--data", data});
  const fs::path raw = dir / "roh";
  fs::rename(out, raw);
  std::vector<fs::path> streams;
  std::string all;
  for (const auto& e : fs::directory_iterator(raw)) streams.push_back(e.path());
  std::sort(streams.begin(), streams.end());
  for (const auto& p : streams) {
    std::ifstream in(p, std::ios::binary);
    all += std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::ofstream(dir / "alle.prn", std::ios::binary) << all;
  f.payslipFiles = streams.size();
  const auto print = [](const fs::path& in, const fs::path& pdf) {
    std::ostringstream o, e;
    if (runPrintCommand({in.string(), "--output", pdf.string()}, o, e) != 0) {
      std::printf("print failed: %s", e.str().c_str());
    }
  };
  f.printEach = bestOf(3, noop, [&] {
    for (const auto& p : streams) print(p, fs::path(p).replace_extension(".pdf"));
  });
  f.printAll = bestOf(3, noop, [&] { print(dir / "alle.prn", dir / "alle.pdf"); });
  usePrinter("pdf");
  f.payslips = bestOf(3, clear, [&] {
    report({"payslip", "--employee", "all", "--month", "all", "--output", out.string(), "--data",
            data});
  });
  return f;
}

}  // namespace

int main() {
  const fs::path dir =
      fs::temp_directory_path() / ("vendrax-report-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  resetSessionState();
  setDataDirectory(dir);
  MemoryConsole screen;
  setConsole(&screen);
  initScreen();
  setupDialogColours();
  writeYear();
  RunState run;
  run.client = {1, readClient(1)};
  run.today = {15, 5, 1993};
  run.settings.ownerName = "Beispiel GmbH";

  // Once to PDF (the default destination), in the small directory.
  setPrinterSetting(PrinterSetting{});
  screen.type("Enter");
  auto start = Clock::now();
  printPayrollAccounts(run, [] { return 0; });
  const double accountsPdf = seconds(start);
  screen.type("Enter");
  start = Clock::now();
  printContributionStatements(run);
  const double statementPdf = seconds(start);
  std::uintmax_t pdfBytes = 0;
  for (const auto& e : fs::directory_iterator(dir / "Druck")) pdfBytes += e.file_size();
  std::printf("to PDF: payroll accounts %.3f s, contribution statement %.3f s, %ju bytes\n",
              accountsPdf, statementPdf, pdfBytes);
  measureRecordFlush(dir);
  const Floor smallFloor = measureFloor();

  const Figures small = measureAll(run, dir, screen);
  const auto entries = [&] {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  };
  const long smallEntries = entries();
  writeOtherClients(dir);
  const long bigEntries = entries();
  const Figures big = measureAll(run, dir, screen);
  const Floor bigFloor = measureFloor();

  bool ok = payrollRunOk;
  std::printf("\n| data directory | %ld entries | %ld entries |\n|---|---|---|\n", smallEntries,
              bigEntries);
  std::printf("| year files read once | %.2f ms | %.2f ms |\n", small.readOnce * 1000,
              big.readOnce * 1000);
  const auto row = [&](const char* name, const Timing& s, const Timing& b, bool ratioTarget) {
    const double rs = s.best / small.readOnce;
    const double rb = b.best / big.readOnce;
    const double growth = b.best / s.best;
    std::printf(
        "| %s | %.2f ms (%.1f×, %ld listings) | %.2f ms (%.1f×, %ld listings; %+.0f %%) |\n", name,
        s.best * 1000, rs, s.listings, b.best * 1000, rb, b.listings, (growth - 1) * 100);
    if (ratioTarget && (rs > 3 || rb > 3)) ok = false;
    if (growth > 1.2) ok = false;
  };
  const auto floorRow = [&](const char* name, double s, double b) {
    std::printf("| %s | %.2f ms (%.1f×) | %.2f ms (%.1f×) |\n", name, s * 1000, s / small.readOnce,
                b * 1000, b / big.readOnce);
  };
  row("contribution statement, 99 funds, raw", small.statement, big.statement, true);
  floorRow("its floor: the reading, 99 accumulator files made and removed, the document flushed",
           small.readOnce + smallFloor.accumulators + smallFloor.smallDocument,
           big.readOnce + bigFloor.accumulators + bigFloor.smallDocument);
  row("payroll accounts, 99 employees, raw", small.accounts, big.accounts, true);
  floorRow("its floor: the reading, the document flushed",
           small.readOnce + smallFloor.largeDocument, big.readOnce + bigFloor.largeDocument);
  row("payroll run to the computed month", small.payroll, big.payroll, false);
  row("Jahr löschen, one employee and month", small.deletion, big.deletion, false);
  std::printf("\ntargets: reports <= 3× the reading, big directory <= +20 %%%s\n",
              payrollRunOk ? "" : " (the payroll run did not end as scripted!)");

  const fs::path commandDir = dir / "befehl";
  fs::create_directories(commandDir);
  const CommandFigures c = measureReportCommand(commandDir);
  std::printf("\nvendrax report, 99 employees x 12 stored months\n");
  std::printf("| year files read once | %.2f ms |\n", c.readOnce * 1000);
  std::printf("| report account --employee all, raw | %.2f ms (%.1f×) |\n", c.accounts * 1000,
              c.accounts / c.readOnce);
  std::printf("| report payslip --employee all --month all, PDF (%zu documents) | %.0f ms |\n",
              c.payslipFiles, c.payslips * 1000);
  std::printf(
      "| vendrax print of the same pages, one PDF per document | %.0f ms (report %.2f×) |\n",
      c.printEach * 1000, c.payslips / c.printEach);
  std::printf("| vendrax print of the same pages as one file | %.0f ms (report %.2f×) |\n",
              c.printAll * 1000, c.payslips / c.printAll);
  if (c.accounts / c.readOnce > 3 || c.payslips / c.printEach > 3) ok = false;
  std::printf("targets: report account <= 3× the reading, report payslip <= 3× vendrax print\n");
  std::printf("%s\n", ok ? "targets met" : "TARGET MISSED");

  setConsole(nullptr);
  fs::remove_all(dir);
  return ok ? 0 : 1;
}
