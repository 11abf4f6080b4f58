// Time of the two reports over a full year of stored months: the payroll
// accounts of 99 employees and the contribution statement of one month over
// 99 funds, each rendered to PDF, against reading the same year files once.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/client_file.h"
#include "data/employee_file.h"
#include "data/file_names.h"
#include "data/fund_file.h"
#include "data/number_text.h"
#include "data/year_results.h"
#include "platform/dos_files.h"
#include "platform/memory_console.h"
#include "print/print_destination.h"
#include "reports/contribution_statement.h"
#include "reports/payroll_account.h"
#include "session/state.h"
#include "ui/screen.h"
#include "ui/windows.h"

namespace fs = std::filesystem;
using namespace vendrax;

namespace {

double seconds(const std::chrono::steady_clock::time_point& start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// 99 funds, 99 employees (employee e in fund e), 12 stored months each.
void writeYear() {
  createClientFile("Beispiel GmbH");
  createFundFile();
  createCompanyNumberFile();
  createEmployeeFile(1);
  for (int n = 1; n <= 99; ++n) {
    FundRecord f = FundRecord::freeRecord();
    f.setNumber(std::to_string(n));
    f.setName("Kasse " + std::to_string(n));
    writeFund(n, f);
    EmployeeRecord e = EmployeeRecord::freeRecord();
    e.setName("Arbeitnehmer " + std::to_string(n));
    e.setFundNo(std::to_string(n));
    e.setContributionGroup("G");
    e.setWorkerType("1");
    writeEmployee(1, n, e);
    for (int m = 1; m <= 12; ++m) {
      ResultItems items;
      for (int k = 1; k <= 46; ++k) items[k] = numberText(static_cast<float>(k * 10 + m) / 4);
      storeResultMonth(yearResultFileName(1993, 1, n), m, items);
    }
  }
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
  activeClientNo = 1;
  activeClient = readClient(1).text();
  today = "15.05.1993";
  ownerName = "Beispiel GmbH";

  auto start = std::chrono::steady_clock::now();
  std::size_t bytes = 0;
  for (int n = 1; n <= 99; ++n) {
    std::ifstream in(dir / yearResultFileName(1993, 1, n), std::ios::binary);
    bytes += std::string(std::istreambuf_iterator<char>(in), {}).size();
  }
  const double readOnce = seconds(start);

  // Each report once to PDF (the default destination) and once as the raw
  // stream, which shows what the reading and laying out cost alone.
  double accounts[2], statements[2];
  for (int raw = 0; raw <= 1; ++raw) {
    PrinterSetting destination;
    if (raw == 1) destination.kind = PrinterKind::file;
    setPrinterSetting(destination);
    screen.type("Enter");
    start = std::chrono::steady_clock::now();
    printPayrollAccounts([] { return 0; });
    accounts[raw] = seconds(start);
    screen.type("Enter");
    start = std::chrono::steady_clock::now();
    printContributionStatements();
    statements[raw] = seconds(start);
  }

  std::uintmax_t pdfBytes = 0;
  for (const auto& e : fs::directory_iterator(dir / "Druck")) pdfBytes += e.file_size();
  std::printf("year files read once: %zu bytes in %.4f s\n", bytes, readOnce);
  std::printf("payroll accounts of 99 employees: %.3f s to PDF, %.4f s raw\n", accounts[0],
              accounts[1]);
  std::printf("contribution statement over 99 funds: %.3f s to PDF, %.4f s raw\n", statements[0],
              statements[1]);
  std::printf("output folder: %ju bytes\n", pdfBytes);
  setConsole(nullptr);
  fs::remove_all(dir);
  return 0;
}
